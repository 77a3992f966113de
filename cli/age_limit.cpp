/*
 * Parses an age threshold, tests ages against it and formats ages for people. parseAgeLimit sets
 * wholeDays, and that flag then decides which of the two ages exceededBy compares and whether
 * described builds its text or repeats the given spelling.
 */
#include "cli/age_limit.h"

#include <cmath>
#include <cstddef>

namespace tavrel::cli {

AgeLimit AgeLimit::ofDays(long long days) {
    AgeLimit limit;
    limit.days = days;
    limit.spelled = std::to_string(days);
    return limit;
}

// The comparison is strict: with a limit of 2 days, an age of 2 passes and 3 exceeds it. An
// unknown age never exceeds the limit.
bool AgeLimit::exceededBy(std::optional<long long> ageDays,
                          std::optional<long long> ageSeconds) const {
    if (wholeDays) {
        return ageDays && *ageDays > days;
    }
    return ageSeconds && *ageSeconds > seconds;
}

std::string AgeLimit::described() const {
    if (wholeDays) {
        return std::to_string(days) + (days == 1 ? " day" : " days");
    }
    return spelled;
}

std::optional<AgeLimit> parseAgeLimit(const std::string& text) {
    std::size_t at = 0;
    long long whole = 0;
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        whole = whole * 10 + (text[at] - '0');
        ++at;
        // Leading zeros count as digits too. Stopping at the tenth digit keeps the later
        // multiplication by 86400 far within long long.
        if (++digits > 9) {
            return std::nullopt;  // far beyond any threshold
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    long long fraction = 0;
    long long scale = 1;
    const bool hasFraction = at < text.size() && text[at] == '.';
    if (hasFraction) {
        ++at;
        std::size_t fractionDigits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits after the sixth are read but ignored, so that the unit is still found behind
            // them.
            if (fractionDigits < 6) {
                fraction = fraction * 10 + (text[at] - '0');
                scale *= 10;
            }
            ++at;
            ++fractionDigits;
        }
        if (fractionDigits == 0) {
            return std::nullopt;
        }
    }
    const std::string unit = text.substr(at);
    AgeLimit limit;
    limit.spelled = text;
    if (unit.empty()) {
        // A bare number is whole days, as the window counts them.
        if (hasFraction || whole > kMaxThresholdDays) {
            return std::nullopt;
        }
        limit.days = whole;
        return limit;
    }
    long long unitSeconds = 0;
    if (unit == "s") {
        unitSeconds = 1;
    } else if (unit == "m") {
        unitSeconds = 60;
    } else if (unit == "h") {
        unitSeconds = 3600;
    } else if (unit == "d") {
        unitSeconds = 86400;
    } else {
        return std::nullopt;
    }
    // Exact in whole seconds: the fraction is at most six digits.
    const long long seconds = whole * unitSeconds + (fraction * unitSeconds + scale / 2) / scale;
    // Half a second rounds up: "1.5d" gives 86400 + (5 * 86400 + 5) / 10 = 129600, and "0.5s"
    // gives 1. "36500d" is still accepted, "36500.1d" is not.
    if (seconds > kMaxThresholdDays * 86400LL) {
        return std::nullopt;
    }
    limit.wholeDays = false;
    limit.seconds = seconds;
    return limit;
}

// Smaller units are cut off, not rounded, and a zero second unit is omitted: 3600 gives "1 h",
// 5430 gives "1 h 30 min", -90 gives "-1 min".
std::string durationText(long long seconds) {
    const char* sign = seconds < 0 ? "-" : "";
    const long long s = std::llabs(seconds);
    if (s < 60) {
        return sign + std::to_string(s) + " s";
    }
    if (s < 3600) {
        return sign + std::to_string(s / 60) + " min";
    }
    if (s < 86400) {
        const long long minutes = s / 60 % 60;
        return sign + std::to_string(s / 3600) + " h" +
               (minutes ? " " + std::to_string(minutes) + " min" : std::string());
    }
    const long long hours = s / 3600 % 24;
    return sign + std::to_string(s / 86400) + " d" +
           (hours ? " " + std::to_string(hours) + " h" : std::string());
}

}  // namespace tavrel::cli
