// SPDX-License-Identifier: GPL-2.0-or-later
// FM banks: the shipped GENMIDI, the same lump as a raw .op2 file and inside a WAD, a WOPL
// bank field by field, and damaged files refused in one line that names them.
#include "pc/sbk/fm/fm_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/sbk/fm/bank_formats.h"
#include "pc/sbk/fm/default_bank.h"
#include "pc/sbk/fm/drum_overlay.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns a fresh copy on each call, so a test can cut it or wrap it in a WAD and the shipped
// array stays as it is.
Bytes shipped_lump() {
  return Bytes(pc::sbk::kDefaultFmBank, pc::sbk::kDefaultFmBank + pc::sbk::kDefaultFmBankBytes);
}

// Overwrites four bytes that must already exist: it neither grows b nor checks the range, so
// callers resize first. The lowest byte goes first; 0x0102 is stored as 02 01 00 00.
void put_u32le(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Lump {
  std::string name;
  Bytes bytes;
};

// A WAD of the lumps in order, its directory after them.
Bytes wad(const char* kind, const std::vector<Lump>& lumps) {
  // kind must point to at least four characters. The resize leaves zeros for the two header fields
  // at 4 and 8, which can be filled in only after the lumps are placed.
  Bytes out(kind, kind + 4);
  out.resize(12);
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (const auto& l : lumps) {
    // The place is noted before the append, when out.size() is still the lump's first byte; the
    // first lump always starts at 12.
    places.push_back({out.size(), l.bytes.size()});
    out.insert(out.end(), l.bytes.begin(), l.bytes.end());
  }
  put_u32le(out, 4, static_cast<std::uint32_t>(lumps.size()));
  // Must run before the loop below: only here does out.size() equal the start of the directory.
  put_u32le(out, 8, static_cast<std::uint32_t>(out.size()));
  for (std::size_t i = 0; i < lumps.size(); ++i) {
    std::size_t e = out.size();
    out.resize(e + 16);
    put_u32le(out, e, static_cast<std::uint32_t>(places[i].first));
    put_u32le(out, e + 4, static_cast<std::uint32_t>(places[i].second));
    // Names shorter than eight characters keep the zeros from the resize as padding, and longer
    // ones are cut at eight.
    for (std::size_t c = 0; c < lumps[i].name.size() && c < 8; ++c)
      out[e + 8 + c] = static_cast<std::uint8_t>(lumps[i].name[c]);
  }
  return out;
}

std::string text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(FmBank, TheShippedBankHoldsEveryProgramAndThePercussionKeys35To81) {
  const pc::sbk::FmBank& bank = *pc::sbk::default_fm_bank();
  for (int p = 0; p < 128; ++p)
    EXPECT_TRUE(pc::sbk::patch_sounds(bank.melodic[static_cast<std::size_t>(p)])) << p;
  for (int k = 0; k < 128; ++k)
    EXPECT_EQ(pc::sbk::patch_sounds(bank.percussion[static_cast<std::size_t>(k)]),
              k >= 35 && k <= 81)
        << k;
  // GENMIDI notes sit an octave above MIDI's.
  EXPECT_EQ(bank.transpose, 12);
}

TEST(FmBank, OurDrumsFillExactlyTheKeysFreedoomLeavesEmpty) {
  // Freedoom's lump has "Null Instrument" entries, which cannot sound, at these keys.
  const std::vector<int> empty = {55, 56, 58, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69};
  Bytes lump = shipped_lump();
  pc::sbk::FmBank raw;
  ASSERT_TRUE(pc::sbk::read_genmidi(lump.data(), lump.size(), &raw, nullptr));
  pc::sbk::FmBank filled = raw;
  EXPECT_EQ(pc::sbk::fill_silent_drums(&filled), static_cast<int>(empty.size()));
  for (int k = 35; k <= 81; ++k) {
    bool was_empty = std::find(empty.begin(), empty.end(), k) != empty.end();
    const auto key = static_cast<std::size_t>(k);
    EXPECT_EQ(pc::sbk::patch_sounds(raw.percussion[key]), !was_empty) << k;
    EXPECT_EQ(filled.percussion[key] == raw.percussion[key], !was_empty) << k;
  }
  // A bank that sounds everywhere keeps its own.
  EXPECT_EQ(pc::sbk::fill_silent_drums(&filled), 0);
}

// Compares whole banks for equality with the default one, so the container may not change a single
// field. The WAD goes through both the file loader and the memory reader, the latter with a null
// error pointer.
TEST(FmBank, TheSameLumpReadsAlikeAsAnOp2FileAndInsideAWad) {
  qtest::TempDir dir;
  Bytes lump = shipped_lump();
  Bytes other = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'a', 'n', 'k'};
  // Another lump of the name before it: the last one of a name counts.
  Bytes pwad = wad("PWAD", {{"GENMIDI", other}, {"DEMO1", other}, {"GENMIDI", lump}, {"END", {}}});
  dir.write("bank.op2", text(lump));
  dir.write("bank.wad", text(pwad));
  for (const char* file : {"bank.op2", "bank.wad"}) {
    pc::sbk::FmBank bank;
    std::string error;
    ASSERT_TRUE(pc::sbk::load_fm_bank_file(dir.file(file), &bank, &error)) << error;
    EXPECT_TRUE(bank == *pc::sbk::default_fm_bank()) << file;
  }
  pc::sbk::FmBank in_memory;
  ASSERT_TRUE(pc::sbk::read_fm_bank(pwad.data(), pwad.size(), &in_memory, nullptr));
  EXPECT_TRUE(in_memory == *pc::sbk::default_fm_bank());
}

