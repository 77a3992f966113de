/*
 * Turns the table registry_values into one flat file with a checksum, and such a file back into a
 * table in memory. The writer builds the whole contents first, then overwrites the file from its
 * start and cuts it to length last. The loader reads the file into a buffer, accepts it only when
 * header and records agree, and then inserts the records one by one. Both sides must keep the same
 * field order and widths, because the file describes neither.
 */
#include "platform/sqlite/readers_copy.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/posix/file_descriptor.h"

namespace tavrel {

namespace {

// "TAVRELRC", then the length of the records and their FNV-1a checksum (both 64-bit,
// little-endian), then the records: key path, name, type and data, each length-prefixed.
constexpr std::string_view kMagic = "TAVRELRC";
// The magic is at offset 0, the length at 8, the checksum at 16 and the records from 24 on;
// loadReadersCopy uses these offsets as plain numbers.
constexpr std::size_t kHeaderSize = 8 + 8 + 8;
// Far beyond any store of settings; a larger copy is not read.
constexpr std::uint64_t kLargestCopy = 64ULL << 20;

std::uint64_t checksumOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ULL;
    }
    return hash;
}

// Writes the lowest byte first whatever the machine's own order: 0x0102 in four bytes becomes 02
// 01 00 00. Bits above the given width are dropped.
void appendNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// SQLite gives a null pointer for an empty blob; with size 0 nothing is inserted after the four
// length bytes.
void appendField(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    appendNumber(out, size, 4);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

std::uint64_t numberAt(const std::uint8_t* data, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Widened before the shift, since a byte promoted to int could not be shifted by 32 or
        // more.
        value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    }
    return value;
}

// Opens the copy for writing; makes it only where nobody else could own the name.
FileDescriptor openCopyForWriting(const std::filesystem::path& copy,
                                  const std::filesystem::path& database) {
    // O_NONBLOCK keeps a named pipe without a reader from blocking the open. O_TRUNC is left out
    // on purpose: the old contents must stay until they are overwritten.
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor fd(::open(copy.c_str(), kFlags));
    // Only a missing copy is made anew; after any other error the closed descriptor goes back to
    // the caller, who then writes nothing.
    if (fd.isOpen() || errno != ENOENT) {
        return fd;
    }
    struct stat directory {};
    struct stat store {};
    if (::stat(database.parent_path().c_str(), &directory) != 0 ||
        ::stat(database.c_str(), &store) != 0) {
        return {};
    }
    const uid_t me = ::geteuid();
    if (me != 0 && directory.st_uid != me) {
        return {};
    }
    // O_EXCL makes this fail when the name has appeared since the first open. The umask may narrow
    // 0644, but root's fchmod below sets the final bits: a database of mode 0660 gives 0664, one
    // of 0640 gives 0644.
    fd.reset(::open(copy.c_str(), kFlags | O_CREAT | O_EXCL, 0644));
    if (fd.isOpen() && me == 0) {
        // Root's copy in a shared store is the database's owner's and group's, and
        // writable by whoever may write the database.
        if (::fchown(fd.get(), store.st_uid, store.st_gid) != 0) {
            // Left as root's own, the copy could not be rewritten by the store's other writers, so
            // it is removed again.
            fd.reset();
            ::unlink(copy.c_str());
            return {};
        }
        ::fchmod(fd.get(), 0644 | (store.st_mode & 0020));
    }
    return fd;
}

}  // namespace

std::filesystem::path readersCopyOf(const std::filesystem::path& databaseFile) {
    return databaseFile.string() + ".readers";
}

