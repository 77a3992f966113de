#pragma once
// The program's one rule for turning a text into a signed 32-bit integer.

#include <cstdint>
#include <string>

namespace tavrel {

// Leading spaces, then an optionally signed decimal number or a hexadecimal one after
// "$", "x", "X", "0x" or "0X"; nothing may follow. Throws ConvertError
// "'<text>' is not a valid integer value".
std::int32_t TextToInteger(const std::string& text);

}  // namespace tavrel
