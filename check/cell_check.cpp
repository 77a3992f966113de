#include "check/cell_check.h"

#include "check/date_text.h"
#include "check/dos_stamp.h"
#include "platform/calendar.h"
#include "platform/errors.h"

namespace tavrel {

bool worthOpening(const DirEntry& entry, const Clock& clock) {
    return !entry.isDirectory && packDosStamp(clock.utcToLocal(entry.lastWriteUtc)).has_value();
}

namespace {

// The probes answered on the spot, through the file system, as each step asks.
class DirectProbes final : public CellProbes {
public:
    DirectProbes(FileSystem& fileSystem, const Clock& clock, std::string path, std::string fullName)
        : m_fs(fileSystem),
          m_clock(clock),
          m_path(std::move(path)),
          m_fullName(std::move(fullName)) {}

    std::optional<ProbeAnswer<bool>> isDirectory() override {
        return ProbeAnswer<bool>{m_fs.isDirectory(m_path)};
    }
    std::optional<ProbeAnswer<std::optional<DirEntry>>> lookup() override {
        m_found = m_fs.findFirst(m_fullName);
        if (m_found.entry && !worthOpening(*m_found.entry, m_clock)) {
            // Not opening it is decided on what the file system says now.
            m_found.entry = m_found.file->confirmed();
        }
        return ProbeAnswer<std::optional<DirEntry>>{m_found.entry};
    }
    std::optional<ProbeAnswer<OpenAnswer>> openForLength() override {
        if (!m_found.file) {
            return ProbeAnswer<OpenAnswer>{OpenAnswer{0, 2, std::nullopt}};
        }
        return ProbeAnswer<OpenAnswer>{openAnswerOf(*m_found.file)};
    }

private:
    FileSystem& m_fs;
    const Clock& m_clock;
    FileSystem::Found m_found;  // what the look-up found, held for its open
    std::string m_path;
    std::string m_fullName;
};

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

std::optional<CellOutcome> decideCell(const CellCheckInput& input, CellProbes& probes,
                                      const Clock& clock, const LocaleFormat& locale) {
    if (ColumnState::isOff(input.columnState)) {
        CellOutcome off;
        off.result.dateText = input.columnState;
        return off;
    }

    const auto directory = probes.isDirectory();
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

    const LocalDateTime local = unpackDosStamp(*stamp);
    const LocalDate today = clock.today();
    const long long stampSeconds = daysFromCivil(local.year, local.month, local.day) * 86400 +
                                   local.hour * 3600LL + local.minute * 60LL + local.second;
    const long long todaySeconds = daysFromCivil(today.year, today.month, today.day) * 86400;
    const long long age = roundDaysHalfEven(todaySeconds - stampSeconds);

    // The size is taken last; when it fails the date text passed in stays as it was.
    const auto opened = probes.openForLength();
    if (!opened) {
        return std::nullopt;
    }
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
    const bool old = age > input.daysTooOld;
    outcome.status = old ? CellStatus::Old : CellStatus::Current;
    outcome.bytes = opened->value.length;
    outcome.result.dateText = formatDateCell(local, locale.conventions());
    outcome.result.sizeText = sizeText(opened->value.length);
    outcome.result.old = old;
    return outcome;
}

CellResult DateInfoCheck(const CellCheckEnvironment& env, const CellCheckInput& input) {
    DirectProbes probes(env.fileSystem, env.clock, input.path, input.path + input.fileName);
    // Every answer is at hand at once, so there is always an outcome.
    const CellOutcome outcome = *decideCell(input, probes, env.clock, env.locale);
    if (outcome.status == CellStatus::Failed) {
        throw InOutError(outcome.errorCode);
    }
    return outcome.result;
}

}  // namespace tavrel
