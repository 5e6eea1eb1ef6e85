// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV sink: a RIFF header, then little-endian 16-bit frames as the mixer hands them over.
#include "host/wav_writer.h"
#include "messages/messages.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr std::size_t kHeaderBytes = 44;
// The RIFF size field is 32 bits: data stops short of it.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void put_u16le(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
void put_u32le(std::uint8_t* p, std::uint32_t v) {
  put_u16le(p, v & 0xFFFF);
  put_u16le(p + 2, v >> 16);
}

std::array<std::uint8_t, kHeaderBytes> header(std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  put_u32le(&h[4], 36 + data_bytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put_u32le(&h[16], 16);  // PCM format chunk
  put_u16le(&h[20], 1);   // PCM
  put_u16le(&h[22], kChannels);
  put_u32le(&h[24], pc::kSampleRate);
  put_u32le(&h[28], pc::kSampleRate * kBytesPerFrame);
  put_u16le(&h[32], kBytesPerFrame);
  put_u16le(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  put_u32le(&h[40], data_bytes);
  return h;
}

}  // namespace

std::string WavWriter::open(const std::string& path) {
  path_ = path;
  error_.clear();
  broken_ = false;
  frames_ = 0;
  if (std::string why = out_.open(path); !why.empty())
    return msg::trf("%s: cannot create the audio file: %s", {path, why});
  auto h = header(0);
  if (std::fwrite(h.data(), 1, h.size(), out_.stream()) != h.size()) {
    std::string why = std::strerror(errno);
    out_.discard();
    return msg::trf("%s: cannot write the audio file: %s", {path, why});
  }
  return {};
}

void WavWriter::fail(const std::string& why, bool broken) {
  if (error_.empty()) error_ = path_ + ": " + why;
  broken_ = broken_ || broken;
}

void WavWriter::write(const std::int16_t* stereo, std::size_t frames) {
  if (!out_.is_open() || !error_.empty() || frames == 0) return;
  if ((frames_ + frames) * kBytesPerFrame > kMaxDataBytes) {
    fail(msg::tr("the sound is longer than a WAV file holds (4 GB); it was cut there"), false);
    return;
  }
  std::vector<std::uint8_t> bytes(frames * kBytesPerFrame);
  for (std::size_t i = 0; i < frames * kChannels; ++i)
    put_u16le(&bytes[i * 2], static_cast<std::uint16_t>(stereo[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_.stream()) != bytes.size()) {
    fail(msg::trf("cannot write the audio file: %s", {std::strerror(errno)}), true);
    return;
  }
  std::uint64_t before = frames_;
  frames_ += frames;
  // Once a second of sound the header is brought up to date, so that a run that is killed
  // still leaves a file that plays up to about that point.
  if (before / pc::kSampleRate != frames_ / pc::kSampleRate) patch_header();
}

void WavWriter::patch_header() {
  auto h = header(static_cast<std::uint32_t>(frames_ * kBytesPerFrame));
  std::FILE* f = out_.stream();
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), f) != h.size() ||
      std::fflush(f) != 0 || std::fseek(f, 0, SEEK_END) != 0)
    fail(msg::trf("cannot write the audio file: %s", {std::strerror(errno)}), true);
}

std::string WavWriter::finish() {
  if (!out_.is_open()) return error_;
  patch_header();
  // A file the disk could not take is dropped rather than put in place of an older one; one
  // cut at the format's limit plays up to there and is kept.
  if (broken_) {
    out_.discard();
    return error_;
  }
  if (std::string why = out_.commit(); !why.empty())
    fail(msg::trf("cannot finish the audio file: %s", {why}), true);
  return error_;
}

void WavWriter::abandon() {
  out_.discard();
}

}  // namespace host
