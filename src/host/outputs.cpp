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
#include "host/shown_text.h"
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

// The name in the folder open as dir_fd is a plain file (not a link) that starts as every PNG
// file does.
bool is_png_at(int dir_fd, const std::string& base) {
  int fd = ::openat(dir_fd, base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  unsigned char head[8] = {};
  bool png = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, 8) == 8 &&
             std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
  ::close(fd);
  return png;
}

// The same for a path (relative names from the working directory).
bool is_png_file(const std::string& path) {
  return is_png_at(AT_FDCWD, path);
}

std::string snap_rule() {
  return msg::tr(
      "a run script writes only below the folder the program started in (no .. or "
      "link leading out) or over a PNG file that is already there");
}

// path as a name below dir (which it may name absolutely, by dir as given or as it really
// is), or empty when it names no place below it.
std::filesystem::path below_folder(const std::string& dir, const std::string& real,
                                   const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p = fs::path(path).lexically_normal();
  std::vector<fs::path> tries;
  if (p.is_relative()) tries.push_back(p);
  for (const std::string& d : {dir, real})
    if (p.is_absolute() && !d.empty()) tries.push_back(p.lexically_relative(fs::path(d)));
  for (const fs::path& rel : tries)
    if (!rel.empty() && *rel.begin() != ".." && rel != ".") return rel;
  return {};
}

}  // namespace

SnapFolder::SnapFolder(const std::string& dir) : dir_(dir) {
  std::error_code ec;
  if (dir.empty()) return;
  real_ = std::filesystem::canonical(dir, ec).string();
  fd_ = pc::UniqueFd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::string SnapFolder::write(const std::string& path, const pc::Vga& vga, bool flush_later) const {
  namespace fs = std::filesystem;
  const std::string target = resolve_path(dir_, path);
  fs::path rel = fd_ ? below_folder(dir_, real_, path) : fs::path();
  if (!rel.empty() && rel.has_filename()) {
    pc::UniqueFd folder(
        pc::open_beneath(fd_.get(), real_, rel.parent_path().string(), O_PATH | O_DIRECTORY));
    if (folder) {
      host_output::Place place{folder.get(), rel.filename().string(), target};
      return write_screenshot(target, vga, flush_later, &place);
    }
  }
  fs::path t(target);
  pc::UniqueFd folder(::open(t.parent_path().empty() ? "." : t.parent_path().c_str(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::string base = t.filename().string();
  if (!folder || !is_png_at(folder.get(), base)) return target + ": " + snap_rule();
  host_output::Place place{folder.get(), base, target};
  return write_screenshot(target, vga, flush_later, &place);
}

std::string snap_refusal(const std::string& dir, const std::string& path) {
  namespace fs = std::filesystem;
  const std::string target = resolve_path(dir, path);
  std::error_code ec, ec2;
  fs::path base = fs::canonical(dir, ec);
  // The folder as it really is: a .. or a link on the way may lead out.
  fs::path folder = fs::weakly_canonical(fs::path(target).parent_path(), ec2);
  if ((!dir.empty() && !ec && !ec2 && below(folder, base)) || is_png_file(target)) return {};
  return snap_rule();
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
  // One line each: the names in them are shown escaped, so none can break a line.
  auto note = [&](const std::string& e, bool shown_already = false) {
    if (e.empty()) return;
    if (!errors.empty()) errors += '\n';
    errors += shown_already ? e : shown(e);
  };
  if (wav_attached_) {
    pc::clock().sync_listeners();  // the sound up to this very moment
    pc::audio().remove_sink(&wav_);
    wav_attached_ = false;
    note(wav_.finish());
  }
  if (!screenshot_.empty()) note(write_screenshot(screenshot_, pc::vga()));
  note(host_output::flush_committed(), true);  // the run script's snaps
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
