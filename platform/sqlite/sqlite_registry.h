#pragma once
// The registry on Linux: every key of the machine in one SQLite database file. Each
// opening of a key is a connection of its own and each write is committed at once, so
// several running copies share the values and none of their writes is lost. The file is
// kept in write-ahead-log mode, so reading never waits for a writer. The store and its
// companion files are never opened through a symbolic link, and only regular files are
// opened: whoever may plant a link beside the store cannot make its user write elsewhere.
// A rollback journal of another user is never played, and SQLite removes no file but the
// store's own companions. Every change also rewrites the readers' copy (readers_copy.h),
// which users who may not open the live files read instead, so none of their locks can
// reach a writer; a damaged or foreign database, or one older than its log, is refused
// with the reason in lastFailure().

#include <chrono>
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
    // a database of another program, a damaged one, one older than its log, a companion
    // file that is a link or a pipe, a rollback journal of another user); such a file is
    // left exactly as it is. A ReadOnly
    // opening, and a ReadWrite opening of a file that may only be read, reads the store
    // and refuses every write; it never creates or writes a file.
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

    // Writes every value of the store (its log folded in) to a new database file at
    // `target` with SQLite's online backup, the store's readers and writers going on
    // meanwhile; the file is put in place whole, or not at all. False with the reason.
    bool backupTo(const std::filesystem::path& target, std::string& failure);
    // Makes the store's values exactly those of the backup at `source`, in one transaction:
    // the backup is read whole with SQLite's online backup and checked first (a Tavrel
    // store, undamaged), so a refused or broken-off restore leaves every value as it was.
    bool restoreFrom(const std::filesystem::path& source, std::string& failure);

    // How long an opening or a write waits for another connection's write to end before it
    // is refused: long enough for another running copy to finish any write it has begun
    // (each is one short statement), short enough that a store locked for long by someone
    // else (a backup tool, a long transaction) refuses a write before the window seems to
    // hang.
    static constexpr std::chrono::milliseconds kBusyTimeout{2000};
    // Another wait, for the openings made from now on (tests that must not depend on how
    // fast a loaded machine runs the other writer give a long one).
    void setBusyTimeout(std::chrono::milliseconds wait) { m_busyTimeout = wait; }

    const std::filesystem::path& databaseFile() const { return m_databaseFile; }
    Access access() const { return m_access; }
    // Why the last opening was refused or could only read, for people to read; empty when
    // the last opening succeeded as asked.
    const std::string& lastFailure() const override { return m_lastFailure; }

private:
    std::unique_ptr<RegistryKey> openForReadingOnly(const std::filesystem::path& file,
                                                    std::string_view path, const std::string& why);
    std::unique_ptr<RegistryKey> openReadersCopy(const std::filesystem::path& file,
                                                 std::string_view path, const std::string& why);

    int busyTimeoutMilliseconds() const { return static_cast<int>(m_busyTimeout.count()); }

    std::filesystem::path m_databaseFile;
    Access m_access;
    std::chrono::milliseconds m_busyTimeout = kBusyTimeout;
    std::string m_lastFailure;
};

}  // namespace tavrel
