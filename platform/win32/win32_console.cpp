#include "platform/win32/win32_console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace tavrel::win32 {

void useBinaryStandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tavrel::win32
