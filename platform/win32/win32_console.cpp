#include "platform/win32/win32_console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tavrel::win32 {

void prepareConsoleOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Windows 10 and later interpret escape sequences once asked to; a pipe or a file
    // has no console mode, and is left alone.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
        SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

namespace {

// Whether the handle leads somewhere output can go; a window program started from a
// console has none, or an invalid one.
bool usable(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attachParentConsole() {
    const bool output = usable(STD_OUTPUT_HANDLE);
    const bool error = usable(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!output) {
        std::FILE* ignored = std::freopen("CONOUT$", "w", stdout);
        static_cast<void>(ignored);
    }
    if (!error) {
        std::FILE* ignored = std::freopen("CONOUT$", "w", stderr);
        static_cast<void>(ignored);
    }
}

}  // namespace tavrel::win32
