/*
 * Converts between separate date and time fields and two packed words by shifting and masking.
 * Packing checks the ranges first, as the year has only seven bits; unpacking checks nothing, so a
 * zero date word gives month 0 and day 0.
 */
#include "check/dos_stamp.h"

#include "platform/calendar.h"

namespace tavrel {

std::optional<DosStamp> packDosStamp(const LocalDateTime& t) {
    if (t.year < 1980 || t.year > 2107 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59) {
        return std::nullopt;
    }
    DosStamp stamp;
    stamp.date = static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
    // Odd seconds round down: 31 is stored as 15 and unpacks as 30.
    stamp.time = static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    return stamp;
}

LocalDateTime unpackDosStamp(const DosStamp& s) {
    LocalDateTime t;
    t.year = 1980 + (s.date >> 9);
    t.month = (s.date >> 5) & 0x0F;
    t.day = s.date & 0x1F;
    t.hour = s.time >> 11;
    t.minute = (s.time >> 5) & 0x3F;
    t.second = (s.time & 0x1F) * 2;
    return t;
}

}  // namespace tavrel
