// SPDX-License-Identifier: GPL-2.0-or-later
// Checking output paths up front, and finishing the outputs at the end of the run.
#include "pc/front/outputs.h"

#include "output_file.h"
#include "pc/audio.h"
#include "pc/screenshot.h"
#include "pc/vga.h"

namespace pc::front {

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
    audio().add_sink(&wav_);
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
    clock().sync_listeners();  // the sound up to this very moment
    audio().remove_sink(&wav_);
    wav_attached_ = false;
    note(wav_.finish());
  }
  if (!screenshot_.empty()) note(write_screenshot(screenshot_, vga()));
  return errors;
}

void RunOutputs::abandon() {
  if (wav_attached_) {
    audio().remove_sink(&wav_);
    wav_attached_ = false;
    wav_.abandon();
  }
  screenshot_.clear();
}

}  // namespace pc::front
