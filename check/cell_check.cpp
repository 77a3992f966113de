#include "check/cell_check.h"

#include "check/date_text.h"
#include "check/dos_stamp.h"
#include "platform/calendar.h"

namespace tavrel {

long long roundDaysHalfEven(long long seconds) {
    constexpr long long kDay = 86400;
    long long days = seconds / kDay;
    long long rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // days + rest/kDay, with 0 <= rest < kDay.
    if (rest * 2 > kDay || (rest * 2 == kDay && days % 2 != 0)) {
        ++days;
    }
    return days;
}

std::string sizeText(long long bytes) {
    return std::to_string(bytes / 1000) + "K";
}

CellResult DateInfoCheck(const CellCheckEnvironment& env, const CellCheckInput& input) {
    CellResult result;
    result.dateText = input.columnState;
    if (ColumnState::isOff(input.columnState)) {
        return result;
    }

    if (!env.fileSystem.isDirectory(input.path)) {
        result.dateText = kUnreachable;
        result.sizeText = kUnreachable;
        return result;
    }

    const std::string fullName = input.path + input.fileName;
    const auto entry = env.fileSystem.findFirst(fullName);
    // The stamp of the entry found; a stamp outside 1980..2107 cannot be packed and the
    // file then counts as not there.
    std::optional<DosStamp> stamp;
    if (entry && !entry->isDirectory) {
        stamp = packDosStamp(env.clock.utcToLocal(entry->lastWriteUtc));
    }
    if (!stamp) {
        result.dateText = kCannotAccessFile;
        result.sizeText = kCannotAccessFile;
        return result;
    }

    const LocalDateTime local = unpackDosStamp(*stamp);
    const LocalDate today = env.clock.today();
    const long long stampSeconds = daysFromCivil(local.year, local.month, local.day) * 86400 +
                                   local.hour * 3600 + local.minute * 60 + local.second;
    const long long todaySeconds = daysFromCivil(today.year, today.month, today.day) * 86400;
    const bool old = roundDaysHalfEven(todaySeconds - stampSeconds) > input.daysTooOld;
    const std::string dateText = formatDateCell(local, env.locale.conventions());

    // The size is taken last; when it fails the date text passed in stays as it was.
    const std::int64_t length = env.fileSystem.openForLength(fullName);
    result.dateText = dateText;
    result.sizeText = sizeText(length);
    result.old = old;
    return result;
}

}  // namespace tavrel
