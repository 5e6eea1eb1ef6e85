// SPDX-License-Identifier: GPL-2.0-or-later
// A WAV file as an audio sink: 16-bit stereo at the machine's rate. The sound goes to a
// temporary beside the file, whose header is kept current once a second of sound (a run that
// is killed leaves it playable); finish() puts it in the file's place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "outfile/output_file.h"
#include "pc/audio.h"

namespace host {

class WavWriter final : public pc::AudioSink {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the temporary with a header for no data yet; the file itself is not touched yet.
  // Returns an empty string or one line.
  std::string open(const std::string& path);
  void write(const std::int16_t* stereo, std::size_t frames) override;
  // Patches the header's sizes and puts the sound in the file's place. Returns the first
  // failure, if any.
  std::string finish();
  // Drops the sound: the temporary is removed and a file that was there stays as it was.
  void abandon();
  bool is_open() const { return out_.is_open(); }
  std::uint64_t frames_written() const { return frames_; }
  // Where the sound is while it is being written.
  const std::string& temp_path() const { return out_.temp_path(); }

 private:
  // broken: the temporary no longer holds the sound it should and must not replace the file.
  void fail(const std::string& why, bool broken);
  void patch_header();

  host_output::PendingFile out_;
  std::string path_;
  std::string error_;
  bool broken_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace host
