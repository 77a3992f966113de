// The integer text rule: any text either gives a number, which its decimal text gives
// again, or the conversion error.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "settings/integer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::int32_t value = tavrel::TextToInteger(text);
        if (tavrel::TextToInteger(std::to_string(value)) != value) {
            std::abort();
        }
    } catch (const tavrel::ConvertError&) {
    }
    return 0;
}
