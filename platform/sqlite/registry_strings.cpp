// String values on Linux are UTF-8 with a terminating zero.

#include <algorithm>

#include "platform/registry.h"

namespace tavrel {

std::vector<std::uint8_t> encodeRegistryString(std::string_view text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

std::string decodeRegistryString(const std::vector<std::uint8_t>& data) {
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return std::string(data.begin(), end);
}

std::size_t windowsStringDataSize(const std::vector<std::uint8_t>& data) {
    // UTF-8 read as Windows' conversion reads it: a character of four bytes takes two code
    // units, any other one, and every byte that starts no valid character, one.
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        const std::uint8_t lead = data[i];
        std::size_t length = 1;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
        }
        bool valid = length == 1 ? lead < 0x80 : i + length <= data.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (data[i + k] & 0xc0) == 0x80;
        }
        if (valid && length == 3) {
            const std::uint8_t second = data[i + 1];
            valid = !(lead == 0xe0 && second < 0xa0) && !(lead == 0xed && second >= 0xa0);
        } else if (valid && length == 4) {
            const std::uint8_t second = data[i + 1];
            valid = !(lead == 0xf0 && second < 0x90) && !(lead == 0xf4 && second >= 0x90);
        }
        if (!valid) {
            ++units;
            ++i;
            continue;
        }
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units * 2;
}

}  // namespace tavrel
