#pragma once
// The registry on Linux: every key of the machine in one SQLite database file. Each
// opening of a key is a connection of its own and each write is committed at once, so
// several running copies share the values and none of their writes is lost.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/registry.h"

namespace tavrel {

class SqliteRegistry final : public Registry {
public:
    // The database file; it and its directory are created on the first opening when they
    // can be.
    explicit SqliteRegistry(std::filesystem::path databaseFile);

    // nullptr when the file cannot be opened for reading and writing or is not a
    // database; such a file is left exactly as it is.
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

    const std::filesystem::path& databaseFile() const { return m_databaseFile; }

private:
    std::filesystem::path m_databaseFile;
};

}  // namespace tavrel
