#include "platform/posix/native_path.h"

#include <algorithm>

namespace tavrel {

std::string toNativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace tavrel
