#pragma once
// Proleptic Gregorian calendar arithmetic, free of any time zone.

#include <cstdint>

#include "platform/clock.h"

namespace tavrel {

// Days since 1970-01-01 (negative before).
std::int64_t daysFromCivil(int year, int month, int day);
// Calendar parts of a count of seconds since 1970-01-01 00:00:00.
LocalDateTime civilFromSeconds(std::int64_t seconds);
// 0 = Sunday .. 6 = Saturday.
int weekday(int year, int month, int day);
int daysInMonth(int year, int month);

}  // namespace tavrel
