#include "platform/sqlite/sqlite_registry.h"

#include <array>
#include <cerrno>
#include <cstdint>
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

#include "platform/posix/file_descriptor.h"
#include "platform/sqlite/readers_copy.h"

namespace tavrel {

namespace {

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

// Why the last file SQLite asked for on this thread was refused, for the message that
// follows; empty when none was.
thread_local std::string t_refusedFile;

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

// What the database holds: nothing yet, exactly the store's one table, or anything else
// (another program's database, whatever its tables are called); nothing when it cannot be
// read as a database.
enum class Contents { Empty, Store, Foreign };

std::optional<Contents> contentsOf(sqlite3* db) {
    // Triggers on the table count as the store's: they run with the writer's rights only
    // inside this database (no unsafe function, no attached file), where every writer may
    // change anything anyway.
    const Statement objects =
        prepare(db,
                "SELECT type, name FROM sqlite_master"
                " WHERE NOT (type = 'trigger' AND tbl_name = 'registry_values')");
    if (!objects) {
        return std::nullopt;
    }
    int count = 0;
    bool onlyOurTable = true;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
        ++count;
        const auto* type = sqlite3_column_text(objects.get(), 0);
        const auto* name = sqlite3_column_text(objects.get(), 1);
        onlyOurTable = onlyOurTable && type != nullptr && name != nullptr &&
                       std::strcmp(reinterpret_cast<const char*>(type), "table") == 0 &&
                       std::strcmp(reinterpret_cast<const char*>(name), "registry_values") == 0;
    }
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    if (count == 0) {
        return Contents::Empty;
    }
    if (count != 1 || !onlyOurTable) {
        return Contents::Foreign;
    }
    // The table's columns, their declared types and the key, as the store makes them.
    const Statement columns =
        prepare(db, "SELECT name, type, pk FROM pragma_table_info('registry_values')");
    if (!columns) {
        return std::nullopt;
    }
    static const std::array<std::array<const char*, 3>, 4> kColumns{{{"key_path", "TEXT", "1"},
                                                                     {"name", "TEXT", "2"},
                                                                     {"type", "INTEGER", "0"},
                                                                     {"data", "BLOB", "0"}}};
    std::size_t index = 0;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        if (index >= kColumns.size()) {
            return Contents::Foreign;
        }
        for (int column = 0; column < 3; ++column) {
            const auto* text = sqlite3_column_text(columns.get(), column);
            if (text == nullptr ||
                std::strcmp(reinterpret_cast<const char*>(text), kColumns[index][column]) != 0) {
                return Contents::Foreign;
            }
        }
        ++index;
    }
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return index == kColumns.size() ? Contents::Store : Contents::Foreign;
}

// Whether SQLite's quick check of every page finds the file sound: a truncated or
// overwritten store is refused instead of being read in part or written into.
bool isIntact(sqlite3* db) {
    const Statement statement = prepare(db, "PRAGMA quick_check(1)");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
        return false;
    }
    const auto* answer = sqlite3_column_text(statement.get(), 0);
    return answer != nullptr && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0;
}

// Why this user may only read the store. Who may change the settings, and how one becomes
// one of them, is told by the programs for the machine's store.
std::string onlyReadingText(const std::filesystem::path& file) {
    return file.string() + ": the file may only be read";
}

std::string damagedText(const std::filesystem::path& file) {
    return file.string() +
           ": the store is damaged (SQLite's check of it fails: a truncated or overwritten "
           "file); restore it from a backup with tavrel-config restore";
}

// SQLite's own account of what went wrong, with the operating system's where there is one.
// A file of the store that was refused (a link, a pipe, a journal of another user) is
// named with the reason; a damaged file is called damaged.
std::string failureText(const std::filesystem::path& file, sqlite3* db) {
    std::string text = file.string() + ": ";
    if (!t_refusedFile.empty()) {
        return text + t_refusedFile;
    }
    const int code = db != nullptr ? (sqlite3_errcode(db) & 0xFF) : SQLITE_NOMEM;
    if (code == SQLITE_CORRUPT) {
        return text + "the store is damaged (" + sqlite3_errmsg(db) +
               "); restore it from a backup with tavrel-config restore";
    }
    if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
        // The log and its index are made by the first writer; in a directory this user may
        // not make files in (the package's, for members), only root may make them again.
        std::error_code ignored;
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string companion = file.string() + suffix;
            if (::access(file.c_str(), R_OK | W_OK) == 0 &&
                !std::filesystem::exists(companion, ignored) &&
                ::access(file.parent_path().c_str(), W_OK) != 0) {
                return text + companion +
                       " is missing, and this user may not make it; an administrator makes "
                       "it again with: dpkg-reconfigure tavrel (or any change made as root)";
            }
        }
    }
    text += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (systemError != 0 && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR ||
                             code == SQLITE_PERM || code == SQLITE_READONLY)) {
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

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The database a companion file belongs to, or nothing when the name is not a companion's.
std::optional<std::string> storeOfCompanion(std::string_view path) {
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"}) {
        if (endsWith(path, suffix)) {
            return std::string(path.substr(0, path.size() - suffix.size()));
        }
    }
    return std::nullopt;
}

