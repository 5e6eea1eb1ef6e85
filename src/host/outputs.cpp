// SPDX-License-Identifier: GPL-2.0-or-later
// Checking output paths up front, and finishing the outputs at the end of the run.
#include "host/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/screenshot.h"
#include "host/script_player.h"
#include "messages/messages.h"
#include "outfile/output_file.h"
#include "pc/audio.h"
#include "pc/vga.h"

namespace host {

std::string check_writable(const std::string& path) {
  return host_output::check_target(path);
}

namespace {

bool below(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto [end_outer, end_inner] =
      std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  (void)end_inner;
  return end_outer == outer.end();
}

// A plain file (not a link) that starts as every PNG file does.
bool is_png_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  unsigned char head[8] = {};
  bool png = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, 8) == 8 &&
             std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
  ::close(fd);
  return png;
}

}  // namespace

std::string snap_refusal(const std::string& dir, const std::string& path) {
  namespace fs = std::filesystem;
  const std::string target = resolve_path(dir, path);
  std::error_code ec, ec2;
  fs::path base = fs::canonical(dir, ec);
  // The folder as it really is: a .. or a link on the way may lead out.
  fs::path folder = fs::weakly_canonical(fs::path(target).parent_path(), ec2);
  if ((!dir.empty() && !ec && !ec2 && below(folder, base)) || is_png_file(target)) return {};
  return msg::tr(
      "a run script writes only below the folder the program started in (no .. or "
      "link leading out) or over a PNG file that is already there");
}

std::string RunOutputs::prepare(const std::string& screenshot, const std::string& audio_out) {
  if (!screenshot.empty()) {
    std::string err = check_writable(screenshot);
    if (!err.empty()) return err;
    screenshot_ = screenshot;
  }
  if (!audio_out.empty()) {
    std::string err = wav_.open(audio_out);
    if (!err.empty()) return err;
    pc::audio().add_sink(&wav_);
    wav_attached_ = true;
    audio_out_ = audio_out;
  }
  return {};
}

std::string RunOutputs::finish() {
  std::string errors;
  auto note = [&](const std::string& e) {
    if (e.empty()) return;
    if (!errors.empty()) errors += '\n';
    errors += e;
  };
  if (wav_attached_) {
    pc::clock().sync_listeners();  // the sound up to this very moment
    pc::audio().remove_sink(&wav_);
    wav_attached_ = false;
    note(wav_.finish());
  }
  if (!screenshot_.empty()) note(write_screenshot(screenshot_, pc::vga()));
  note(host_output::flush_committed());  // the run script's snaps
  return errors;
}

void RunOutputs::abandon() {
  if (wav_attached_) {
    pc::audio().remove_sink(&wav_);
    wav_attached_ = false;
    wav_.abandon();
  }
  screenshot_.clear();
}

}  // namespace host
