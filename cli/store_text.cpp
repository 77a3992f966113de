/*
 * Turns the bytes of a stored string into UTF-16 code units and back, with one set of bodies for
 * Windows and another for other platforms. On Windows each unit is two bytes, low byte first;
 * elsewhere the bytes go through the UTF-8 conversions. The strict reader returns nothing for
 * bytes it cannot decode, while storeBytesAsUtf16 accepts them all.
 */
#include "cli/store_text.h"

#include "cli/utf16_text.h"
#include "cli/utf8.h"

namespace tavrel::cli {

#ifdef _WIN32

std::optional<std::u16string> storeTextToUtf16(const std::vector<std::uint8_t>& data) {
    if (data.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string text;
    text.reserve(data.size() / 2);
    for (std::size_t i = 0; i < data.size(); i += 2) {
        // The low byte comes first: 0x41 0x01 gives 0x0141. The even size checked above keeps i +
        // 1 in range.
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    return text;
}

std::u16string storeBytesAsUtf16(const std::vector<std::uint8_t>& data) {
    std::u16string text;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        text +=
            static_cast<char16_t>(i + 1 < data.size() ? (data[i] | (data[i + 1] << 8)) : data[i]);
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

namespace {

bool isEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

}  // namespace

std::u16string storeBytesAsUtf16(const std::vector<std::uint8_t>& data) {
    std::u16string text;
    std::size_t i = 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    while (i < bytes.size()) {
        const auto character = decodeUtf8(bytes.substr(i));
        if (!character) {
            // A rejected byte is at least 0x80, as lower ones decode on their own, so the unit
            // lies in U+DC80 to U+DCFF: 0xFF becomes 0xDCFF. Moving on by one byte lets decoding
            // resume at the next.
            text += static_cast<char16_t>(0xDC00 | data[i]);
            ++i;
            continue;
        }
        text += utf16FromUtf8(bytes.substr(i, character->length)).value_or(std::u16string());
        i += character->length;
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> utf16ToStoreText(std::u16string_view text) {
    std::vector<std::uint8_t> data;
    std::size_t start = 0;
    // Runs of text between the escaped bytes are converted as they are.
    const auto flush = [&](std::size_t end) {
        const auto narrow = utf8FromUtf16(text.substr(start, end - start));
        if (!narrow) {
            return false;
        }
        data.insert(data.end(), narrow->begin(), narrow->end());
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // After a high surrogate such a unit is half of a character, not an escaped byte: 0xD83D
        // 0xDC80 is U+1F480 and must reach flush whole.
        const bool paired = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
        if (isEscapedByte(text[i]) && !paired) {
            if (!flush(i)) {
                return std::nullopt;
            }
            data.push_back(static_cast<std::uint8_t>(text[i] & 0xFF));
            start = i + 1;
        }
    }
    if (!flush(text.size())) {
        return std::nullopt;
    }
    return data;
}

#endif

}  // namespace tavrel::cli
