/*
 * Decides what one cell shows by taking its facts in a fixed order: column state, directory,
 * look-up, then open. The first fact that settles the cell ends the check, so later probes are not
 * asked. A pending answer makes it return nothing, and since no progress is kept, the caller runs
 * it again from the top once more answers are in. An exception raised by a probe passes through to
 * the caller.
 */
#include "check/cell_check.h"

#include "check/date_text.h"
#include "check/dos_stamp.h"
#include "platform/calendar.h"
#include "platform/errors.h"

namespace tavrel {

bool worthOpening(const DirEntry& entry, const Clock& clock) {
    // Must use the same packing test as DateInfoCheck: a file refused here is not opened, so the
    // check has to settle its cell without waiting for the length.
    return !entry.isDirectory && packDosStamp(clock.utcToLocal(entry.lastWriteUtc)).has_value();
}

namespace {

CellOutcome statusOutcome(CellStatus status, const char* text, bool timedOut) {
    CellOutcome outcome;
    outcome.status = status;
    outcome.result.dateText = text;
    outcome.result.sizeText = text;
    outcome.timedOut = timedOut;
    return outcome;
}

}  // namespace

OpenAnswer openAnswerOf(FileSystem::FoundFile& file) {
    try {
        // Only InOutError becomes a code; other exceptions leave this function.
        const FileSystem::Measured measured = file.open();
        return OpenAnswer{measured.length, 0, measured.lastWriteUtc};
    } catch (const InOutError& failure) {
        return OpenAnswer{0, failure.code(), std::nullopt};
    }
}

long long roundDaysHalfEven(long long seconds) {
    constexpr long long kDay = 86400;
    long long days = seconds / kDay;
    long long rest = seconds % kDay;
    // Division truncates toward zero, so a negative rest is moved up to make days the floor. For
    // -43200 that gives days -1 and rest 43200, a tie on an odd day, which rounds to 0.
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

std::optional<CellOutcome> DateInfoCheck(const CellCheckInput& input, CellProbes& probes,
                                         const Clock& clock, const LocaleFormat& locale) {
    if (ColumnState::isOff(input.columnState)) {
        CellOutcome off;
        off.result.dateText = input.columnState;
        return off;
    }

    const auto directory = probes.isDirectory();
    // An empty optional means still pending; a false value inside it means no directory.
    if (!directory) {
        return std::nullopt;
    }
    if (!directory->value) {
        return statusOutcome(CellStatus::Unreachable, kUnreachable, directory->timedOut);
    }

    const auto entry = probes.lookup();
    if (!entry) {
        return std::nullopt;
    }
    // A stamp outside 1980..2107 cannot be packed and the file then counts as not there.
    std::optional<DosStamp> stamp;
    if (entry->value && !entry->value->isDirectory) {
        stamp = packDosStamp(clock.utcToLocal(entry->value->lastWriteUtc));
    }
    if (!stamp) {
        return statusOutcome(CellStatus::CannotAccess, kCannotAccessFile, entry->timedOut);
    }

    // The age comes from the unpacked stamp, so it matches the two-second resolution of the time
    // shown.
    const LocalDateTime local = unpackDosStamp(*stamp);
    const LocalDate today = clock.today();
    const long long stampSeconds = daysFromCivil(local.year, local.month, local.day) * 86400 +
                                   local.hour * 3600LL + local.minute * 60LL + local.second;
    // Age counts back from today's local midnight, so a file stamped today at 18:00 gets -1.
    const long long todaySeconds = daysFromCivil(today.year, today.month, today.day) * 86400;
    const long long age = roundDaysHalfEven(todaySeconds - stampSeconds);

    // The size is taken last; when it fails the date text passed in stays as it was.
    const auto opened = probes.openForLength();
    if (!opened) {
        return std::nullopt;
    }
    // Tested before the error code, because a timed-out answer carries code 0 and length 0 and
    // would pass for an empty file.
    if (opened->timedOut) {
        return statusOutcome(CellStatus::CannotAccess, kCannotAccessFile, true);
    }
    CellOutcome outcome;
    outcome.stamp = local;
    outcome.ageDays = age;
    outcome.lastWriteUtc = entry->value->lastWriteUtc;
    if (opened->value.errorCode != 0) {
        outcome.status = CellStatus::Failed;
        outcome.result.dateText = input.columnState;
        outcome.errorCode = opened->value.errorCode;
        outcome.errorMessage = InOutError::messageFor(opened->value.errorCode);
        return outcome;
    }
    // With a threshold of 2, exactly 2.5 days rounds to 2 and stays current; anything longer
    // rounds to at least 3 and is old.
    const bool old = age > input.daysTooOld;
    outcome.status = old ? CellStatus::Old : CellStatus::Current;
    outcome.bytes = opened->value.length;
    outcome.result.dateText = formatDateCell(local, locale.conventions());
    outcome.result.sizeText = sizeText(opened->value.length);
    outcome.result.old = old;
    return outcome;
}

}  // namespace tavrel
