#pragma once
// The check of one file at one location: whether the location can be reached, whether
// the file is there, its modification stamp, whether it counts as old, and its size.

#include <string>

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

// Checks one cell. A switched-off column yields its state text, an empty size and no
// file-system call. Throws InOutError when the file is found but cannot be opened.
CellResult DateInfoCheck(const CellCheckEnvironment& env, const CellCheckInput& input);

// Rounds a signed number of seconds to whole days, halves to the even neighbour.
long long roundDaysHalfEven(long long seconds);

// "<bytes / 1000>K", truncated toward zero.
std::string sizeText(long long bytes);

}  // namespace tavrel
