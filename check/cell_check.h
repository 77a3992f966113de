#pragma once
// The check of one file at one location: whether the location can be reached, whether
// the file is there, its modification stamp, whether it counts as old, and its size.

#include <cstdint>
#include <optional>
#include <string>

#include "check/cell_outcome.h"
#include "check/slots.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"

namespace tavrel {

// What the cell check works through; the check itself holds no state, so it is safe to
// run on any thread as long as these are.
struct CellCheckEnvironment {
    FileSystem& fileSystem;
    const Clock& clock;
    const LocaleFormat& locale;
};

struct CellCheckInput {
    std::string path;         // the location, exactly as stored
    std::string fileName;     // appended with no separator added
    std::string columnState;  // the column's state text; the date text as passed in
    int daysTooOld = 2;
};

// The answer of one probe; timedOut when it gave no answer before its deadline, in which
// case the value is the "not there" one (no directory, no entry, no length).
template <typename T>
struct ProbeAnswer {
    T value{};
    bool timedOut = false;
};

// The open of a file for its length: the length, or the operating-system code of the
// failure (0 when it opened).
struct OpenAnswer {
    std::int64_t length = 0;
    int errorCode = 0;
    // The last-write time of the file measured, where the file system tells it.
    std::optional<FileTime> stamp;
};

// Whether a file the look-up found is opened: a directory is not, nor a file whose stamp
// cannot be shown (its cell is decided without the length).
bool worthOpening(const DirEntry& entry, const Clock& clock);

// Opens the file a look-up found for its length; an input/output failure is given as its
// code rather than raised.
OpenAnswer openAnswerOf(FileSystem::FoundFile& file);

// Where the cell check gets its three facts from. Each call gives the answer, or nothing
// while the probe is still running; the check asks only for what its steps reach.
class CellProbes {
public:
    virtual ~CellProbes() = default;
    virtual std::optional<ProbeAnswer<bool>> isDirectory() = 0;
    virtual std::optional<ProbeAnswer<std::optional<DirEntry>>> lookup() = 0;
    virtual std::optional<ProbeAnswer<OpenAnswer>> openForLength() = 0;
};

// The steps of the cell check over the probes' answers: nothing while an answer it needs
// is still pending, otherwise the outcome. Asks no probe for a column that is off, no
// look-up of an unreachable location and no open of a file that is not there.
std::optional<CellOutcome> DateInfoCheck(const CellCheckInput& input, CellProbes& probes,
                                         const Clock& clock, const LocaleFormat& locale);

// Rounds a signed number of seconds to whole days, halves to the even neighbour.
long long roundDaysHalfEven(long long seconds);

// "<bytes / 1000>K", truncated toward zero.
std::string sizeText(long long bytes);

}  // namespace tavrel
