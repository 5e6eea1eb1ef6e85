// Stored directory names: which ones DOS could have made.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/media/dos_name.h"

namespace pc {
namespace {

// Checks which raw 11-byte directory names pass as file names. The helper takes exactly 12 chars,
// so a literal that is not padded to 8 base and 3 extension characters does not compile, and it
// drops the closing NUL.
FcbName stored(const char (&bytes)[12]) {
  FcbName f;
  std::memcpy(f.data(), bytes, 11);
  return f;
}

TEST(DosName, AStoredNameIsAFileOnlyWhenDosCouldHaveMadeIt) {
  // The 05h literal is split because B and C are hex digits and would otherwise join the escape.
  struct Case {
    const char* why;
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
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_entry_name(stored(c.bytes)), c.valid) << c.why;
}

}  // namespace
}  // namespace pc
