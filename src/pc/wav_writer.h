// A WAV file as an audio sink: 16-bit stereo at the machine's rate, sizes patched at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/audio.h"

namespace pc {

class WavWriter final : public AudioSink {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() override;

  // Creates the file with a header for no data yet. Returns an empty string or one line.
  std::string open(const std::string& path);
  void write(const std::int16_t* stereo, std::size_t frames) override;
  // Patches the header's sizes and closes the file. Returns the first write failure, if any.
  std::string finish();
  bool is_open() const { return file_ != nullptr; }
  std::uint64_t frames_written() const { return frames_; }

 private:
  void fail(const std::string& why);
  void patch_header();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  std::uint64_t frames_ = 0;
};

}  // namespace pc
