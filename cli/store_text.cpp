/*
 * Converts string data between the store's bytes and UTF-16 units, with one pair of functions
 * chosen at compile time. On Windows each unit is simply two bytes, low byte first; elsewhere the
 * bytes are UTF-8 and are checked on the way.
 */
#include "cli/store_text.h"

#include "cli/utf16_text.h"

namespace tavrel::cli {

#ifdef _WIN32

std::optional<std::u16string> storeTextToUtf16(const std::vector<std::uint8_t>& data) {
    // Half a unit cannot be text. Unpaired surrogates do pass, in both directions.
    if (data.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string text;
    text.reserve(data.size() / 2);
    for (std::size_t i = 0; i < data.size(); i += 2) {
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> utf16ToStoreText(std::u16string_view text) {
    std::vector<std::uint8_t> data;
    data.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return data;
}

#else

std::optional<std::u16string> storeTextToUtf16(const std::vector<std::uint8_t>& data) {
    return utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::optional<std::vector<std::uint8_t>> utf16ToStoreText(std::u16string_view text) {
    const auto narrow = utf8FromUtf16(text);
    if (!narrow) {
        return std::nullopt;
    }
    // The length comes from the string, so zeros inside the text are kept.
    return std::vector<std::uint8_t>(narrow->begin(), narrow->end());
}

#endif

}  // namespace tavrel::cli
