#pragma once
// The clock seam: today's local date, and the conversion of a UTC file time to local
// wall-clock time with the offset in force now (not the one in force at that time).

#include "platform/file_system.h"

namespace tavrel {

struct LocalDate {
    int year = 1980;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

struct LocalDateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDate today() const = 0;
    virtual LocalDateTime utcToLocal(const FileTime& utc) const = 0;
};

}  // namespace tavrel
