// SPDX-License-Identifier: GPL-2.0-or-later
// DOS dates and times to and from calendar and host time.
#include "fat/dos_time.h"

#include <ctime>

namespace fat {
namespace {

// Converts between host seconds and the packed date and time words of a directory entry. Unpacking
// refuses words that name no real moment, while packing bends years outside the range to its
// nearest end. Date and time are packed by separate calls, so both must get the same seconds to
// describe one moment.
constexpr int kDosEpochYear = 1980, kLastDosYear = 2107;

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<CalendarTime> calendar_time(std::uint16_t date, std::uint16_t time) {
  CalendarTime c;
  c.year = kDosEpochYear + (date >> 9);
  c.month = (date >> 5) & 0x0F;
  c.day = date & 0x1F;
  c.hour = time >> 11;
  c.minute = (time >> 5) & 0x3F;
  c.second = (time & 0x1F) * 2;
  // The month is tested before days_in_month uses it: month 0 would read kDays[-1].
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > days_in_month(c.year, c.month))
    return std::nullopt;
  if (c.hour > 23 || c.minute > 59 || c.second > 58) return std::nullopt;
  return c;
}

std::uint16_t dos_date_of(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < kDosEpochYear) return (0 << 9) | (1 << 5) | 1;
  if (year > kLastDosYear) year = kLastDosYear;
  return static_cast<std::uint16_t>(((year - kDosEpochYear) << 9) | ((tm.tm_mon + 1) << 5) |
                                    tm.tm_mday);
}

std::uint16_t dos_time_of(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (tm.tm_year + 1900 < kDosEpochYear) return 0;
  // Halving drops odd seconds: 13:45:31 packs as 13, 45 and 15 (6DAFh) and reads back as 13:45:30.
  return static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace fat
