// The translation of the C library's date and time formats, from any format texts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/langinfo_translation.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// The pattern letters outside quoted text include a day, a month and a year field.
bool showsDayMonthAndYear(const std::string& pattern) {
    bool day = false;
    bool month = false;
    bool year = false;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == 'd') {
            const std::size_t run = std::min(pattern.find_first_not_of('d', i), pattern.size()) - i;
            day = day || run <= 2;
            i += run - 1;
        } else {
            month = month || c == 'M';
            year = year || c == 'y';
        }
    }
    return day && month && year;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrel::fuzz::FuzzInput input(data, size);
    const auto flags = input.number(1);
    tavrel::LanginfoFormats formats;
    formats.traits.alternativeDigits = (flags & 1u) != 0;
    formats.traits.eras = (flags & 2u) != 0;
    formats.dateFormat = input.text();
    formats.timeFormat = input.text();
    formats.timeFormatAmPm = input.text();
    formats.am = input.text();
    formats.pm = input.rest();

    const tavrel::DatePatternTranslation date =
        tavrel::translateDateFormat(formats.dateFormat, formats.traits);
    // A pattern that is not exact still shows a day, a month and a year.
    if (!date.exact && !showsDayMonthAndYear(date.pattern)) {
        std::abort();
    }
    const tavrel::LocaleConventions conventions = tavrel::translateLanginfo(formats);
    static_cast<void>(conventions);
    return 0;
}