// A WOPL bank of version 3 with one melodic and one percussion bank; program 5, program 7
// and percussion key 36 are set, the rest empty.
Bytes wopl() {
  Bytes b = {'W', 'O', 'P', 'L', '3', '-', 'B', 'A', 'N', 'K', 0, 3, 0, 0, 1, 0, 1, 0x03, 0};
  b.resize(b.size() + 2 * 34, 0);  // the two banks' names and numbers
  // The header is 19 bytes and the two bank records take 68, so first is 87, and program 5 begins
  // at 87 + 5 * 66 = 417.
  std::size_t first = b.size();
  b.resize(first + 2 * 128 * 66, 0);
  // A zero flag byte means a one-voice instrument that sounds, as key 36 below shows. Without this
  // loop each blank entry would count as a patch.
  for (std::size_t i = 0; i < 2 * 128; ++i) b[first + i * 66 + 39] = 0x04;  // empty
  // Entries are numbered through both banks: 0 to 127 are the melodic programs and 128 to 255 the
  // percussion keys, so key 36 is entry 164.
  auto at = [&](std::size_t entry) { return first + entry * 66; };
  std::size_t p = at(5);
  b[p + 32] = 0xFF;  // first voice: note offset -12, big-endian
  b[p + 33] = 0xF4;
  b[p + 35] = 7;     // second voice: +7
  b[p + 36] = 0xF6;  // velocity -10
  b[p + 37] = 12;    // second voice tuned up 12/64 of a semitone
  b[p + 39] = 0x02;  // two voices
  b[p + 40] = 0x0B;
  b[p + 41] = 0x3C;  // feedback 6, FM; the output bits are the driver's
  // The twenty bytes all differ, so a swapped operator or register shows up as a wrong value in
  // the test. Each row holds characteristic, scale and level, attack and decay, sustain and
  // release, then waveform.
  const std::uint8_t ops[20] = {0x21, 0x10, 0xF2, 0x53, 0x01,   // first carrier
                                0x31, 0x9A, 0xE4, 0x25, 0x02,   // first modulator
                                0x41, 0x05, 0xD3, 0x36, 0x03,   // second carrier
                                0x51, 0x8B, 0xC6, 0x47, 0x0C};  // second modulator
  for (std::size_t i = 0; i < 20; ++i) b[p + 42 + i] = ops[i];
  b[at(7) + 39] = 0x01;         // four operators: played as two voices
  b[at(128 + 36) + 39] = 0x00;  // percussion key 36 ...
  b[at(128 + 36) + 38] = 40;    // ... plays note 40
  return b;
}

