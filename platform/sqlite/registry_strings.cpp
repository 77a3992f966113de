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

}  // namespace tavrel