const char* kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    return "not a regular file";
}

int openWithoutFollowing(const char* path, int flags, int mode) {
    FileDescriptor opened(::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                 static_cast<mode_t>(mode)));
    const int fd = opened.get();
    if (fd < 0) {
        if (errno == ELOOP) {
            t_refusedFile = std::string(path) +
                            " is a symbolic link, and no file of the store "
                            "is opened through a link";
        }
        return fd;
    }
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    bool acceptable = known && S_ISREG(status.st_mode);
    if (!acceptable && known && (flags & O_ACCMODE) == O_RDONLY) {
        acceptable = S_ISDIR(status.st_mode) || std::strcmp(path, "/dev/urandom") == 0;
    }
    if (!acceptable) {
        opened.reset();
        t_refusedFile = std::string(path) + " is " +
                        (known ? kindOfFile(status.st_mode) : "not a regular file") +
                        ", and the store's files must be regular files";
        errno = ENXIO;
        return -1;
    }
    // A rollback journal names another file (its super-journal) that SQLite deletes once
    // the journal has been played back: whoever could write the journal could make this
    // program delete any file it may delete. Only a journal of this user's own or of
    // root's is ever read; any other is refused, so it is never played.
    if (endsWith(path, "-journal") && status.st_uid != 0 && status.st_uid != geteuid()) {
        opened.reset();
        t_refusedFile = std::string(path) + " is a rollback journal of user " +
                        std::to_string(status.st_uid) +
                        ", which is never played back; ask the administrator to remove it";
        errno = EACCES;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // SQLite owns it from here.
    return opened.release();
}

