// SPDX-License-Identifier: GPL-2.0-or-later
// What a run leaves besides its files: the closing screenshot and the sound as a WAV file.
#pragma once

#include <string>

#include "host/wav_writer.h"
#include "pc/media/beneath.h"
#include "pc/vga.h"

namespace host {

// One line when path cannot be written (its directory is missing or read-only, or it names
// something that is not a writable plain file or a symbolic link), else empty. Creates nothing.
std::string check_writable(const std::string& path);

// Why a run script may not write its snap at path (empty when it may). Scripts may come from
// elsewhere: a snap goes below dir, the folder the program started in (through no .. or link
// leading out), or replaces a plain file that is already a PNG.
std::string snap_refusal(const std::string& dir, const std::string& path);

// The folder a run script's snaps are written below, opened once. Each snap is made through
// it without leaving it (no .. and no link leading out, looked up by the kernel where it can),
// so a folder on the way swapped for a link meanwhile cannot send the snap elsewhere. A snap
// elsewhere only replaces a PNG file that is already there, checked and written through the
// same open folder.
class SnapFolder {
 public:
  explicit SnapFolder(const std::string& dir);
  // Writes the screen as a snap at path (a relative one from the folder): empty, or one line
  // naming the file. flush_later as write_screenshot.
  std::string write(const std::string& path, const pc::Vga& vga, bool flush_later = true) const;

 private:
  std::string dir_, real_;
  pc::UniqueFd fd_;
};

class RunOutputs {
 public:
  // Checks the screenshot path and creates the WAV file before the run; empty paths are
  // left out. Returns one line when an output cannot be made.
  std::string prepare(const std::string& screenshot, const std::string& audio_out);
  // Writes the screenshot of the screen as it is and closes the WAV file. Safe to call again
  // (the WAV is finished once; the screenshot is written anew). Returns one line per failure,
  // its names shown escaped.
  std::string finish();
  // The run did not start after all: drops the sound and writes no screenshot; files that were
  // there stay as they were.
  void abandon();

 private:
  std::string screenshot_;
  std::string audio_out_;
  WavWriter wav_;
  bool wav_attached_ = false;
};

}  // namespace host