// Runs on the writer's own connection before its COMMIT, so the SELECT already sees the new
// values. It reports no failure: the change is committed whether or not the copy could be written.
void writeReadersCopy(sqlite3* db, const std::filesystem::path& databaseFile) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key_path, name, type, data FROM registry_values", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
    std::vector<std::uint8_t> records;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        appendField(records, sqlite3_column_text(raw, 0),
                    static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        appendField(records, sqlite3_column_text(raw, 1),
                    static_cast<std::size_t>(sqlite3_column_bytes(raw, 1)));
        // The type has a fixed width and no length before it. A row with key "k", name "n" and
        // four bytes of data thus takes 5 + 5 + 4 + 8 = 22 bytes.
        appendNumber(records, static_cast<std::uint64_t>(sqlite3_column_int64(raw, 2)), 4);
        appendField(records, sqlite3_column_blob(raw, 3),
                    static_cast<std::size_t>(sqlite3_column_bytes(raw, 3)));
    }
    // Rows cut short by an error would still get a matching checksum, and readers would miss
    // values without noticing, so the old copy stays.
    if (rc != SQLITE_DONE) {
        return;
    }
    std::vector<std::uint8_t> contents(kMagic.begin(), kMagic.end());
    appendNumber(contents, records.size(), 8);
    appendNumber(contents, checksumOf(records.data(), records.size()), 8);
    contents.insert(contents.end(), records.begin(), records.end());

    const std::filesystem::path copy = readersCopyOf(databaseFile);
    const FileDescriptor file = openCopyForWriting(copy, databaseFile);
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    std::size_t written = 0;
    // pwrite may take only part of the bytes, so the loop goes on from where it stopped.
    while (written < contents.size()) {
        const ssize_t n = ::pwrite(file.get(), contents.data() + written, contents.size() - written,
                                   static_cast<off_t>(written));
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    // Cut last, because a file emptied first would pass for a store without values. Until the cut,
    // an old tail gives the copy away: 46 new bytes in a file of 100 announce 22 bytes of records
    // where 76 follow.
    if (::ftruncate(file.get(), static_cast<off_t>(contents.size())) == 0) {
        ::fdatasync(file.get());
    }
}

