#pragma once
// The machine's store of settings values for readers, on every platform: never created,
// never written, needing no right but to read it. The store is named by text: the
// database file on Linux; on Windows the registry root that holds the program's key
// ("HKEY_LOCAL_MACHINE", or a key standing in for it).

#include <memory>
#include <string>
#include <string_view>

#include "platform/registry.h"

#ifdef _WIN32
#include "platform/win32/win32_registry.h"
#else
#include "platform/sqlite/sqlite_registry.h"
#endif

namespace tavrel {

class ReadOnlyStore final : public Registry {
public:
    explicit ReadOnlyStore(const std::string& store)
#ifdef _WIN32
        : m_store(store, win32::Win32Registry::Access::ReadOnly){}
#else
        : m_store(store, SqliteRegistry::Access::ReadOnly) {
    }
#endif

          std::unique_ptr<RegistryKey> openKey(std::string_view path) override {
        return m_store.openKey(path);
    }
    // Why the last refused opening was refused, for people to read.
    const std::string& lastFailure() const override {
        return m_store.lastFailure();
    }

private:
#ifdef _WIN32
    win32::Win32Registry m_store;
#else
    SqliteRegistry m_store;
#endif
};

}  // namespace tavrel
