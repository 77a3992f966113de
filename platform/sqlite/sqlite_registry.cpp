#include "platform/sqlite/sqlite_registry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

// Long enough for another running copy to finish any write it has begun (each is one
// short statement), short enough that a store locked for long by someone else (a backup
// tool, a long transaction) refuses a write before the window seems to hang.
constexpr int kBusyTimeoutMilliseconds = 2000;

constexpr const char* kTableExists =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'registry_values'";

// Any schema object at all: a database with some but without our table belongs to
// another program and is never changed.
constexpr const char* kAnySchemaObject = "SELECT 1 FROM sqlite_master LIMIT 1";

// The SQLite file system that never creates or writes a file: the readers' way in.
constexpr const char* kReadingVfsName = "tavrel-reading";

// Names and key paths compare without regard to ASCII case, as the registry's do;
// NOCASE folds exactly the ASCII letters.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS registry_values ("
    " key_path TEXT NOT NULL COLLATE NOCASE,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (key_path, name)"
    ") WITHOUT ROWID";

constexpr const char* kSelectValue =
    "SELECT type, data FROM registry_values WHERE key_path = ?1 AND name = ?2";

constexpr const char* kUpsertValue =
    "INSERT INTO registry_values (key_path, name, type, data) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (key_path, name) DO UPDATE SET type = excluded.type, data = excluded.data";

constexpr const char* kSelectNames =
    "SELECT name FROM registry_values WHERE key_path = ?1 ORDER BY name";

constexpr const char* kDeleteValue =
    "DELETE FROM registry_values WHERE key_path = ?1 AND name = ?2";

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

bool bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; the empty name is a valid value name.
    const char* data = text.empty() ? "" : text.data();
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

// Whether the table of values exists; nothing when the file cannot be read as a database.
std::optional<bool> tableExists(sqlite3* db) {
    const Statement statement = prepare(db, kTableExists);
    if (!statement) {
        return std::nullopt;
    }
    switch (sqlite3_step(statement.get())) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            return std::nullopt;
    }
}

// Whether the database holds no table, index or view at all (a new or empty file).
bool isEmptyDatabase(sqlite3* db) {
    const Statement statement = prepare(db, kAnySchemaObject);
    return statement && sqlite3_step(statement.get()) == SQLITE_DONE;
}

// SQLite's own account of what went wrong, with the operating system's where there is one.
std::string failureText(const std::filesystem::path& file, sqlite3* db) {
    std::string text = file.string() + ": ";
    text += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (systemError != 0) {
        text += " (";
        text += std::strerror(systemError);
        text += ")";
    }
    return text;
}

// --- Opening files without following links -------------------------------------------
//
// SQLite's own file system opens the database itself following symbolic links, and would
// hang on a named pipe. Its open() and fchown() are replaced once for the whole process:
// every file SQLite opens is opened without following a link in its last component and
// without waiting (a pipe opens at once), and is kept only when it is a regular file (or
// a directory read for its sync, or the random source). A file only opened for reading
// never has its owner changed.

int openWithoutFollowing(const char* path, int flags, int mode) {
    const int fd = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0) {
        return fd;
    }
    struct stat status {};
    bool acceptable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!acceptable && (flags & O_ACCMODE) == O_RDONLY) {
        acceptable = S_ISDIR(status.st_mode) || std::strcmp(path, "/dev/urandom") == 0;
    }
    if (!acceptable) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

int changeOwnerOfWritten(int fd, uid_t owner, gid_t group) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        return 0;
    }
    return ::fchown(fd, owner, group);
}

// The readers' file system: SQLite's own, except that the database, its journal and its
// log are always opened read-only and never created. A reader therefore never makes the
// log, and SQLite, seeing a log it may not write, never checkpoints into the database.
sqlite3_vfs* g_baseVfs = nullptr;

int openForReading(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                   int* outFlags) {
    constexpr int kStoreFiles = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL;
    if ((flags & kStoreFiles) != 0) {
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    return g_baseVfs->xOpen(g_baseVfs, name, file, flags, outFlags);
}

void installSafeFileCalls() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* unixVfs = sqlite3_vfs_find("unix");
        if (unixVfs == nullptr) {
            return;
        }
        unixVfs->xSetSystemCall(unixVfs, "open",
                                reinterpret_cast<sqlite3_syscall_ptr>(&openWithoutFollowing));
        unixVfs->xSetSystemCall(unixVfs, "fchown",
                                reinterpret_cast<sqlite3_syscall_ptr>(&changeOwnerOfWritten));
        g_baseVfs = unixVfs;
        static sqlite3_vfs reading = *unixVfs;
        reading.pNext = nullptr;
        reading.zName = kReadingVfsName;
        reading.xOpen = &openForReading;
        sqlite3_vfs_register(&reading, 0);
    });
}

