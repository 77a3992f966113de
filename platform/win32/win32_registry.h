#pragma once
// The registry seam on Windows: one key opened with RegCreateKeyExW to read and set its
// values, or, for readers, opened with RegOpenKeyExW to read them only.

#include <string>
#include <string_view>
#include <windows.h>

#include "platform/registry.h"

namespace tavrel::win32 {

class Win32Registry final : public Registry {
public:
    enum class Access {
        Full,      // opened to read and set values, created when missing
        ReadOnly,  // opened for reading only, never created; every write is refused; needs
                   // no right but to read the key
    };

    // Keys are opened below root, inside base when it is not empty. The program uses
    // HKEY_LOCAL_MACHINE alone; tests give a key of their own. Always the 64-bit view of
    // the registry, where the program keeps its key.
    explicit Win32Registry(HKEY root = HKEY_LOCAL_MACHINE, std::string base = {},
                           Access access = Access::Full);
    // A store named as people write registry keys: a root ("HKEY_LOCAL_MACHINE", "HKLM",
    // "HKEY_CURRENT_USER", "HKCU"), optionally followed by a backslash and a key below it
    // that stands in for the root. Any other name gives a store whose every opening is
    // refused, with lastFailure() saying why.
    Win32Registry(const std::string& store, Access access);

    // nullptr when the key cannot be opened (for a reader: also when it does not exist).
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

    // Why the last refused opening was refused, for people to read; empty after an
    // opening that succeeded.
    const std::string& lastFailure() const override { return m_lastFailure; }

private:
    HKEY m_root;
    std::string m_base;
    Access m_access;
    std::string m_rootName;
    std::string m_lastFailure;
};

}  // namespace tavrel::win32
