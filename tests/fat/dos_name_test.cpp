// SPDX-License-Identifier: GPL-2.0-or-later
// DOS names: typed components, Big5 characters in them, their host form, stored names.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fat/dos_name.h"

namespace fat {
namespace {

// Takes exactly 12 chars: the 11 bytes of a stored name, 8 of base and 3 of extension, plus the
// terminator that the string literal adds. Only the 11 are copied, so the terminator never reaches
// the FcbName.
FcbName stored(const char (&bytes)[12]) {
  FcbName f;
  std::memcpy(f.data(), bytes, 11);
  return f;
}

TEST(DosName, AStoredNameIsAFileOnlyWhenDosCouldHaveMadeIt) {
  struct Case {
    const char* why;
    // Each literal has to be padded with spaces to 11 bytes. A longer one does not compile, but a
    // shorter one does and leaves zero bytes in the tail. The 05h case is split in two literals
    // because a hex escape takes in every hex digit after it, and B and C are hex digits.
    const char bytes[12];
    bool valid;
  } cases[] = {
      {"plain name and extension", "QEL1    000", true},
      {"no extension", "README     ", true},
      {"Big5 bytes", "\xA4\xA4\xA4\xE5    TXT", true},
      {"first byte 05h stands for E5h",
       "\x05"
       "BC     TXT",
       true},
      {"backslash", "..\\QEL1 000", false},
      {"slash", "A/B     TXT", false},
      {"colon", "C:X     TXT", false},
      {"wildcard", "A*      TXT", false},
      {"control byte", "A\x01      TXT", false},
      {"space inside the base", "A B     TXT", false},
      {"space inside the extension", "ABC     T X", false},
      {"empty base", "        TXT", false},
      {"Big5 trail bytes 5Ch and 7Ch", "\xB3\x5C\xA5\x7C    TXT", true},
      {"Big5 extension", "GAME    \xA4\xE5 ", true},
      {"a lone high byte", "\x80       TXT", true},
      {"a lead byte does not hide a space", "A\xB3 B    TXT", false},
      {"a device", "NUL     TXT", false},
      {"a device without extension", "CLOCK$     ", false},
      {"a device in lower case", "con     txt", false},
      {"not a device", "COM5       ", true},
  };
  // The Big5 cases depend on reading from left to right: in B3 5C the 5Ch belongs to the character
  // that B3 starts, so it is no backslash. In A B3 20 B the 20h is too low for a trail byte, so it
  // still counts as a space inside the base.
  for (const auto& c : cases) EXPECT_EQ(is_valid_entry_name(stored(c.bytes)), c.valid) << c.why;
}

// A name and what a mapping makes of it; nothing when the name is refused.
struct Mapping {
  const char* why;
  std::string_view from;
  // Holds std::nullopt for a refusal, which differs from an empty string, so a mapping that
  // returned "" for a refused name would fail its case.
  std::optional<std::string> to;
};

// A template so that a lambda and a plain function can both be passed; the result must compare
// with std::optional<std::string>.
template <typename Map>
void expect_mappings(Map map, const std::vector<Mapping>& cases) {
  for (const auto& c : cases) EXPECT_EQ(map(c.from), c.to) << c.why;
}

TEST(DosName, TypedComponentsKeepBig5CharactersWhole) {
  // The lambda fixes the second argument, since the table supplies only the name. In the cut case
  // the base has 7 letters and a two-byte character, 9 bytes in all; keeping 8 would leave B9
  // alone, so the whole character goes and 7 bytes remain. The extension TX A4 E5 is cut to TX in
  // the same way.
  expect_mappings([](std::string_view typed) { return normalize_component(typed, false); },
                  {
                      {"ASCII is upper-cased", "qel1.exe", "QEL1.EXE"},
                      {"Big5 stays", "\xB9\x43\xC0\xB8.txt", "\xB9\x43\xC0\xB8.TXT"},
                      {"a trail byte 'a' is not a letter", "\xA4\x61x", "\xA4\x61X"},
                      {"a trail byte '\\' is not a separator", "\xB3\x5C", "\xB3\x5C"},
                      {"a trail byte '|' is allowed", "\xA5\x7C", "\xA5\x7C"},
                      {"a lone '|' is not", "A|B", std::nullopt},
                      {"a cut keeps whole characters", "ABCDEFG\xB9\x43.TX\xA4\xE5", "ABCDEFG.TX"},
                      {"an extension of one character", "A.\xA4\xE5", "A.\xA4\xE5"},
                      {"a lone lead byte is a byte", "A\xB3", "A\xB3"},
                      {"bytes 80h-FFh are characters", "\x80\xFF", "\x80\xFF"},
                  });
}

TEST(DosName, HostNamesAreTheUtf8FormOfBig5Names) {
  expect_mappings(
      host_name_as_dos,
      {
          {"ASCII in any case", "Game.Pcx", "GAME.PCX"},
          {"Big5 characters", "\u904A\u6232.txt", "\xB9\x43\xC0\xB8.TXT"},
          {"a character whose trail byte is 5Ch", "\u8A31.dat", "\xB3\x5C.DAT"},
          {"a Big5 extension", "game.\u6587", "GAME.\xA4\xE5"},
          {"more than 8 bytes in Big5", "\u904A\u6232\u904A\u6232\u6587.txt", std::nullopt},
          {"a character Big5 does not have", "caf\u00E9.txt", std::nullopt},
          {"raw Big5 bytes are not UTF-8", "\xB9\x43.txt", std::nullopt},
          {"a full-width space is a Big5 character, not a space", "a\u3000b",
           "A\xA1\x40"
           "B"},
          {"a device", "nul", std::nullopt},
          {"a device with an extension", "Con.txt", std::nullopt},
          {"a device name is only the base", "NULL.TXT", "NULL.TXT"},
          {"a long name", "long_file_name.text", std::nullopt},
      });
}

TEST(DosName, ANameWithoutAHostFormCannotBeCreated) {
  struct Case {
    const char* why;
    std::string dos;
    std::string host;
  } cases[] = {
      {"ASCII as it is", "QEL1.EXE", "QEL1.EXE"},
      {"Big5 as UTF-8", "\xB3\x5C\xA5\x5C", "\u8A31\u529F"},
      {"half a character", "A\xB3", ""},
      {"a byte that starts no character", "\x80", ""},
      {"a code the converter does not have", "\x81\x40", ""},
      {"a duplicate code that comes back as another", "\xA2\xCC", ""},
  };
  // An empty host name means refusal here, not std::nullopt. A2CCh is refused because its
  // character would be encoded back as another code, so a file made under that name would be found
  // under a different one.
  for (const auto& c : cases) EXPECT_EQ(dos_name_as_host(c.dos), c.host) << c.why;
}

TEST(DosName, EveryBig5CharacterWithAHostFormComesBackAsItself) {
  int converted = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      // The inner loop runs straight from 40h to FEh, across values that cannot be the second byte
      // of a character; those are left out here.
      if (!is_big5_trail(static_cast<unsigned char>(trail))) continue;
      DosName name = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string host = dos_name_as_host(name);
      // Codes without a host form are passed over without a failure, which is why the conversions
      // are counted and checked at the end.
      if (host.empty()) continue;
      ++converted;
      auto back = host_name_as_dos(host);
      // Must stop the test on failure, since the next check dereferences the result. Both bytes
      // have two hex digits, so lead and trail print together as one code, such as a440.
      ASSERT_TRUE(back.has_value()) << std::hex << lead << trail;
      ASSERT_EQ(*back, name) << std::hex << lead << trail;
    }
  }
  // Without this bound a converter that refused every code would pass, because the loop would then
  // compare nothing.
  EXPECT_GT(converted, 13000);  // Big5's characters, the ETen extension among them
}

}  // namespace
}  // namespace fat
