#pragma once
// The packed two-second date/time form that covers 1980 to 2107: a date word
// (year-1980 in bits 9-15, month in 5-8, day in 0-4) and a time word (hours in bits
// 11-15, minutes in 5-10, seconds/2 in 0-4).

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace tavrel {

struct DosStamp {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    friend bool operator==(const DosStamp&, const DosStamp&) = default;
};

// Packs a local time; nothing when it lies outside 1980..2107 or is not a valid time.
std::optional<DosStamp> packDosStamp(const LocalDateTime& local);
// Unpacks a stamp; the seconds come out even.
LocalDateTime unpackDosStamp(const DosStamp& stamp);

}  // namespace tavrel
