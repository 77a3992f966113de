#pragma once
// The registry on Linux: every key of the machine in one SQLite database file. Each
// opening of a key is a connection of its own and each write is committed at once, so
// several running copies share the values and none of their writes is lost. The file is
// kept in write-ahead-log mode, so reading never waits for a writer. The store and its
// companion files are never opened through a symbolic link, and only regular files are
// opened: whoever may plant a link beside the store cannot make its user write elsewhere.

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

    // nullptr when the file cannot be opened (a link, not a regular file, not a database,
    // a database of another program); such a file is left exactly as it is. A ReadOnly
    // opening, and a ReadWrite opening of a file that may only be read, reads the store
    // and refuses every write; it never creates or writes a file.
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

    const std::filesystem::path& databaseFile() const { return m_databaseFile; }
    Access access() const { return m_access; }
    // Why the last opening was refused or could only read, for people to read; empty when
    // the last opening succeeded as asked.
    const std::string& lastFailure() const override { return m_lastFailure; }

private:
    std::unique_ptr<RegistryKey> openForReadingOnly(const std::filesystem::path& file,
                                                    std::string_view path, const std::string& why);

    std::filesystem::path m_databaseFile;
    Access m_access;
    std::string m_lastFailure;
};

}  // namespace tavrel
