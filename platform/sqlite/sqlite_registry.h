#pragma once
// The registry on Linux: every key of the machine in one SQLite database file. Each
// opening of a key is a connection of its own and each write is committed at once, so
// several running copies share the values and none of their writes is lost. The file is
// kept in write-ahead-log mode, so reading never waits for a writer.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tavrel {

class SqliteRegistry final : public Registry {
public:
    enum class Access {
        ReadWrite,  // the program's own store: created when missing, written at once
        ReadOnly,   // for readers: never created, never written, no rights needed beyond reading
    };

    // The database file; for ReadWrite it and its directory are created on the first
    // opening when they can be.
    explicit SqliteRegistry(std::filesystem::path databaseFile, Access access = Access::ReadWrite);

    // nullptr when the file cannot be opened as asked (for ReadWrite: for reading and
    // writing) or is not a database; such a file is left exactly as it is. A ReadOnly
    // opening refuses every write.
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

    const std::filesystem::path& databaseFile() const { return m_databaseFile; }
    Access access() const { return m_access; }
    // Why the last refused opening was refused, for people to read; empty when the last
    // opening succeeded.
    const std::string& lastFailure() const { return m_lastFailure; }

private:
    std::filesystem::path m_databaseFile;
    Access m_access;
    std::string m_lastFailure;
};

}  // namespace tavrel
