// The date cell's text, for any date the file times give and any conventions.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check/date_text.h"
#include "platform/calendar.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrel::fuzz::FuzzInput input(data, size);
    // 1980-01-01 to 2107-12-31, the range of the file times the program shows.
    constexpr std::int64_t kFirst = 315532800;
    constexpr std::int64_t kLast = 4354819199;
    const auto seconds =
        kFirst +
        static_cast<std::int64_t>(input.number(5) % static_cast<std::uint64_t>(kLast - kFirst + 1));
    const tavrel::LocalDateTime t = tavrel::civilFromSeconds(seconds);

    const auto flags = input.number(1);
    tavrel::LocaleConventions conventions;
    conventions.twelveHourClock = (flags & 1u) != 0;
    conventions.hourLeadingZero = (flags & 2u) != 0;
    conventions.designatorFirst = (flags & 4u) != 0;
    conventions.shortDatePattern = input.text();
    conventions.dateSeparator = input.text();
    conventions.timeSeparator = input.text();
    conventions.amDesignator = input.text();
    conventions.pmDesignator = input.rest();

    const std::string cell = tavrel::formatDateCell(t, conventions);
    static_cast<void>(cell);
    return 0;
}
