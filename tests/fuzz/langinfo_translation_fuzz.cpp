// The translation of the C library's date and time formats, from any format texts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/langinfo_translation.h"
#include "tests/fuzz/fuzz_input.h"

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
    // A format that cannot be followed gives the fallback pattern, never a half translation.
    if (date.fallback && date.pattern != "M/d/yyyy") {
        std::abort();
    }
    const tavrel::LocaleConventions conventions = tavrel::translateLanginfo(formats);
    static_cast<void>(conventions);
    return 0;
}
