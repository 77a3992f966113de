// The colour names: a name or integer text either gives a colour whose name gives it
// again, or the conversion error; every colour value has a name that reads back as it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "settings/color_names.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrel::fuzz::FuzzInput input(data, size);
    const auto raw = static_cast<tavrel::ColorValue>(input.number(4));
    if (tavrel::NameToColor(tavrel::ColorToName(raw)) != raw) {
        std::abort();
    }
    const std::string text = input.rest();
    try {
        const tavrel::ColorValue value = tavrel::NameToColor(text);
        if (tavrel::NameToColor(tavrel::ColorToName(value)) != value) {
            std::abort();
        }
    } catch (const tavrel::ConvertError&) {
    }
    return 0;
}
