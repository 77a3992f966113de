#pragma once
// An age threshold as the command line gives it: a bare number is whole days, judged as
// the window judges them (the age rounded to whole days, counted up to today's midnight);
// a number with a unit (90s, 30m, 6h, 1.5d) is judged against the copy's exact age.

#include <optional>
#include <string>

#include "check/cell_outcome.h"

namespace tavrel::cli {

inline constexpr int kMaxThresholdDays = 36500;

struct AgeLimit {
    bool wholeDays = true;
    long long days = 0;     // for whole days
    long long seconds = 0;  // for an exact age
    std::string spelled;    // as given ("2", "6h"), for messages

    static AgeLimit ofDays(long long days);
    // The threshold in seconds: whole days count 86400 s each.
    long long inSeconds() const { return wholeDays ? days * 86400 : seconds; }
    // Whether a copy of that rounded age in days and that exact age in seconds is older.
    bool exceededBy(std::optional<long long> ageDays, std::optional<long long> ageSeconds) const;
    // "2 days", "6h"
    std::string described() const;
};

// Reads "2", "30m", "6h", "2d", "1.5d", "90s" (no sign, no exponent, up to 36500 days);
// nothing when the text is none of these.
std::optional<AgeLimit> parseAgeLimit(const std::string& text);

// An age in seconds as a person reads it: "45 s", "7 min", "6 h 30 min", "3 d 2 h".
std::string durationText(long long seconds);

}  // namespace tavrel::cli
