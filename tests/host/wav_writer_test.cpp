// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV file holds the mixer's frames after a header whose sizes are patched at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/wav_writer.h"
#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/speaker.h"
#include "support/device_node.h"
#include "support/file_size_limit.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

// Plays sound through the emulated machine, or hands frames straight to a writer, then reads the
// resulting WAV file back as raw bytes. The little-endian readers u32 and u16 decode header
// fields, so that the tests can compare them with sizes worked out from the number of frames. A
// writer goes through open, write and finish, where write is reached directly or as a sink of
// pc::audio(). Until finish succeeds the sound sits in a temporary file, so the destination path
// is missing or still holds its older content.
std::uint32_t u32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

class Wav : public qtest::MachineTest {
 protected:
  qtest::TempDir dir_;
};

TEST_F(Wav, HeaderDescribesSixteenBitStereoAndItsExactLength) {
  std::string path = dir_.file("a.wav");
  host::WavWriter wav;
  ASSERT_EQ(wav.open(path), "");
  pc::audio().add_sink(&wav);
  dos::sound(1000);
  dos::delay(100);  // 4410 frames of tone
  dos::nosound();
  // The sink must still be attached here to receive the frames up to the current machine time;
  // removing it first could lose the end of the tone.
  pc::clock().sync_listeners();
  pc::audio().remove_sink(&wav);
  ASSERT_EQ(wav.finish(), "");

  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  // 100 ms at 44,100 Hz is 4410 frames of 4 bytes, so 44 + 17,640 = 17,684 bytes.
  ASSERT_EQ(b.size(), 44u + 4410 * 4);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(b, 20), 1);  // PCM
  EXPECT_EQ(u16(b, 22), 2);
  EXPECT_EQ(u32(b, 24), 44100u);
  EXPECT_EQ(u32(b, 28), 44100u * 4);
  EXPECT_EQ(u16(b, 32), 4);
  EXPECT_EQ(u16(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(u32(b, 40), 4410u * 4);
  bool sounded = false;
  for (std::size_t i = 44; i < b.size(); i += 2) sounded |= u16(b, i) != 0;
  EXPECT_TRUE(sounded);
}

TEST_F(Wav, HeaderIsKeptUpToDateWhileTheSoundIsWritten) {
  std::string path = dir_.file("b.wav");
  host::WavWriter wav;
  ASSERT_EQ(wav.open(path), "");
  std::vector<std::int16_t> frames(2 * 1000, 7);
  for (int i = 0; i < 50; ++i) wav.write(frames.data(), 1000);  // 50,000 frames
  // Not finished, as when the run is killed: the sound is beside the file, and its header
  // covers the first second at least.
  EXPECT_FALSE(std::filesystem::exists(path));
  std::ifstream in(wav.temp_path(), std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(b.size(), 44u);
  // 45,000 is the first multiple of the 1000-frame writes past 44,100, one second of sound; the
  // last 5000 frames are not in the header yet.
  EXPECT_EQ(u32(b, 40), 45000u * 4);
  EXPECT_EQ(u32(b, 4), 36u + 45000 * 4);
  ASSERT_EQ(wav.finish(), "");
}

TEST_F(Wav, FileThatCannotBeCreatedIsNamed) {
  host::WavWriter wav;
  std::string path = dir_.file("no/such/dir/a.wav");
  std::string err = wav.open(path);
  EXPECT_EQ(err.rfind(path + ": cannot create the audio file: ", 0), 0u) << err;
  EXPECT_FALSE(wav.is_open());
}

TEST_F(Wav, WriteFailureIsReportedAtTheEndAndKeepsTheOlderFile) {
  std::string path = dir_.write("a.wav", "older").string();
  host::WavWriter wav;
  ASSERT_EQ(wav.open(path), "");
  std::string err;
  {
    // 44,100 frames need 176,400 bytes, past the 100,000 allowed. finish runs inside the limit, so
    // the failure is reported while it holds.
    qtest::FileSizeLimit limit(100000);
    std::vector<std::int16_t> frames(2 * 44100, 1000);
    wav.write(frames.data(), 44100);
    err = wav.finish();
  }
  EXPECT_EQ(err.rfind(path + ": cannot write the audio file: ", 0), 0u) << err;
  EXPECT_EQ(dir_.read("a.wav"), "older");
  // One entry means the temporary file is gone as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(Wav, DeviceAtThePathIsRefused) {
  std::string device = qtest::device_node(dir_);
  if (device.empty()) GTEST_SKIP() << "no device node to try";
  host::WavWriter wav;
  EXPECT_EQ(wav.open(device), device + ": cannot create the audio file: is a device, not a file");
  EXPECT_FALSE(wav.is_open());
}

}  // namespace