bool loadReadersCopy(const std::filesystem::path& databaseFile, sqlite3* memory,
                     std::string& failure) {
    const std::filesystem::path copy = readersCopyOf(databaseFile);
    std::vector<std::uint8_t> contents;
    // A writer rewrites the copy in place: a read that meets it half written fails its
    // checksum and is made again; a copy that stays damaged is refused.
    bool intact = false;
    // At most 20 reads with 19 pauses of 25 ms, so a damaged copy is refused after about half a
    // second. A copy that is missing or not a regular file is refused at once.
    for (int attempt = 0; attempt < 20 && !intact; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        const FileDescriptor file(
            ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        if (!file.isOpen()) {
            failure = copy.string() + ": " + std::strerror(errno);
            return false;
        }
        // The size is checked before the buffer is made, so it bounds the memory used.
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            static_cast<std::uint64_t>(status.st_size) > kLargestCopy + kHeaderSize) {
            failure = copy.string() + ": the readers' copy of the store is not a regular file";
            return false;
        }
        contents.assign(static_cast<std::size_t>(status.st_size), 0);
        std::size_t got = 0;
        while (got < contents.size()) {
            const ssize_t n = ::pread(file.get(), contents.data() + got, contents.size() - got,
                                      static_cast<off_t>(got));
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // The file may have shrunk since fstat; only bytes really read may count against the
        // length in the header.
        contents.resize(got);
        // The empty copy the package makes stands for a store without values.
        intact = contents.empty() ||
                 (contents.size() >= kHeaderSize &&
                  std::memcmp(contents.data(), kMagic.data(), kMagic.size()) == 0 &&
                  numberAt(contents.data() + 8, 8) == contents.size() - kHeaderSize &&
                  numberAt(contents.data() + 16, 8) ==
                      checksumOf(contents.data() + kHeaderSize, contents.size() - kHeaderSize));
    }
    if (!intact) {
        failure = copy.string() +
                  ": the readers' copy of the store is damaged; it is written again by the "
                  "next change of a setting";
        return false;
    }
    // The columns, their order and NOCASE match the database's own table, so SqliteRegistryKey can
    // run its queries here unchanged. A table that already exists makes this fail.
    if (sqlite3_exec(memory,
                     "CREATE TABLE registry_values ("
                     " key_path TEXT NOT NULL COLLATE NOCASE,"
                     " name TEXT NOT NULL COLLATE NOCASE,"
                     " type INTEGER NOT NULL,"
                     " data BLOB NOT NULL,"
                     " PRIMARY KEY (key_path, name)"
                     ") WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure = copy.string() + ": " + sqlite3_errmsg(memory);
        return false;
    }
    sqlite3_stmt* raw = nullptr;
    // Should a key path and name occur twice, also in different case, the later record wins.
    if (sqlite3_prepare_v2(memory, "INSERT OR REPLACE INTO registry_values VALUES (?1, ?2, ?3, ?4)",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        failure = copy.string() + ": " + sqlite3_errmsg(memory);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(raw, &sqlite3_finalize);
    // Returns only now that the table exists, so that queries find no value instead of failing. An
    // empty buffer also has no header to step over.
    if (contents.empty()) {
        return true;
    }
    const std::uint8_t* at = contents.data() + kHeaderSize;
    const std::uint8_t* const end = contents.data() + contents.size();
    // Each field: its length and then its bytes, all within the records.
    const auto field = [&](const std::uint8_t*& data, std::size_t& size) {
        if (end - at < 4) {
            return false;
        }
        size = static_cast<std::size_t>(numberAt(at, 4));
        at += 4;
        // Compared with the bytes that remain, not by adding to the pointer: a length of
        // 4294967295 with 10 bytes left is refused without forming an address outside the buffer.
        if (static_cast<std::size_t>(end - at) < size) {
            return false;
        }
        data = at;
        at += size;
        return true;
    };
    // A copy of exactly 24 bytes has no records and skips the loop.
    while (at < end) {
        const std::uint8_t* keyPath = nullptr;
        const std::uint8_t* name = nullptr;
        const std::uint8_t* data = nullptr;
        std::size_t keyPathSize = 0;
        std::size_t nameSize = 0;
        std::size_t dataSize = 0;
        if (!field(keyPath, keyPathSize) || !field(name, nameSize) || end - at < 4) {
            failure = copy.string() + ": the readers' copy of the store is damaged";
            return false;
        }
        const auto type = static_cast<sqlite3_int64>(numberAt(at, 4));
        at += 4;
        if (!field(data, dataSize)) {
            failure = copy.string() + ": the readers' copy of the store is damaged";
            return false;
        }
        static const char kNothing[] = "";
        // A statement that has been stepped must be reset before it takes new values; all four are
        // bound anew each time.
        sqlite3_reset(raw);
        // SQLITE_STATIC makes no copies: the fields point into contents, which stays unchanged and
        // is destroyed after the statement.
        if (sqlite3_bind_text64(
                raw, 1, keyPathSize != 0 ? reinterpret_cast<const char*>(keyPath) : kNothing,
                keyPathSize, SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
            sqlite3_bind_text64(raw, 2,
                                nameSize != 0 ? reinterpret_cast<const char*>(name) : kNothing,
                                nameSize, SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
            sqlite3_bind_int64(raw, 3, type) != SQLITE_OK ||
            (dataSize == 0
                 ? sqlite3_bind_zeroblob(raw, 4, 0)
                 : sqlite3_bind_blob64(raw, 4, data, dataSize, SQLITE_STATIC)) != SQLITE_OK ||
            sqlite3_step(raw) != SQLITE_DONE) {
            // Rows already inserted stay in the table; after a failure the caller must drop the
            // connection, as openReadersCopy does.
            failure = copy.string() + ": " + sqlite3_errmsg(memory);
            return false;
        }
    }
    return true;
}

}  // namespace tavrel
