#include "platform/system.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_locale_format.h"
#include "platform/win32/win32_registry.h"

namespace tavrel {

// Windows builds no monitoring check, so every open there is the window's read-and-write one.
std::unique_ptr<FileSystem> makeSystemFileSystem(OpenMode mode) {
    return std::make_unique<win32::Win32FileSystem>(mode);
}

std::unique_ptr<Clock> makeSystemClock() {
    return std::make_unique<win32::Win32Clock>();
}

std::unique_ptr<LocaleFormat> makeSystemLocaleFormat() {
    return std::make_unique<win32::Win32LocaleFormat>();
}

std::unique_ptr<Registry> makeSystemRegistry() {
    return std::make_unique<win32::Win32Registry>(HKEY_LOCAL_MACHINE);
}

// The key is opened for full access or not at all, so no change is ever refused for a
// key that may only be read, and the reason the registry gives says all there is.
std::string machineStoreWriters() {
    return {};
}

}  // namespace tavrel
