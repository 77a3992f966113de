// The short caption of a row, from any path text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check/slots.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string caption = tavrel::StripServer(path);
    // The caption is a part of the path, or a drive's name.
    if (caption.size() > path.size() + sizeof " Drive") {
        std::abort();
    }
    return 0;
}
