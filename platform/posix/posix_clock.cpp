#include "platform/posix/posix_clock.h"

#include <ctime>

#include "platform/calendar.h"

namespace tavrel {

LocalDate PosixClock::today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

LocalDateTime PosixClock::utcToLocal(const FileTime& utc) const {
    // The offset in force now, not the one in force at the file's date.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return civilFromSeconds(utc.seconds + local.tm_gmtoff);
}

}  // namespace tavrel
