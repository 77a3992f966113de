#include "platform/sqlite/sqlite_registry.h"

#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <system_error>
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

// A reader of a store in write-ahead-log mode must find the log beside it or create it.
bool needsTheMissingLog(const std::filesystem::path& file, sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xFF;
    std::error_code ignored;
    return (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
           !std::filesystem::exists(file.string() + "-wal", ignored);
}

// The file opened read-only as a file nobody changes: no log, no locks, nothing created.
Connection openUnchanging(const std::filesystem::path& file) {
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
    uri += "?immutable=1";
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK) {
        return nullptr;
    }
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

    bool set(std::string_view name, std::uint32_t type,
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
        // Outside a transaction the statement commits on its own, synced to disk before
        // sqlite3_step returns.
        return sqlite3_step(statement.get()) == SQLITE_DONE;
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

    bool remove(std::string_view name) override {
        if (m_readOnly) {
            return false;
        }
        const Statement statement = prepare(m_db.get(), kDeleteValue);
        return statement && bindText(statement.get(), 1, m_path) &&
               bindText(statement.get(), 2, name) && sqlite3_step(statement.get()) == SQLITE_DONE;
    }

    bool applyAll(const std::vector<RegistryChange>& changes) override {
        if (m_readOnly) {
            return false;
        }
        // Taking the write lock at the start means no other writer can come in between.
        if (sqlite3_exec(m_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        for (const RegistryChange& change : changes) {
            const bool done =
                change.remove ? remove(change.name) : set(change.name, change.type, change.data);
            if (!done) {
                sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
        }
        if (sqlite3_exec(m_db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        return true;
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
    // An absolute path always starts with "/", so SQLite never reads it as a "file:" URI.
    std::error_code ignored;
    std::filesystem::path file = std::filesystem::absolute(m_databaseFile, ignored);
    if (file.empty()) {
        file = m_databaseFile;
    }
    const bool readOnly = m_access == Access::ReadOnly;
    if (!readOnly) {
        std::filesystem::create_directories(file.parent_path(), ignored);
    }

    sqlite3* raw = nullptr;
    const int flags =
        readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const int opened = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK) {
        m_lastFailure = failureText(file, db.get());
        return nullptr;
    }
    // SQLite quietly falls back to reading a file it may not write; that is no opening
    // for full access.
    if (!readOnly && sqlite3_db_readonly(db.get(), "main") != 0) {
        m_lastFailure = file.string() + ": the file may only be read";
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
    // The log and its index stay beside the database when the last connection closes,
    // so a reader that may not create files in the directory can still read the store.
    int persist = 1;
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);

    // Reading the schema reads the file's header first, so a file that is not a database
    // fails here with SQLITE_NOTADB before anything is written to it.
    std::optional<bool> hasTable = tableExists(db.get());
    if (!hasTable && readOnly && needsTheMissingLog(file, db.get())) {
        // Another program (an administrator's tool, a backup) closed the store last and
        // took the log with it; this reader may not make it again. With no log, every
        // committed value is in the database file itself, so it is read as it stands.
        const std::string firstFailure = failureText(file, db.get());
        db = openUnchanging(file);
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
    if (!readOnly) {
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
    }
    m_lastFailure.clear();
    return std::make_unique<SqliteRegistryKey>(std::move(db), std::string(path), readOnly,
                                               readOnly ? *hasTable : true);
}

}  // namespace tavrel
