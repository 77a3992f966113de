#pragma once
// The registry seam on Windows: one key opened with RegCreateKeyExW for full access.

#include <string>
#include <string_view>
#include <windows.h>

#include "platform/registry.h"

namespace tavrel::win32 {

class Win32Registry final : public Registry {
public:
    // Keys are opened below root, inside base when it is not empty. The program uses
    // HKEY_LOCAL_MACHINE alone; tests give a key of their own.
    explicit Win32Registry(HKEY root = HKEY_LOCAL_MACHINE, std::string base = {});
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

private:
    HKEY m_root;
    std::string m_base;
};

}  // namespace tavrel::win32
