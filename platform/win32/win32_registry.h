#pragma once
// The registry seam on Windows: one key opened with RegCreateKeyExW for full access.

#include <string>
#include <string_view>
#include <windows.h>

#include "platform/registry.h"

namespace tavrel::win32 {

class Win32Registry final : public Registry {
public:
    enum class Access {
        Full,      // opened for full access, created when missing
        ReadOnly,  // opened for reading only, never created; every write is refused
    };

    // Keys are opened below root, inside base when it is not empty. The program uses
    // HKEY_LOCAL_MACHINE alone; tests give a key of their own.
    explicit Win32Registry(HKEY root = HKEY_LOCAL_MACHINE, std::string base = {},
                           Access access = Access::Full);
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

private:
    HKEY m_root;
    std::string m_base;
    Access m_access;
};

}  // namespace tavrel::win32
