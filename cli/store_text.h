#pragma once
// The text of a string-typed value as this platform's store keeps it (UTF-8 on Linux,
// UTF-16LE on Windows) as UTF-16 code units, and back; zeros and all, nothing lost.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::cli {

// Nothing when the bytes are no text of the store's encoding.
std::optional<std::u16string> storeTextToUtf16(const std::vector<std::uint8_t>& data);
// Any bytes at all as UTF-16 code units, for showing or exporting what cannot be decoded:
// on Linux each byte that is not part of well-formed UTF-8 becomes the lone surrogate
// U+DC00 plus the byte (U+DC80 to U+DCFF), which utf16ToStoreText turns back into that
// byte; on Windows a last odd byte becomes a code unit of its own.
std::u16string storeBytesAsUtf16(const std::vector<std::uint8_t>& data);
// Nothing when the text cannot be kept in the store's encoding (on Linux, an unpaired
// surrogate other than U+DC80 to U+DCFF).
std::optional<std::vector<std::uint8_t>> utf16ToStoreText(std::u16string_view text);

}  // namespace tavrel::cli
