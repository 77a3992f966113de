// The .reg importer on any bytes, as a file handed to tavrel-config may hold them: it
// reads them or refuses them with the line it stopped at, never anything else, and what
// it read, written as a file again, reads back to the same keys and values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/reg_file.h"

namespace {

using tavrel::cli::RegFileKey;
using tavrel::cli::RegFileValue;

bool sameValues(const RegFileValue& a, const RegFileValue& b) {
    return a.name == b.name && a.remove == b.remove && (a.remove || a.type == b.type) &&
           a.text == b.text && a.bytes == b.bytes;
}

bool sameKeys(const std::vector<RegFileKey>& a, const std::vector<RegFileKey>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].path != b[k].path || a[k].remove != b[k].remove ||
            a[k].values.size() != b[k].values.size()) {
            return false;
        }
        for (std::size_t v = 0; v < a[k].values.size(); ++v) {
            if (!sameValues(a[k].values[v], b[k].values[v])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<RegFileKey> keys;
    try {
        keys = tavrel::cli::readRegFile(bytes);
    } catch (const tavrel::cli::RegFileError&) {
        return 0;  // refused, with its line: any other exception ends the fuzzer
    }
    std::vector<RegFileKey> again;
    try {
        again = tavrel::cli::readRegFile(tavrel::cli::writeRegFile(keys));
    } catch (const tavrel::cli::RegFileError&) {
        std::abort();  // what it read, it must read again once written
    }
    if (!sameKeys(keys, again)) {
        std::abort();
    }
    return 0;
}