// SQLite removes only the companion files of a database (its rollback journal, its log and
// the log's index): a super-journal named in a journal (whatever the journal says) is never
// removed, nor any other file. The program makes no transaction over several databases,
// so it never has a super-journal of its own.
int removeOnlyCompanions(const char* path) {
    if (!storeOfCompanion(path)) {
        t_refusedFile = std::string(path) + " is not a file of the store and is never removed";
        errno = EACCES;
        return -1;
    }
    return ::unlink(path);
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
        unixVfs->xSetSystemCall(unixVfs, "unlink",
                                reinterpret_cast<sqlite3_syscall_ptr>(&removeOnlyCompanions));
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
// read the database file as it stands: the log or its index is missing, or the log is
// empty (as the package makes it, and as every change leaves it), so every committed
// value is in the database file.
bool logHoldsNothing(const std::filesystem::path& file) {
    std::error_code ignored;
    const std::filesystem::path log = file.string() + "-wal";
    return !std::filesystem::exists(log, ignored) ||
           !std::filesystem::exists(file.string() + "-shm", ignored) ||
           std::filesystem::file_size(log, ignored) == 0;
}

bool needsTheMissingLog(const std::filesystem::path& file, sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xFF;
    return (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) && logHoldsNothing(file);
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
Connection openReading(const std::filesystem::path& file, const char* parameters,
                       int busyTimeoutMilliseconds) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(
        uriOf(file, parameters).c_str(), &raw,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, kReadingVfsName);
    Connection db(raw);
    if (opened != SQLITE_OK) {
        return db;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.get(), busyTimeoutMilliseconds);
    return db;
}

// --- Generations: a database copied over a store whose log still holds changes ---------
//
// Every change the program commits also counts the database's generation up by one (the
// header's user version), so page 1, where it is kept, is in the log with every change. A
// log can only hold changes made on top of the database it belongs to: its first copy of
// page 1 is one generation past what the database file held then, and the file only moves
// forward from there as the log is folded in. A database file whose generation lies
// outside that range was put there from elsewhere (a backup copied over the database
// alone), and SQLite would merge the log into it.

bool advanceGeneration(sqlite3* db) {
    const Statement read = prepare(db, "PRAGMA user_version");
    if (!read || sqlite3_step(read.get()) != SQLITE_ROW) {
        return false;
    }
    const std::int64_t next = (sqlite3_column_int64(read.get(), 0) + 1) & 0x7FFFFFFF;
    const std::string set = "PRAGMA user_version = " + std::to_string(next);
    return sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::uint32_t bigEndianAt(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

bool readAt(int fd, unsigned char* into, std::size_t size, off_t offset) {
    return ::pread(fd, into, size, offset) == static_cast<ssize_t>(size);
}

// The reason to refuse a store whose database file is older than its log, or nothing. No
// lock is taken: the log is read before the database file, and the database file only
// moves forward, so a writer at work meanwhile can never make a store that belongs to its
// log look older than it (a page of the log read while it is being rewritten holds an
// older generation, never a newer one).
std::optional<std::string> logOutrunsTheDatabase(const std::filesystem::path& file) {
    const std::string log = file.string() + "-wal";
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const FileDescriptor wal(::open(log.c_str(), O_RDONLY | kFlags));
    struct stat status {};
    if (!wal.isOpen() || ::fstat(wal.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 32) {
        return std::nullopt;
    }
    unsigned char header[32];
    if (!readAt(wal.get(), header, sizeof header, 0)) {
        return std::nullopt;
    }
    const std::uint32_t magic = bigEndianAt(header);
    const std::uint32_t pageSize = bigEndianAt(header + 8);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0) {
        return std::nullopt;
    }
    // The log's frames of this round (their salts are the header's), up to its last commit.
    std::optional<std::uint32_t> first;
    std::uint32_t last = 0;
    std::optional<std::uint32_t> pending;
    std::uint32_t pendingLast = 0;
    const off_t frameSize = 24 + static_cast<off_t>(pageSize);
    for (off_t at = 32; at + frameSize <= status.st_size; at += frameSize) {
        unsigned char frame[24];
        if (!readAt(wal.get(), frame, sizeof frame, at) ||
            std::memcmp(frame + 8, header + 16, 8) != 0) {
            break;
        }
        if (bigEndianAt(frame) == 1) {
            unsigned char generation[4];
            if (!readAt(wal.get(), generation, sizeof generation, at + 24 + 60)) {
                break;
            }
            const std::uint32_t value = bigEndianAt(generation);
            if (!pending && !first) {
                pending = value;
            }
            pendingLast = value;
        }
        if (bigEndianAt(frame + 4) != 0) {
            // A commit: what came before it counts.
            if (pending) {
                first = first ? first : pending;
                last = pendingLast;
            }
            pending.reset();
        }
    }
    if (!first) {
        return std::nullopt;
    }
    const FileDescriptor database(::open(file.c_str(), O_RDONLY | kFlags));
    unsigned char page[100];
    if (!database.isOpen() || !readAt(database.get(), page, sizeof page, 0) ||
        std::memcmp(page, "SQLite format 3", 16) != 0) {
        return std::nullopt;
    }
    const std::uint32_t generation = bigEndianAt(page + 60);
    if (generation + 1 >= *first) {
        return std::nullopt;
    }
    return file.string() + ": the database is older than the changes its log " + log +
           " holds (generation " + std::to_string(generation) + ", the log's from " +
           std::to_string(*first) + " to " + std::to_string(last) +
           "): a copy of the database was put over a store whose log still held changes, "
           "and merging them would undo it. Nothing was read or changed; restore a backup "
           "with tavrel-config restore, or remove the log as root to keep the copied "
           "database as it is";
}

class SqliteRegistryKey final : public RegistryKey {
public:
    SqliteRegistryKey(
        Connection db, std::string path, bool readOnly, bool hasTable,
        std::filesystem::path file = {},
        int busyTimeoutMilliseconds = static_cast<int>(SqliteRegistry::kBusyTimeout.count()))
        : m_db(std::move(db)),
          m_path(std::move(path)),
          m_readOnly(readOnly),
          m_hasTable(hasTable),
          m_file(std::move(file)),
          m_busyTimeoutMilliseconds(busyTimeoutMilliseconds) {}

    sqlite3* database() const { return m_db.get(); }
    bool readOnly() const { return m_readOnly; }
    const std::filesystem::path& file() const { return m_file; }
    // Runs a whole change under the write lock, as every change of a value runs.
    bool commitOwnChange() {
        if (!advanceGeneration(m_db.get())) {
            abandonChange();
            return false;
        }
        writeReadersCopy(m_db.get(), m_file);
        if (sqlite3_exec(m_db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            abandonChange();
            return false;
        }
        foldTheLog();
        return true;
    }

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
        if (!advanceGeneration(m_db.get())) {
            abandonChange();
            return false;
        }
        writeReadersCopy(m_db.get(), m_file);
        if (sqlite3_exec(m_db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            foldTheLog();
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
        return runChange(statement.get());
    }

    bool removeValue(std::string_view name) override {
        if (m_readOnly) {
            return false;
        }
        const Statement statement = prepare(m_db.get(), kDeleteValue);
        return statement && bindText(statement.get(), 1, m_path) &&
               bindText(statement.get(), 2, name) && runChange(statement.get());
    }

private:
    // Runs one changing statement. Outside a change it is a transaction of its own, which
    // also rewrites the readers' copy under the same write lock and is synced to disk
    // before this returns; inside one, the change's commit does both.
    bool runChange(sqlite3_stmt* statement) {
        if (sqlite3_get_autocommit(m_db.get()) == 0) {
            return sqlite3_step(statement) == SQLITE_DONE;
        }
        if (sqlite3_exec(m_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        if (sqlite3_step(statement) != SQLITE_DONE) {
            abandonChange();
            return false;
        }
        return commitOwnChange();
    }

    // Moves what the log holds into the database and empties the log, when no reader is
    // using it; never waits for one (a checkpoint that empties the log holds off other
    // writers while it waits), so a reader's snapshot keeps its part of the log until a
    // later change or the last connection folds it in. Between changes the log is thus
    // mostly empty; one that is not at the next opening is judged by the generations
    // (see logOutrunsTheDatabase).
    void foldTheLog() {
        sqlite3_busy_timeout(m_db.get(), 0);
        sqlite3_wal_checkpoint_v2(m_db.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_busy_timeout(m_db.get(), m_busyTimeoutMilliseconds);
    }

    Connection m_db;
    std::string m_path;
    bool m_readOnly;
    bool m_hasTable;
    std::filesystem::path m_file;
    int m_busyTimeoutMilliseconds;
};

}  // namespace

SqliteRegistry::SqliteRegistry(std::filesystem::path databaseFile, Access access)
    : m_databaseFile(std::move(databaseFile)), m_access(access) {}

std::unique_ptr<RegistryKey> SqliteRegistry::openKey(std::string_view path) {
    installSafeFileCalls();
    t_refusedFile.clear();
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
    if (const auto mismatch = logOutrunsTheDatabase(file)) {
        m_lastFailure = *mismatch;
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
        if (t_refusedFile.empty() && db && sqlite3_system_errno(db.get()) == EACCES &&
            ::access(file.c_str(), F_OK) == 0) {
            // The store of a group this user is not in: its settings are read from the
            // readers' copy, and every write is refused with the reason.
            db.reset();
            return openForReadingOnly(file, path, onlyReadingText(file));
        }
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    // SQLite quietly falls back to reading a file it may not write: such a store is read
    // as readers read it, and every write to it is refused.
    if (sqlite3_db_readonly(db.get(), "main") != 0) {
        db.reset();
        return openForReadingOnly(file, path, onlyReadingText(file));
    }
    sqlite3_busy_timeout(db.get(), busyTimeoutMilliseconds());
    // Nothing this program has not made is trusted to do anything but hold values.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The log and its index stay beside the database when the last connection closes, so
    // a reader that may not create files in the directory can still read the store; the
    // last connection empties the log, so a log left beside a database restored from a
    // backup holds nothing that could be played over it.
    int persist = 1;
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_exec(db.get(), "PRAGMA journal_size_limit = 0", nullptr, nullptr, nullptr);

    // Reading the schema reads the file's header first, so a file that is not a database
    // fails here with SQLITE_NOTADB before anything is written to it.
    // Every question is asked of one snapshot: another program creating the table between
    // them would otherwise make a store that is being set up look like a foreign database.
    const bool inSnapshot = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::optional<Contents> contents = contentsOf(db.get());
    const std::string readFailure = contents ? std::string() : failureText(file, db.get());
    const bool intact = contents && *contents == Contents::Store && isIntact(db.get());
    if (inSnapshot && sqlite3_get_autocommit(db.get()) == 0) {
        sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    if (!contents) {
        m_lastFailure = readFailure;
        return nullptr;
    }
    if (*contents == Contents::Foreign) {
        m_lastFailure = file.string() +
                        ": the database holds no Tavrel settings (it is another program's, and "
                        "is never changed)";
        return nullptr;
    }
    if (*contents == Contents::Store && !intact) {
        m_lastFailure = damagedText(file);
        return nullptr;
    }
    if (sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    if (*contents == Contents::Empty) {
        // The table is made without a rollback journal: the store's directory need not
        // let this user make files (the package's does not let members), and a new store
        // has nothing a broken-off first write could lose.
        // (The defensive setting forbids that mode, so it is off for this one statement.)
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        sqlite3_exec(db.get(), "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        const bool created =
            sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        if (!created) {
            m_lastFailure = failureText(file, db.get());
            return nullptr;
        }
    }
    // A store that cannot be switched to the log now (locked by another program in the
    // older journal mode) still works as it is, and is switched at a later opening.
    if (sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) !=
            SQLITE_OK &&
        *contents == Contents::Empty) {
        sqlite3_exec(db.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    m_lastFailure.clear();
    return std::make_unique<SqliteRegistryKey>(std::move(db), std::string(path), false, true, file,
                                               busyTimeoutMilliseconds());
}

std::unique_ptr<RegistryKey> SqliteRegistry::openForReadingOnly(const std::filesystem::path& file,
                                                                std::string_view path,
                                                                const std::string& why) {
    // The live files of a shared store are the group's alone: whoever is not in it reads
    // the readers' copy, which takes no lock, so nothing they do can delay a writer.
    // The probe is closed at once: a close of any descriptor of the database file would
    // drop the locks SQLite takes on it.
    const bool refused = [&] {
        const FileDescriptor probe(
            ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        return !probe.isOpen() && errno == EACCES;
    }();
    if (refused) {
        return openReadersCopy(file, path, why.empty() ? onlyReadingText(file) : why);
    }
    Connection db = openReading(file, "readonly_shm=1", busyTimeoutMilliseconds());
    std::optional<Contents> contents = db ? contentsOf(db.get()) : std::nullopt;
    if (!contents && db && t_refusedFile.empty() && needsTheMissingLog(file, db.get())) {
        // Another program (an administrator's tool, a backup) closed the store last and
        // took the log with it; this reader may not make it again. With no log, every
        // committed value is in the database file itself, so it is read as it stands.
        const std::string firstFailure = failureText(file, db.get());
        db = openReading(file, "immutable=1", busyTimeoutMilliseconds());
        contents = db ? contentsOf(db.get()) : std::nullopt;
        if (!contents) {
            m_lastFailure = firstFailure;
            return nullptr;
        }
    }
    if (!contents) {
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    if (*contents == Contents::Store && !isIntact(db.get())) {
        m_lastFailure = damagedText(file);
        return nullptr;
    }
    // A database without our table reads as a store without values.
    m_lastFailure = why;
    return std::make_unique<SqliteRegistryKey>(std::move(db), std::string(path), true,
                                               *contents == Contents::Store);
}

std::unique_ptr<RegistryKey> SqliteRegistry::openReadersCopy(const std::filesystem::path& file,
                                                             std::string_view path,
                                                             const std::string& why) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);
    std::string failure;
    if (!db || !loadReadersCopy(file, db.get(), failure)) {
        m_lastFailure = why + "; " + (db ? failure : std::string("out of memory"));
        return nullptr;
    }
    m_lastFailure = why;
    return std::make_unique<SqliteRegistryKey>(std::move(db), std::string(path), true, true);
}

namespace {

// Copies the whole of one open database into another with SQLite's online backup, in one
// transaction of the destination; the source's log is read along with it.
bool copyDatabase(sqlite3* from, sqlite3* into, std::string& failure) {
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (backup == nullptr) {
        failure = sqlite3_errmsg(into);
        return false;
    }
    int rc = SQLITE_OK;
    // A writer in between makes the copy start again; a store of settings is small.
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        failure = sqlite3_errstr(rc);
        return false;
    }
    return true;
}

}  // namespace

bool SqliteRegistry::backupTo(const std::filesystem::path& target, std::string& failure) {
    const std::unique_ptr<RegistryKey> opened = openKey("");
    if (!opened) {
        failure = m_lastFailure;
        return false;
    }
    auto* key = static_cast<SqliteRegistryKey*>(opened.get());
    // A new file of its own beside the target, put in place when it is whole.
    std::string temporary = target.string() + ".XXXXXX";
    if (!FileDescriptor(::mkstemp(temporary.data())).isOpen()) {
        failure = target.string() + ": " + std::strerror(errno);
        return false;
    }
    sqlite3* raw = nullptr;
    sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Connection copy(raw);
    std::string why;
    // A backup is one file: kept out of the log's mode, so it needs no companion file.
    const bool written = copy && copyDatabase(key->database(), copy.get(), why) &&
                         sqlite3_exec(copy.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
                         isIntact(copy.get());
    if (!written && why.empty()) {
        why = copy ? sqlite3_errmsg(copy.get()) : "out of memory";
    }
    copy.reset();
    const bool durable = [&] {
        const FileDescriptor synced(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        return synced.isOpen() && ::fsync(synced.get()) == 0;
    }();
    if (!written || !durable || ::rename(temporary.c_str(), target.c_str()) != 0) {
        if (why.empty()) {
            why = std::strerror(errno);
        }
        ::unlink(temporary.c_str());
        failure = target.string() + ": " + why;
        return false;
    }
    return true;
}

bool SqliteRegistry::restoreFrom(const std::filesystem::path& source, std::string& failure) {
    installSafeFileCalls();
    t_refusedFile.clear();
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(source, ignored);
    if (const auto refusal = refusedFile(file)) {
        failure = *refusal;
        return false;
    }
    if (::access(file.c_str(), F_OK) != 0) {
        failure = file.string() + ": " + std::strerror(errno);
        return false;
    }
    // The backup, read whole into memory with its own log if it has one; never written.
    Connection backup = openReading(file, logHoldsNothing(file) ? "immutable=1" : "readonly_shm=1",
                                    busyTimeoutMilliseconds());
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection memory(raw);
    if (backup && sqlite3_errcode(backup.get()) != SQLITE_OK) {
        failure = failureText(file, backup.get());
        return false;
    }
    std::string why;
    if (!backup || !memory || !copyDatabase(backup.get(), memory.get(), why)) {
        failure =
            file.string() + ": " +
            (!t_refusedFile.empty() ? t_refusedFile
             : why.empty() ? std::string(backup ? sqlite3_errmsg(backup.get()) : "out of memory")
                           : why);
        return false;
    }
    backup.reset();
    const std::optional<Contents> contents = contentsOf(memory.get());
    if (!contents || *contents != Contents::Store) {
        failure = file.string() + ": " +
                  (contents ? "the file holds no Tavrel settings" : sqlite3_errmsg(memory.get())) +
                  "; nothing was restored";
        return false;
    }
    if (!isIntact(memory.get())) {
        failure = damagedText(file) + "; nothing was restored";
        return false;
    }

    const std::unique_ptr<RegistryKey> opened = openKey("");
    auto* key = static_cast<SqliteRegistryKey*>(opened.get());
    if (!key || key->readOnly()) {
        failure = m_lastFailure.empty() ? m_databaseFile.string() + ": the store may only be read"
                                        : m_lastFailure;
        return false;
    }
    sqlite3* live = key->database();
    if (sqlite3_exec(live, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure = failureText(m_databaseFile, live);
        return false;
    }
    const Statement rows =
        prepare(memory.get(), "SELECT key_path, name, type, data FROM registry_values");
    const Statement insert = prepare(live, "INSERT INTO registry_values VALUES (?1, ?2, ?3, ?4)");
    bool copied =
        rows && insert &&
        sqlite3_exec(live, "DELETE FROM registry_values", nullptr, nullptr, nullptr) == SQLITE_OK;
    int rc = SQLITE_ROW;
    while (copied && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_reset(insert.get());
        for (int column = 0; column < 4; ++column) {
            copied =
                copied && sqlite3_bind_value(insert.get(), column + 1,
                                             sqlite3_column_value(rows.get(), column)) == SQLITE_OK;
        }
        copied = copied && sqlite3_step(insert.get()) == SQLITE_DONE;
    }
    copied = copied && rc == SQLITE_DONE;
    if (!copied) {
        failure = failureText(m_databaseFile, live) + "; nothing was restored";
        key->abandonChange();
        return false;
    }
    if (!key->commitOwnChange()) {
        failure = failureText(m_databaseFile, live) + "; nothing was restored";
        return false;
    }
    return true;
}

}  // namespace tavrel
