// SPDX-License-Identifier: GPL-2.0-or-later
// Record numbers from the character list: the listed edge cases, and the index against a
// literal walk of the list on random lists.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/glyphs.h"
#include "text/chi.h"

namespace {

// Sets the character list and leaves the three glyph tables empty, since a record number comes
// from the list alone.
void use_list(const std::string& word) {
  qtest::set_glyph_tables(word, "", "", "");
}

// The walks as the list's format defines them, step by step from the list's start.
int walk_single(const std::string& list, int c) {
  // The counter is the record number of the next single byte. In "AB\r\nC", A and B raise it to 2,
  // CR and LF leave it there, and C returns 2.
  int counter = 0;
  for (std::size_t pos = 0; pos < list.size();) {
    int b = static_cast<unsigned char>(list[pos]);
    if (b >= 0x80) {
      // A byte from 0x80 up takes its follower with it, whatever that is, so a trail such as 0x40
      // is never compared with c. At the end of the list this steps past size(), which the loop
      // condition allows for.
      pos += 2;
    } else if (b == c) {
      // The match is tested before CR and LF are set apart, so a search for CR or LF itself
      // returns the number the next record would take.
      return counter;
    } else {
      if (b != 0x0D && b != 0x0A) ++counter;
      ++pos;
    }
  }
  return -1;
}

// Counts the pairs whose lead lies in [first, last] and steps over those of the other class
// uncounted. Swapping the two ranges turns the walk for SpcTrans into the one for StdTrans. In A1
// 41 A4 40 A1 42, the symbol A1 42 is record 1.
int walk_double(const std::string& list, int lead, int trail, int first, int last, int other_first,
                int other_last) {
  int counter = 0;
  for (std::size_t pos = 0; pos < list.size();) {
    int b = static_cast<unsigned char>(list[pos]);
    if (b >= first && b <= last) {
      // Without the size check, a lead byte that ends the list would be read together with a byte
      // past the last one.
      if (b == lead && pos + 1 < list.size() && static_cast<unsigned char>(list[pos + 1]) == trail)
        return counter;
      // A pair counts even if it stood earlier in the list, so a duplicate uses up a record
      // although the search returns the first place.
      ++counter;
      pos += 2;
    } else if (b >= other_first && b <= other_last) {
      pos += 2;
    } else {
      // Bytes such as 0x81 or 0xFA move this walk by one, whereas walk_single moves by two, so the
      // byte after them may start a pair here.
      ++pos;
    }
  }
  return -1;
}

// One lookup: b2 is ignored for kind 'a', and a record of -1 means not found.
struct Case {
  const char* what;
  std::string list;
  char kind;  // 'a' AscTrans, 's' SpcTrans, 't' StdTrans
  int b1, b2;
  int record;
};

TEST(Lookup, RecordNumbersOfTheListedCases) {
  const Case cases[] = {
      {"CR and LF take no record", "AB\r\nC", 'a', 'C', 0, 2},
      {"a single byte after a standard character",
       "\xA4\x40"
       "A",
       'a', 'A', 0, 0},
      {"the standard character itself",
       "\xA4\x40"
       "A",
       't', 0xA4, 0x40, 0},
      {"a trail byte is no single-byte entry",
       "\xA4\x40"
       "A",
       'a', 0x40, 0, -1},
      {"a symbol does not shift single bytes",
       "A\xA1\x41"
       "B",
       'a', 'B', 0, 1},
      {"the symbol itself",
       "A\xA1\x41"
       "B",
       's', 0xA1, 0x41, 0},
      {"a duplicate is found at its first place", "ABAC", 'a', 'A', 0, 0},
      {"a duplicate takes a record of its own", "ABAC", 'a', 'C', 0, 3},
      {"classes count apart", "\xA1\x41\xA4\x40\xA1\x42\xA4\x41", 's', 0xA1, 0x42, 1},
      {"classes count apart (standard)", "\xA1\x41\xA4\x40\xA1\x42\xA4\x41", 't', 0xA4, 0x41, 1},
      {"a symbol is not a standard character", "\xA1\x41", 't', 0xA1, 0x41, -1},
      {"not in the list", "ABC", 'a', 'Z', 0, -1},
      {"0x80 is never found",
       "A\x80"
       "B",
       'a', 0x80, 0, -1},
      {"0x80 starts a two-byte entry in the single-byte walk",
       "\x80"
       "AB",
       'a', 'B', 0, 0},
      {"a lead byte at the very end matches nothing", "A\xA1", 's', 0xA1, 0, -1},
      {"only the low 8 bits are compared", "AB", 'a', 0x100 + 'B', 0, 1},
      {"an empty list finds nothing", "", 'a', 'A', 0, -1},
  };
  for (const auto& c : cases) {
    use_list(c.list);
    int got = c.kind == 'a'   ? AscTrans(c.b1)
              : c.kind == 's' ? SpcTrans(c.b1, c.b2)
                              : StdTrans(c.b1, c.b2);
    EXPECT_EQ(got, c.record) << c.what;
  }
}

TEST(Lookup, CountsAreTheRecordsEachTableMustHold) {
  // A, B and the second A make 3 single bytes; A1 41 twice makes 2 symbols; A4 40 and A4 41 make 2
  // standard characters.
  use_list("AB\r\nA\xA1\x41\xA4\x40\xA4\x41\xA1\x41");
  ChiCounts n = CountChi();
  EXPECT_EQ(n.asc, 3);
  EXPECT_EQ(n.spc, 2);
  EXPECT_EQ(n.std, 2);
}

TEST(Lookup, IndexGivesTheWalksNumbersOnRandomLists) {
  // The fixed seed gives the same lists on each run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  // Bytes drawn mostly from the interesting ranges: ASCII, CR/LF, both lead ranges, the lead
  // bytes no entry may start with, and trails.
  const int pool[] = {'A', 'B', '@', 0x0D, 0x0A, 0xA1, 0xA3, 0xA4, 0xF9, 0x81, 0xFA, 0x40, 0x41};
  for (int round = 0; round < 40; ++round) {
    std::string list;
    // Lengths run from 0 to 59, which lets an empty list occur.
    int len = static_cast<int>(rng() % 60);
    for (int i = 0; i < len; ++i)
      list += static_cast<char>(rng() % 3 ? pool[rng() % std::size(pool)] : rng() % 256);
    use_list(list);
    for (int c = 0; c < 256; ++c) ASSERT_EQ(AscTrans(c), walk_single(list, c)) << round;
    // 0x81 and 0xFA lie in neither lead range, so both lookups must give -1 for them with any
    // trail.
    for (int lead : {0xA1, 0xA2, 0xA3, 0xA4, 0xB0, 0xF9, 0x81, 0xFA}) {
      for (int trail = 0; trail < 256; ++trail) {
        ASSERT_EQ(SpcTrans(lead, trail), walk_double(list, lead, trail, 0xA1, 0xA3, 0xA4, 0xF9))
            << round;
        ASSERT_EQ(StdTrans(lead, trail), walk_double(list, lead, trail, 0xA4, 0xF9, 0xA1, 0xA3))
            << round;
      }
    }
  }
}

// Digits, capitals and small letters each run on from a base: '9' is A2 AF + 9 = A2 B8. The small
// letters reach A2 FE at 'v' and go on at A3 40 with 'w'. Characters without a form give two zero
// bytes.
TEST(FullWidth, Hal2allForms) {
  struct {
    char in;
    unsigned char b0, b1;
  } cases[] = {{'0', 0xA2, 0xAF},  {'9', 0xA2, 0xB8}, {'A', 0xA2, 0xCF}, {'Z', 0xA2, 0xE8},
               {'a', 0xA2, 0xE9},  {'v', 0xA2, 0xFE}, {'w', 0xA3, 0x40}, {'z', 0xA3, 0x43},
               {'\\', 0xA2, 0x40}, {':', 0, 0},       {'.', 0, 0},       {'-', 0, 0},
               {' ', 0, 0},        {'\xA2', 0, 0}};
  for (const auto& c : cases) {
    // The caller's buffer must have room for two bytes and a terminator; the 'z' behind them shows
    // a write that goes too far.
    char s[4] = {c.in, 'x', 'y', 'z'};
    hal2all(s);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), c.b0) << c.in;
    EXPECT_EQ(static_cast<unsigned char>(s[1]), c.b1) << c.in;
    EXPECT_EQ(s[2], 0) << c.in;
    EXPECT_EQ(s[3], 'z') << "writes exactly three bytes";
  }
}

}  // namespace