// Why the store's file may not be opened at all, or nothing when it may (or is missing).
// O_NOFOLLOW and the check after the open are what keep a link or a pipe out; this look
// only gives the reason in words.
std::optional<std::string> refusedFile(const std::filesystem::path& file) {
    struct stat status {};
    if (lstat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    if (S_ISLNK(status.st_mode)) {
        return file.string() +
               ": the store is a symbolic link, and the store is never opened through a link";
    }
    if (!S_ISREG(status.st_mode)) {
        return file.string() + ": the store is not a regular file";
    }
    return std::nullopt;
}

// A reader finds the log and its index beside a store in write-ahead-log mode, or has to
// read the database file as it stands.
bool needsTheMissingLog(const std::filesystem::path& file, sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xFF;
    std::error_code ignored;
    return (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
           (!std::filesystem::exists(file.string() + "-wal", ignored) ||
            !std::filesystem::exists(file.string() + "-shm", ignored));
}

std::string uriOf(const std::filesystem::path& file, const char* parameters) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '-' || c == '_' ||
                           c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    uri += '?';
    uri += parameters;
    return uri;
}

// A connection that only reads: nothing is created, written or checkpointed, and the
// log's index is only read ("readonly_shm").
Connection openReading(const std::filesystem::path& file, const char* parameters) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(
        uriOf(file, parameters).c_str(), &raw,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, kReadingVfsName);
    Connection db(raw);
    if (opened != SQLITE_OK) {
        return db;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
    return db;
}

class SqliteRegistryKey final : public RegistryKey {
public:
    SqliteRegistryKey(Connection db, std::string path, bool readOnly, bool hasTable)
        : m_db(std::move(db)),
          m_path(std::move(path)),
          m_readOnly(readOnly),
          m_hasTable(hasTable) {}

    RegistryValue query(std::string_view name) override {
        RegistryValue value;
        if (!m_hasTable) {
            // A reader of a store nobody has written yet: every value is missing.
            value.status = RegistryValue::Status::Missing;
            return value;
        }
        value.status = RegistryValue::Status::Refused;
        const Statement statement = prepare(m_db.get(), kSelectValue);
        if (!statement || !bindText(statement.get(), 1, m_path) ||
            !bindText(statement.get(), 2, name)) {
            return value;
        }
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE) {
            value.status = RegistryValue::Status::Missing;
            return value;
        }
        if (rc != SQLITE_ROW) {
            return value;
        }
        value.type = static_cast<std::uint32_t>(sqlite3_column_int64(statement.get(), 0));
        const auto* bytes =
            static_cast<const std::uint8_t*>(sqlite3_column_blob(statement.get(), 1));
        const int size = sqlite3_column_bytes(statement.get(), 1);
        if (bytes != nullptr && size > 0) {
            value.data.assign(bytes, bytes + size);
        }
        value.status = RegistryValue::Status::Found;
        return value;
    }

    std::optional<std::vector<std::string>> valueNames() override {
        std::vector<std::string> names;
        if (!m_hasTable) {
            return names;
        }
        const Statement statement = prepare(m_db.get(), kSelectNames);
        if (!statement || !bindText(statement.get(), 1, m_path)) {
            return std::nullopt;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement.get(), 0);
            const int size = sqlite3_column_bytes(statement.get(), 0);
            names.emplace_back(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
        if (rc != SQLITE_DONE) {
            return std::nullopt;
        }
        return names;
    }

    // One transaction; taking the write lock at its start means no other writer can come
    // in between. A reader cannot start a change.
    bool beginChange() override {
        return !m_readOnly &&
               sqlite3_exec(m_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool commitChange() override {
        if (m_readOnly) {
            return true;
        }
        if (sqlite3_exec(m_db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
        abandonChange();
        return false;
    }
    void abandonChange() override {
        if (!m_readOnly && sqlite3_get_autocommit(m_db.get()) == 0) {
            sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

protected:
    bool writeValue(std::string_view name, std::uint32_t type,
                    const std::vector<std::uint8_t>& data) override {
        if (m_readOnly) {
            return false;
        }
        const Statement statement = prepare(m_db.get(), kUpsertValue);
        if (!statement || !bindText(statement.get(), 1, m_path) ||
            !bindText(statement.get(), 2, name) ||
            sqlite3_bind_int64(statement.get(), 3, static_cast<sqlite3_int64>(type)) != SQLITE_OK) {
            return false;
        }
        // An empty blob is bound as a zero-length blob, never as NULL.
        const int bound = data.empty() ? sqlite3_bind_zeroblob(statement.get(), 4, 0)
                                       : sqlite3_bind_blob64(statement.get(), 4, data.data(),
                                                             data.size(), SQLITE_TRANSIENT);
        if (bound != SQLITE_OK) {
            return false;
        }
        // Outside a change the statement commits on its own, synced to disk before
        // sqlite3_step returns.
        return sqlite3_step(statement.get()) == SQLITE_DONE;
    }

    bool removeValue(std::string_view name) override {
        if (m_readOnly) {
            return false;
        }
        const Statement statement = prepare(m_db.get(), kDeleteValue);
        return statement && bindText(statement.get(), 1, m_path) &&
               bindText(statement.get(), 2, name) && sqlite3_step(statement.get()) == SQLITE_DONE;
    }

private:
    Connection m_db;
    std::string m_path;
    bool m_readOnly;
    bool m_hasTable;
};

}  // namespace

SqliteRegistry::SqliteRegistry(std::filesystem::path databaseFile, Access access)
    : m_databaseFile(std::move(databaseFile)), m_access(access) {}

std::unique_ptr<RegistryKey> SqliteRegistry::openKey(std::string_view path) {
    installSafeFileCalls();
    // An absolute path always starts with "/", so SQLite never reads it as a "file:" URI.
    std::error_code ignored;
    std::filesystem::path file = std::filesystem::absolute(m_databaseFile, ignored);
    if (file.empty()) {
        file = m_databaseFile;
    }
    if (const auto refusal = refusedFile(file)) {
        m_lastFailure = *refusal;
        return nullptr;
    }
    if (m_access == Access::ReadOnly) {
        return openForReadingOnly(file, path, std::string());
    }

    std::filesystem::create_directories(file.parent_path(), ignored);
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK) {
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    // SQLite quietly falls back to reading a file it may not write: such a store is read
    // as readers read it, and every write to it is refused.
    if (sqlite3_db_readonly(db.get(), "main") != 0) {
        db.reset();
        return openForReadingOnly(file, path, file.string() + ": the file may only be read");
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
    // The log and its index stay beside the database when the last connection closes, so
    // a reader that may not create files in the directory can still read the store; the
    // last connection empties the log, so a log left beside a database restored from a
    // backup holds nothing that could be played over it.
    int persist = 1;
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_exec(db.get(), "PRAGMA journal_size_limit = 0", nullptr, nullptr, nullptr);

    // Reading the schema reads the file's header first, so a file that is not a database
    // fails here with SQLITE_NOTADB before anything is written to it.
    // Both questions are asked of one snapshot: another program creating the table between
    // them would otherwise make a store that is being set up look like a foreign database.
    const bool inSnapshot = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::optional<bool> hasTable = tableExists(db.get());
    const std::string readFailure = hasTable ? std::string() : failureText(file, db.get());
    const bool foreign = hasTable && !*hasTable && !isEmptyDatabase(db.get());
    if (inSnapshot && sqlite3_get_autocommit(db.get()) == 0) {
        sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    if (!hasTable) {
        m_lastFailure = readFailure;
        return nullptr;
    }
    if (foreign) {
        m_lastFailure = file.string() + ": the database holds no Tavrel settings";
        return nullptr;
    }
    // A store that cannot be switched to the log now (locked by another program in the
    // older journal mode) still works as it is, and is switched at a later opening.
    sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        (!*hasTable &&
         sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK)) {
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    m_lastFailure.clear();
    return std::make_unique<SqliteRegistryKey>(std::move(db), std::string(path), false, true);
}

std::unique_ptr<RegistryKey> SqliteRegistry::openForReadingOnly(const std::filesystem::path& file,
                                                                std::string_view path,
                                                                const std::string& why) {
    Connection db = openReading(file, "readonly_shm=1");
    std::optional<bool> hasTable = db ? tableExists(db.get()) : std::nullopt;
    if (!hasTable && db && needsTheMissingLog(file, db.get())) {
        // Another program (an administrator's tool, a backup) closed the store last and
        // took the log with it; this reader may not make it again. With no log, every
        // committed value is in the database file itself, so it is read as it stands.
        const std::string firstFailure = failureText(file, db.get());
        db = openReading(file, "immutable=1");
        hasTable = db ? tableExists(db.get()) : std::nullopt;
        if (!hasTable) {
            m_lastFailure = firstFailure;
            return nullptr;
        }
    }
    if (!hasTable) {
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    // A database without our table reads as a store without values.
    m_lastFailure = why;
    return std::make_unique<SqliteRegistryKey>(std::move(db), std::string(path), true, *hasTable);
}

}  // namespace tavrel
