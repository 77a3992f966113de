#pragma once
// The system clock through the C library: today's local date, and UTC file times moved
// to local time by the offset in force now (daylight saving included).

#include "platform/clock.h"

namespace tavrel {

class PosixClock final : public Clock {
public:
    LocalDate today() const override;
    LocalDateTime utcToLocal(const FileTime& utc) const override;
};

}  // namespace tavrel
