// SPDX-License-Identifier: GPL-2.0-or-later
// Checking output paths up front, and finishing the outputs at the end of the run.
#include "host/outputs.h"

#include "host/screenshot.h"
#include "outfile/output_file.h"
#include "pc/audio.h"
#include "pc/vga.h"

namespace host {

std::string check_writable(const std::string& path) {
  return host_output::check_target(path);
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
