// SPDX-License-Identifier: GPL-2.0-or-later
// The packed date and time words of a directory entry.
#pragma once

#include <cstdint>
#include <optional>

namespace fat {

// date: year-1980 in bits 9-15, month 5-8, day 0-4; time: hour 11-15, minute 5-10,
// seconds/2 0-4.
struct CalendarTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// The calendar time of the two words; nothing when they name no real moment (month 0 or
// over 12, a day the month does not have, hour over 23, minute over 59, second over 58).
std::optional<CalendarTime> calendar_time(std::uint16_t date, std::uint16_t time);

// DOS date and time words of a host time (seconds since 1970, local time), clamped to
// 1980..2107.
std::uint16_t dos_date_of(long long unix_seconds);
std::uint16_t dos_time_of(long long unix_seconds);

}  // namespace fat