TEST(FmBank, AWoplBankGivesEachVoiceItsCarrierAndModulatorInTheirOwnOrder) {
  Bytes b = wopl();
  pc::sbk::FmBank bank;
  std::string error;
  ASSERT_TRUE(pc::sbk::read_fm_bank(b.data(), b.size(), &bank, &error)) << error;
  const pc::sbk::FmPatch& p = bank.melodic[5];
  EXPECT_TRUE(p.sounds);
  EXPECT_TRUE(p.two_layers);
  EXPECT_FALSE(p.fixed_note);
  EXPECT_EQ(p.velocity_offset, -10);
  EXPECT_EQ(p.detune, 12);
  EXPECT_EQ(p.layers[0].note_offset, -12);
  EXPECT_EQ(p.layers[1].note_offset, 7);
  EXPECT_EQ(p.layers[0].feedback_connection, 0x0B);
  // Only the low four bits of 0x3C are kept.
  EXPECT_EQ(p.layers[1].feedback_connection, 0x0C);
  EXPECT_EQ(p.layers[0].carrier.characteristic, 0x21);
  EXPECT_EQ(p.layers[0].carrier.scale_level, 0x10);
  EXPECT_EQ(p.layers[0].carrier.attack_decay, 0xF2);
  EXPECT_EQ(p.layers[0].carrier.sustain_release, 0x53);
  EXPECT_EQ(p.layers[0].carrier.waveform, 0x01);
  EXPECT_EQ(p.layers[0].modulator.characteristic, 0x31);
  EXPECT_EQ(p.layers[0].modulator.scale_level, 0x9A);
  EXPECT_EQ(p.layers[1].carrier.attack_decay, 0xD3);
  EXPECT_EQ(p.layers[1].modulator.sustain_release, 0x47);
  // The file holds 0x0C here; its low three bits give 4.
  EXPECT_EQ(p.layers[1].modulator.waveform, 0x04);  // the chip has eight waveforms
  EXPECT_TRUE(bank.melodic[7].sounds && bank.melodic[7].two_layers);
  // Program 6 lies between two filled entries and must stay empty, which catches an entry size or
  // offset that is slightly wrong.
  EXPECT_FALSE(bank.melodic[6].sounds);
  EXPECT_TRUE(bank.percussion[36].sounds && bank.percussion[36].fixed_note);
  EXPECT_EQ(bank.percussion[36].note, 40);
  EXPECT_FALSE(bank.percussion[35].sounds);
  EXPECT_EQ(bank.depth, 0xC0);
}

TEST(FmBank, ADamagedBankIsRefusedInOneLineNamingTheFile) {
  Bytes lump = shipped_lump();
  Bytes w = wopl();
  Bytes far_lump = wad("IWAD", {{"GENMIDI", lump}});
  // The directory starts right after the lump at 12 + lump.size(), and an entry's size field is 4
  // bytes into it. The lump's offset stays valid, so only its length reaches outside the file.
  put_u32le(far_lump, 12 + lump.size() + 4, 1u << 30);  // the lump's size
  Bytes far_directory = wad("IWAD", {{"GENMIDI", lump}});
  put_u32le(far_directory, 8, 0xFFFFFF00u);
  Bytes wopl_v9 = w;
  // Byte 11 is the low byte of the version, which unlike the note offsets is little-endian.
  wopl_v9[11] = 9;
  Bytes wopl_no_melodic = w;
  // Byte 14 is the low byte of the big-endian melodic bank count, so the count drops from 1 to 0.
  wopl_no_melodic[14] = 0;
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  // Several cases differ from a good bank in one point only. The MAP01 lump holds a valid bank, so
  // a lump must be found by name and not by content; the short WOPL lacks just the last byte of an
  // entry marked empty, and is still refused.
  const std::vector<Case> cases = {
      {"an empty file", {}, "not an FM bank"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not an FM bank"},
      {"a GENMIDI cut short", Bytes(lump.begin(), lump.begin() + 3000), "cut short"},
      {"a WAD without the lump", wad("PWAD", {{"MAP01", lump}}), "without a GENMIDI lump"},
      {"a WAD whose lump is cut short",
       wad("PWAD", {{"GENMIDI", Bytes(lump.begin(), lump.begin() + 100)}}), "cut short"},
      {"a WAD whose lump runs past its end", far_lump, "outside the file"},
      {"a WAD whose directory lies past its end", far_directory, "outside the file"},
      {"a WAD header alone", Bytes{'I', 'W', 'A', 'D', 1}, "cut short"},
      {"a WOPL of an unknown version", wopl_v9, "version 9"},
      {"a WOPL without a melodic bank", wopl_no_melodic, "without a melodic bank"},
      {"a WOPL cut short", Bytes(w.begin(), w.end() - 1), "cut short"},
  };
  qtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.write("bank.bin", text(c.bytes)).string();
    pc::sbk::FmBank bank;
    std::string error;
    EXPECT_FALSE(pc::sbk::load_fm_bank_file(path, &bank, &error));
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The memory reader must refuse the same bytes with no error string to write to. For the empty
    // case data() may be null, so the size has to be looked at first.
    EXPECT_FALSE(pc::sbk::read_fm_bank(c.bytes.data(), c.bytes.size(), &bank, nullptr));
  }
  pc::sbk::FmBank bank;
  std::string error;
  EXPECT_FALSE(pc::sbk::load_fm_bank_file(dir.file("missing.op2"), &bank, &error));
  EXPECT_EQ(error, dir.file("missing.op2") + ": No such file or directory");
  // A directory can exist and still not be readable as a bank; only the path at the start of its
  // message is fixed here.
  EXPECT_FALSE(pc::sbk::load_fm_bank_file(dir.str(), &bank, &error));
  EXPECT_EQ(error.rfind(dir.str() + ": ", 0), 0u) << error;
}

}  // namespace
