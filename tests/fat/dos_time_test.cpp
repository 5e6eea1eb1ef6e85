// SPDX-License-Identifier: GPL-2.0-or-later
// Directory entries' date and time words as calendar times.
#include <gtest/gtest.h>

#include <ctime>

#include "fat/dos_time.h"

namespace fat {
namespace {

// Packs the year since 1980 from bit 9 up, the month from bit 5 and the day below it: 29 February
// 2000 is 20 << 9 | 2 << 5 | 29 = 285Dh. Nothing is validated, so the cases can build impossible
// dates such as month 13, which still fits its four bits.
std::uint16_t date_word(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored halved, so an odd second loses one. Hour 24, minute 60 and second 60 (stored
// as 30) still fit their fields without spilling into a neighbour, so each such case has just one
// bad field.
std::uint16_t time_word(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DosTime, WordsGiveTheirCalendarTimeOrNothingWhenNoSuchMomentExists) {
  struct Case {
    const char* why;
    std::uint16_t date, time;
    bool real;
  };
  const Case cases[] = {
      {"the first DOS day", date_word(1980, 1, 1), 0, true},
      {"the last moment DOS can store", date_word(2107, 12, 31), time_word(23, 59, 58), true},
      {"a leap day", date_word(2000, 2, 29), time_word(12, 30, 10), true},
      {"no leap day in 2100", date_word(2100, 2, 29), 0, false},
      {"no leap day in 1981", date_word(1981, 2, 29), 0, false},
      {"30 April", date_word(1995, 4, 30), 0, true},
      {"31 April", date_word(1995, 4, 31), 0, false},
      {"month 0", date_word(1995, 0, 1), 0, false},
      {"month 13", date_word(1995, 13, 1), 0, false},
      {"day 0", date_word(1995, 1, 0), 0, false},
      {"hour 24", date_word(1995, 1, 1), time_word(24, 0, 0), false},
      {"minute 60", date_word(1995, 1, 1), time_word(0, 60, 0), false},
      {"second 60", date_word(1995, 1, 1), time_word(0, 0, 60), false},
  };
  for (const auto& c : cases) {
    auto t = calendar_time(c.date, c.time);
    ASSERT_EQ(t.has_value(), c.real) << c.why;
    if (!t) continue;
    // Packing the result again must give the same words, which checks all the fields without
    // listing them in the table.
    EXPECT_EQ(date_word(t->year, t->month, t->day), c.date) << c.why;
    EXPECT_EQ(time_word(t->hour, t->minute, t->second), c.time) << c.why;
  }
}

TEST(DosTime, AHostTimeComesBackAsItsLocalTimeToTheEvenSecond) {
  // The first time is 40 days after 1 January 1980 UTC, so no time zone can move it before the
  // first DOS year. The second is 00:59:59 UTC on a leap day, and it and the third have odd
  // seconds, so the rounding is exercised.
  for (long long seconds : {315532800LL + 86400 * 40, 951782400LL + 3599, 1700000001LL}) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The expected values come from the same machine's local time, so the test holds in whatever
    // time zone it runs.
    localtime_r(&t, &local);
    auto c = calendar_time(dos_date_of(seconds), dos_time_of(seconds));
    ASSERT_TRUE(c.has_value()) << seconds;
    EXPECT_EQ(c->year, local.tm_year + 1900);
    EXPECT_EQ(c->month, local.tm_mon + 1);
    EXPECT_EQ(c->day, local.tm_mday);
    EXPECT_EQ(c->hour, local.tm_hour);
    EXPECT_EQ(c->minute, local.tm_min);
    // Integer division drops the odd second: 59 / 2 * 2 is 58.
    EXPECT_EQ(c->second, local.tm_sec / 2 * 2);
  }
}

}  // namespace
}  // namespace fat
