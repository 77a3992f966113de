#include "platform/sqlite/sqlite_registry.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/little_endian.h"
#include "settings/settings_store.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::registryErrorOf;

using RegistryType::kBinary;
using RegistryType::kNumber;
using RegistryType::kString;
constexpr const char* kKey = "Software\\Orvantis\\Tavrel";
// A wait for the other writer that no load reaches (the test's own time limit ends it
// first): what is tested is that a write waits its turn and is kept, not how fast the
// machine lets the other writer finish.
constexpr std::chrono::hours kWaitAsLongAsItTakes{24};

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> number(std::int32_t value) {
    return littleEndian32Bytes(static_cast<std::uint32_t>(value));
}

// Binary mode and the stream buffer iterators keep each byte, zeros and line ends included. A file
// that cannot be opened reads as an empty string, so a missing file and an empty one look alike.
// On a named pipe this would wait for a writer.
std::string fileContents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates an existing file in place instead of replacing it, so its mode and owner stay as they
// were.
void writeFile(const fs::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
}

// Starts the body in a forked child; the child never returns into the test framework.
pid_t startChild(const std::function<int()>& body) {
    // The child works on a copy of this process's memory. What the body assigns to captured
    // variables is lost to the parent, and the returned code is the way an answer comes back.
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
    } else if (pid == 0) {
        // Codes from 100 up belong to the helpers: 101 for an exception that left the body, 100
        // for a start byte that did not arrive in runInChildAtOnce. Bodies keep their own codes
        // below that.
        int code = 100;
        try {
            code = body();
        } catch (...) {
            code = 101;
        }
        // _exit skips the exit handlers and static destructors, and does not flush buffered output
        // inherited from the parent, which would otherwise appear twice.
        _exit(code);
    }
    return pid;
}

// The started child's exit status, once it has ended; -1 when it did not exit.
int exitStatusOf(pid_t pid) {
    int status = 0;
    // A failed fork must not reach waitpid: a pid of -1 there means whichever child ends next, so
    // the status of an unrelated child could be taken.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A child ended by a signal has no exit status, so it gives -1 and fails a comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the body in a forked child and gives its exit status.
int runInChild(const std::function<int()>& body) {
    return exitStatusOf(startChild(body));
}

// Runs the body in a forked child while `here` runs in this process, both let go at the same
// moment (the child waits for a byte on a pipe), and gives the child's exit status.
int runInChildAtOnce(const std::function<int()>& body, const std::function<void()>& here) {
    int startPipe[2];
    if (pipe(startPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return -1;
    }
    const pid_t pid = startChild([&] {
        // The child inherits both ends. If it kept the write end open, its read could not see the
        // pipe close should the parent go away before sending the byte.
        close(startPipe[1]);
        char go = 0;
        // read gives 0 when the pipe closes without a byte, and the body is then not run at all.
        return read(startPipe[0], &go, 1) == 1 ? body() : 100;
    });
    close(startPipe[0]);
    const char go = 'g';
    // The child has been forked by now and is at, or on its way to, its read, so the cost of
    // starting a process does not delay one side of the race.
    EXPECT_EQ(write(startPipe[1], &go, 1), 1);
    close(startPipe[1]);
    here();
    return exitStatusOf(pid);
}

// Root ignores file modes, so a child running as root first becomes nobody.
bool dropPrivileges() {
    if (geteuid() != 0) {
        return true;
    }
    // The order matters: once the user id is given up, the process may no longer change its groups
    // or group id. The step cannot be undone, so it belongs in a child and not in the test
    // process.
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// A connection of its own to the database file, as another program holds one.
class RawConnection final {
public:
    // Creates the file when it is missing, so a test can begin with a database the registry has
    // not seen. SQLite puts off most of the work, and a file that is no database need not fail
    // here.
    explicit RawConnection(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + file.string());
        }
    }
    // Closing has an effect the tests use: by default, SQLite's last connection to a database in
    // write-ahead mode copies the log into the database and deletes the log and its index.
    ~RawConnection() { sqlite3_close_v2(m_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs one or more statements and stops at the first that fails. No busy timeout is set on
    // this connection, so a lock held elsewhere gives false at once instead of a wait.
    bool exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The first column of the first row of a query, as text.
    std::string text(const std::string& sql) {
        // Stays null when the statement does not compile, and sqlite3_finalize accepts null, so
        // the cleanup below serves both outcomes. A failed query, one without rows and a NULL
        // column all come back as an empty string.
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* chars = sqlite3_column_text(statement, 0);
            // The text belongs to the statement and is gone after sqlite3_finalize, so it is
            // copied first.
            result = chars != nullptr ? reinterpret_cast<const char*>(chars) : "";
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every file in the directory with its contents, the log's index included: what a reader
// must leave exactly as it found it.
std::map<std::string, std::string> directoryBytes(const fs::path& dir) {
    // The map sorts by file name, which makes two snapshots comparable whatever order the
    // directory lists its entries in. Modes and owners are not part of it, and subdirectories are
    // not descended into.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(dir)) {
        contents[entry.path().filename().string()] = fileContents(entry.path());
    }
    return contents;
}

using MonotonicClock = std::chrono::steady_clock;

long long millisecondsSince(MonotonicClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicClock::now() - start)
        .count();
}

// The file does not exist when a test begins; its first opening decides whether it is created. The
// directory is declared before the path because members are initialised in that order and the path
// is built from it.
class SqliteRegistryTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path file = dir.path() / "settings.db";
};

// The size Windows' registry gives a string kept here in UTF-8: two bytes a UTF-16 code
// unit, the zero included; a byte that starts no valid character is one unit, as Windows'
// conversion replaces it.
TEST(RegistryStringsTest, WindowsSizeOfAStringIsItsUtf16Size) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 2},
        {"7", 4},
        {"12", 6},
        {"12345", 12},
        {"\xC3\xA9", 4},          // é
        {"\xE2\x82\xAC", 4},      // €
        {"\xF0\x9F\x98\x80", 6},  // beyond the basic plane: a surrogate pair
        {"\xFF", 4},              // not UTF-8
        {"\xC3", 4},              // cut short
        {"\xED\xA0\x80", 8},      // a surrogate written in UTF-8: three bad bytes
        {"\xE0\x80\x80", 8},      // overlong
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(windowsStringDataSize(encodeRegistryString(text)), size) << text;
    }
}

TEST_F(SqliteRegistryTest, StoresTypesAndBytesAsGiven) {
    SqliteRegistry registry(file);
    {
        // The inner scope gives up this key before the values are read, so the second key cannot
        // answer from something the first one held.
        auto key = registry.openKey(kKey);
        ASSERT_TRUE(key);
        // The explicit length is needed to keep the ending zero: a backslash, the 12 characters of
        // the name and the zero make 14 bytes. Without it the string would stop before the zero.
        EXPECT_TRUE(key->set("FileName", kString, bytes(std::string("\\pstudent.dbf\0", 14))));
        EXPECT_TRUE(key->set("WindowSize", kNumber, number(342)));
        // Zeros at the start and in the middle, and a byte above 0x7F, show that the data is not
        // treated as text along the way.
        EXPECT_TRUE(key->set("Blob", kBinary, bytes(std::string("\0\1\2\0\xFF", 5))));
        // A value without bytes must still be found. It differs from a missing value by its
        // status, not by the size of its data.
        EXPECT_TRUE(key->set("Empty", kBinary, {}));
        EXPECT_TRUE(key->set("", kString, bytes(std::string("default\0", 8))));
        // The type does not fit a signed 32-bit integer, where it would read as -16. It has to be
        // stored and read back in a wider one.
        EXPECT_TRUE(key->set("Odd", 0xFFFFFFF0u, {1}));
    }
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key);
    struct Stored {
        const char* name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    for (const Stored& expected :
         {Stored{"FileName", kString, bytes(std::string("\\pstudent.dbf\0", 14))},
          Stored{"WindowSize", kNumber, number(342)},
          Stored{"Blob", kBinary, bytes(std::string("\0\1\2\0\xFF", 5))},
          Stored{"Empty", kBinary, {}}, Stored{"", kString, bytes(std::string("default\0", 8))},
          Stored{"Odd", 0xFFFFFFF0u, {1}}}) {
        SCOPED_TRACE(expected.name);
        const RegistryValue value = key->query(expected.name);
        EXPECT_EQ(value.status, RegistryValue::Status::Found);
        EXPECT_EQ(value.type, expected.type);
        EXPECT_EQ(value.data, expected.data);
    }
    // A stored name that is merely the beginning of the one asked for is no match.
    EXPECT_EQ(key->query("FileName2").status, RegistryValue::Status::Missing);
}

TEST_F(SqliteRegistryTest, NamesAndKeyPathsCompareWithoutAsciiCase) {
    SqliteRegistry registry(file);
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->set("FileName", kString, {'a', 0}));
    EXPECT_EQ(key->query("FILENAME").status, RegistryValue::Status::Found);
    // The spelling used for the lookup has no influence on the bytes that come back.
    EXPECT_EQ(key->query("filename").data, (std::vector<std::uint8_t>{'a', 0}));

    // Replacing through another spelling keeps one value.
    ASSERT_TRUE(key->set("FILENAME", kNumber, number(5)));
    // Replacement takes over the type as well as the bytes: the string stored first has become a
    // number.
    EXPECT_EQ(key->query("FileName").type, kNumber);
    EXPECT_EQ(key->query("FileName").data, number(5));

    auto sameKey = registry.openKey("SOFTWARE\\orvantis\\TAVREL");
    ASSERT_TRUE(sameKey);
    EXPECT_EQ(sameKey->query("fileName").data, number(5));

    // The same value name under another path is a separate value. The write below must leave the
    // one under the first key alone.
    auto otherKey = registry.openKey("Software\\Orvantis\\Other");
    ASSERT_TRUE(otherKey);
    EXPECT_EQ(otherKey->query("FileName").status, RegistryValue::Status::Missing);
    ASSERT_TRUE(otherKey->set("FileName", kString, {'b', 0}));
    EXPECT_EQ(key->query("FileName").data, number(5));

    // Only ASCII letters are folded.
    ASSERT_TRUE(key->set("\xC3\x89t\xC3\xA9", kString, {'c', 0}));
    // The stored name begins with the bytes C3 89 and this one with C3 A9, the two cases of one
    // accented letter in UTF-8. They count as different, while the plain t in the next line
    // matches T.
    EXPECT_EQ(key->query("\xC3\xA9t\xC3\xA9").status, RegistryValue::Status::Missing);
    EXPECT_EQ(key->query("\xC3\x89T\xC3\xA9").status, RegistryValue::Status::Found);
}

TEST_F(SqliteRegistryTest, NamesAreDataNotSql) {
    SqliteRegistry registry(file);
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->set("Kept", kString, {'k', 0}));
    // Each of these means something inside an SQL text: quotes that end a literal, comment marks,
    // wildcards of LIKE, a parameter number. They must reach the database as bound values and not
    // as part of the statement.
    const std::vector<std::string> names = {"'",
                                            "a'b",
                                            "x'); DROP TABLE registry_values; --",
                                            "\" OR 1=1 --",
                                            "%",
                                            "_",
                                            "?1",
                                            "name with spaces"};
    for (const auto& name : names) {
        // Each value holds its own name, so a name that hit another one's row shows up as wrong
        // data. The reading waits until all the names are written, or a later overwrite would go
        // unnoticed.
        ASSERT_TRUE(key->set(name, kString, bytes(name + '\0'))) << name;
    }
    for (const auto& name : names) {
        EXPECT_EQ(key->query(name).data, bytes(name + '\0')) << name;
    }
    EXPECT_EQ(key->query("Kept").data, (std::vector<std::uint8_t>{'k', 0}));
    // With LIKE in place of equality the underscore would match one character, and this would find
    // the stored a'b.
    EXPECT_EQ(key->query("a_b").status, RegistryValue::Status::Missing);
    // The key path is put to the same trial as the value names. The last check shows that the row
    // under the ordinary key is still there.
    auto strangeKey = registry.openKey("Software\\'; DELETE FROM registry_values; --");
    ASSERT_TRUE(strangeKey);
    EXPECT_EQ(strangeKey->query("Kept").status, RegistryValue::Status::Missing);
    EXPECT_EQ(key->query("Kept").status, RegistryValue::Status::Found);
}

TEST_F(SqliteRegistryTest, ValuesOutliveTheOpeningAndTheRegistryObject) {
    // None of the three directories exists yet, so an opening for full access has to create them
    // along with the file.
    const fs::path nested = dir.path() / "var" / "lib" / "tavrel" / "settings.db";
    {
        SqliteRegistry registry(nested);
        auto key = registry.openKey(kKey);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->set("NumDayTooOld", kNumber, number(2)));
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    SqliteRegistry again(nested);
    auto key = again.openKey(kKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->query("NumDayTooOld").data, number(2));
}

TEST_F(SqliteRegistryTest, SettingsStoreRunsOnIt) {
    SqliteRegistry registry(file);
    SettingsStore store(registry);
    store.activationBookkeeping();
    store.activationBookkeeping();
    SettingsKey key = store.open();
    EXPECT_EQ(key.readInteger("Build"), 1);
    EXPECT_EQ(key.readInteger("Launched"), 2);
    EXPECT_EQ(key.readInteger("WindowSize"), 342);
    EXPECT_EQ(key.readString("unc10bar"), "True");
    // Measured as Windows holds them: "7" and its zero in UTF-16 fill four bytes, "12"
    // takes six (three here).
    key.writeString("ColorOld", "7");
    key.writeString("ColorDefault", "12");
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("ColorOld"); }),
              "Invalid data type for 'ColorOld'");
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("ColorDefault"); }),
              "Failed to get data for 'ColorDefault'");
    EXPECT_EQ(registryErrorOf([&] { key.readString("NumDayTooOld"); }),
              "Invalid data type for 'NumDayTooOld'");
}

// The message's first line as the program has always written it, then the store's reason.
bool isRefusal(const std::optional<std::string>& message, const std::string& firstLine,
               const Registry& registry) {
    return message && !registry.lastFailure().empty() &&
           *message == firstLine + "\n\n" + refusalExplanation(registry.lastFailure(), "");
}

// What every opening of a key that cannot be opened for full access must show.
int checkEmptyAndReadOnly(Registry& registry) {
    if (registry.openKey(kKey) != nullptr) {
        return 10;
    }
    SettingsStore store(registry);
    SettingsKey key = store.open();
    if (key.isOpen() || key.valueExists("FileName")) {
        return 11;
    }
    if (key.readString("FileName") != "") {
        return 12;
    }
    if (!isRefusal(registryErrorOf([&] { key.readInteger("NumDayTooOld"); }),
                   "Failed to get data for 'NumDayTooOld'", registry)) {
        return 13;
    }
    if (!isRefusal(registryErrorOf([&] { key.writeString("FileName", "x"); }),
                   "Failed to set data for 'FileName'", registry)) {
        return 14;
    }
    if (!isRefusal(registryErrorOf([&] { store.activationBookkeeping(); }),
                   "Failed to set data for 'Build'", registry)) {
        return 15;
    }
    return 0;
}

TEST_F(SqliteRegistryTest, ADirectoryThatCannotBeCreatedRefusesTheOpening) {
    // A plain file in the middle of the path stops the creation of directories below it even for
    // root, which file modes would not do.
    writeFile(dir.path() / "plain-file", "x");
    SqliteRegistry registry(dir.path() / "plain-file" / "tavrel" / "settings.db");
    EXPECT_EQ(checkEmptyAndReadOnly(registry), 0);
    EXPECT_EQ(fileContents(dir.path() / "plain-file"), "x");
}

TEST_F(SqliteRegistryTest, ADirectoryInPlaceOfTheFileRefusesTheOpening) {
    // The directory is there before the opening, so the path exists but cannot be opened as a
    // database.
    fs::create_directory(file);
    SqliteRegistry registry(file);
    EXPECT_EQ(checkEmptyAndReadOnly(registry), 0);
    EXPECT_TRUE(fs::is_directory(file));
}

// The parameter is the whole content of the file. An empty file is not among the contents, because
// SQLite takes one for a new database.
class NotADatabase : public ::testing::TestWithParam<std::string> {};

TEST_P(NotADatabase, IsRefusedAndLeftUntouched) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    writeFile(file, GetParam());
    SqliteRegistry registry(file);
    EXPECT_EQ(checkEmptyAndReadOnly(registry), 0);
    EXPECT_EQ(fileContents(file), GetParam());
    // Nothing was left beside it either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A reader is held to the same rule as a writer, and its reason must name the file so that a
    // user can tell which one is meant.
    SqliteRegistry reader(file, SqliteRegistry::Access::ReadOnly);
    EXPECT_EQ(reader.openKey(kKey), nullptr);
    EXPECT_NE(reader.lastFailure().find(file.string()), std::string::npos) << reader.lastFailure();
    EXPECT_EQ(fileContents(file), GetParam());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

std::string longText() {
    std::string text;
    // Each line has 23 bytes, so the text comes to 23,000 bytes, far more than SQLite's 100-byte
    // header. The refusal therefore cannot rest on the file being too short.
    for (int i = 0; i < 1000; ++i) {
        text += "FileName=\\pstudent.dbf\n";
    }
    return text;
}

std::string damagedHeader() {
    // The right magic, then a page size of 3 bytes and nonsense after it.
    std::string text("SQLite format 3\0", 16);
    // The explicit length keeps the leading zero byte, at which the literal would otherwise end.
    // Together the parts make 16 + 4 + 4076 = 4096 bytes.
    text += std::string("\x00\x03\x01\x01", 4);
    text += std::string(4076, '\xAB');
    return text;
}

std::string contentName(const ::testing::TestParamInfo<std::string>& info) {
    static const char* const names[] = {"ShortText", "LongText", "DamagedHeader", "Zeros"};
    // Follows the order of the values in the instantiation below. A content added there needs a
    // name here too, or the index runs past the array.
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Contents, NotADatabase,
                         ::testing::Values(std::string("not a database\n"), longText(),
                                           damagedHeader(), std::string(8192, '\0') + "x"),
                         contentName);

TEST_F(SqliteRegistryTest, AFileThatMayOnlyBeReadIsReadAndEveryWriteRefused) {
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }
    // The child must reach and read the file but not write it: a directory anyone may
    // enter, a file anyone may read and nobody may write. Root ignores file modes, so a
    // child running as root first becomes nobody.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
        fs::permissions(dir.path() / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const auto before = directoryBytes(dir.path());

    const int status = runInChild([&] {
        if (!dropPrivileges()) {
            return 20;
        }
        // The premise of the test: readable, not writable.
        if (access(file.c_str(), R_OK) != 0) {
            return 21;
        }
        if (access(file.c_str(), W_OK) == 0 || open(file.c_str(), O_WRONLY) >= 0) {
            return 22;
        }
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        // The start-up's bookkeeping is not a reader's to do: it is left undone, and the
        // settings themselves are read.
        if (registryErrorOf([&] { store.activationBookkeeping(); }) != std::nullopt) {
            return 23;
        }
        SettingsKey key = store.open();
        if (!key.isOpen() || !key.isReadOnly() || key.readString("ColorHeading") != "clSilver" ||
            key.readInteger("WindowSize") != 342 || key.readInteger("Launched") != 1) {
            return 24;
        }
        if (!isRefusal(registryErrorOf([&] { key.writeString("FileName", "x"); }),
                       "Failed to set data for 'FileName'", registry)) {
            return 25;
        }
        return registry.lastFailure().find("may only be read") != std::string::npos ? 0 : 26;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(directoryBytes(dir.path()) == before);
}

TEST_F(SqliteRegistryTest, AWriteSurvivesTheWriterBeingKilledAtOnce) {
    const int status = [&] {
        // Forks directly because the test needs the raw wait status: exitStatusOf would turn a
        // death by signal into a plain -1.
        const pid_t pid = fork();
        if (pid == 0) {
            SqliteRegistry registry(file);
            auto key = registry.openKey(kKey);
            bool ok = key != nullptr;
            // Writes 0 to 20 over the same name, 21 writes in all. Once set has returned true the
            // value must outlive the process, so the last one, 20, is what the parent expects to
            // find.
            for (int i = 0; ok && i <= 20; ++i) {
                ok = key->set("Launched", kNumber, number(i));
            }
            if (!ok) {
                _exit(1);
            }
            // Killed with the opening still held: nothing is closed or flushed.
            kill(getpid(), SIGKILL);
            _exit(2);
        }
        int s = 0;
        waitpid(pid, &s, 0);
        return s;
    }();
    // An ordinary exit means that a write failed (1) or that the signal did not end the child (2),
    // and the kill was then not tested.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    SqliteRegistry registry(file);
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key);
    // The child closed nothing, so this opening has to recover the value from the files as the
    // kill left them.
    EXPECT_EQ(key->query("Launched").data, number(20));
    // The killed writer left no lock behind.
    EXPECT_TRUE(key->set("Launched", kNumber, number(21)));
    EXPECT_EQ(key->query("Launched").data, number(21));
}

// Two copies started at the same moment on a store that does not exist yet: both get the
// key and both writes are kept, whichever of them creates the table. The moment of the
// race is short, so it is run on many new stores.
TEST_F(SqliteRegistryTest, TwoFirstOpeningsAtOnceBothGetTheKey) {
    constexpr int kStores = 200;
    for (int round = 0; round < kStores; ++round) {
        const fs::path store = dir.path() / ("new-" + std::to_string(round) + ".db");
        const auto writeOnce = [&](const char* name) {
            SqliteRegistry registry(store);
            registry.setBusyTimeout(kWaitAsLongAsItTakes);
            auto key = registry.openKey(kKey);
            return key && key->set(name, kNumber, number(round));
        };
        bool parentWrote = false;
        const int childStatus = runInChildAtOnce([&] { return writeOnce("Child") ? 0 : 1; },
                                                 [&] { parentWrote = writeOnce("Parent"); });
        EXPECT_EQ(childStatus, 0) << "the child's opening or write failed, store " << round;
        EXPECT_TRUE(parentWrote) << "the parent's opening or write failed, store " << round;

        SqliteRegistry registry(store);
        auto key = registry.openKey(kKey);
        ASSERT_TRUE(key) << registry.lastFailure();
        EXPECT_EQ(key->query("Child").data, number(round)) << round;
        EXPECT_EQ(key->query("Parent").data, number(round)) << round;
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST_F(SqliteRegistryTest, TwoWritersAtOnceLoseNoWrite) {
    constexpr int kWrites = 150;
    // Each writer opens the key for every write, as the program does.
    const auto writeAll = [&](const std::string& prefix) {
        SqliteRegistry registry(file);
        registry.setBusyTimeout(kWaitAsLongAsItTakes);
        int failures = 0;
        for (int i = 0; i < kWrites; ++i) {
            auto key = registry.openKey(kKey);
            if (!key || !key->set(prefix + std::to_string(i), kNumber, number(i)) ||
                !key->set("Last" + prefix, kNumber, number(i)) ||
                !key->set("Shared", kString, bytes(prefix + '\0'))) {
                ++failures;
            }
        }
        return failures;
    };

    int parentFailures = 0;
    const int childStatus = runInChildAtOnce([&] { return std::min(writeAll("Child"), 99); },
                                             [&] { parentFailures = writeAll("Parent"); });
    EXPECT_EQ(childStatus, 0) << "failed writes in the child";
    EXPECT_EQ(parentFailures, 0);

    SqliteRegistry registry(file);
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key);
    for (const std::string prefix : {"Parent", "Child"}) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(key->query(prefix + std::to_string(i)).data, number(i)) << prefix << i;
        }
        EXPECT_EQ(key->query("Last" + prefix).data, number(kWrites - 1)) << prefix;
    }
    const auto shared = key->query("Shared").data;
    EXPECT_TRUE(shared == bytes(std::string("Parent\0", 7)) ||
                shared == bytes(std::string("Child\0", 6)));
}

TEST_F(SqliteRegistryTest, TheStoreKeepsItsWriteAheadLogBesideIt) {
    {
        SqliteRegistry registry(file);
        auto key = registry.openKey(kKey);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->set("FileName", kString, {'a', 0}));
    }
    // Every connection is closed; the log and its index stay for readers that may not
    // create them.
    EXPECT_TRUE(fs::exists(dir.path() / "settings.db-wal"));
    EXPECT_TRUE(fs::exists(dir.path() / "settings.db-shm"));
    // The journal mode is recorded in the database file, so a new connection that sets nothing
    // itself still reports it.
    RawConnection raw(file);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteRegistryTest, AStoreInTheOlderJournalModeIsSwitchedAndKeepsItsValues) {
    {
        // Builds the table by hand as the registry expects to find it, so a change to the table
        // layout has to keep reading this one. NOCASE folds ASCII letters alone, and the primary
        // key allows one row per path and name.
        RawConnection raw(file);
        ASSERT_TRUE(raw.exec("PRAGMA journal_mode = DELETE"));
        ASSERT_TRUE(
            raw.exec("CREATE TABLE registry_values (key_path TEXT NOT NULL COLLATE NOCASE,"
                     " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,"
                     " data BLOB NOT NULL, PRIMARY KEY (key_path, name)) WITHOUT ROWID"));
        ASSERT_TRUE(
            raw.exec("INSERT INTO registry_values VALUES"
                     " ('Software\\Orvantis\\Tavrel', 'NumDayTooOld', 4, x'02000000')"));
        // Confirms the starting point: if the database were in write-ahead mode already, the check
        // at the end would pass without a switch.
        ASSERT_EQ(raw.text("PRAGMA journal_mode"), "delete");
    }
    SqliteRegistry registry(file);
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key);
    // The row came in as x'02000000', four bytes with the lowest first, which is number(2).
    EXPECT_EQ(key->query("NumDayTooOld").data, number(2));
    EXPECT_TRUE(key->set("WindowSize", kNumber, number(342)));
    // Opened while the registry's key is still held, so the new mode must be in force during use
    // and not just after closing.
    RawConnection raw(file);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
}

// Another program holds a write transaction open on the store, with a change of its own
// not yet committed.
class LockedStoreTest : public SqliteRegistryTest {
protected:
    void SetUp() override {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();  // a first start: Build, Launched, the defaults
        m_locker = std::make_unique<RawConnection>(file);
        // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
        // write. The change to WindowSize stays invisible to others until release.
        ASSERT_TRUE(m_locker->exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(
            m_locker->exec("UPDATE registry_values SET data = x'00000000'"
                           " WHERE name = 'WindowSize'"));
    }
    void release() { ASSERT_TRUE(m_locker->exec("COMMIT")); }

    // Destroyed before the base fixture's directory, so the connection is closed while its files
    // still exist. A transaction not released by then is rolled back.
    std::unique_ptr<RawConnection> m_locker;
};

TEST_F(LockedStoreTest, ReadingDoesNotWaitAndWritingGivesUpWithinTheBusyTimeout) {
    SqliteRegistry registry(file);
    // The time includes the opening itself, which must not ask for the write lock either.
    const auto opening = MonotonicClock::now();
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key) << registry.lastFailure();
    // What was committed before the lock was taken.
    EXPECT_EQ(key->query("WindowSize").data, number(342));
    const long long readMs = millisecondsSince(opening);

    const auto writing = MonotonicClock::now();
    // A refused write gives false and leaves the key usable; the same key writes again after the
    // release below.
    EXPECT_FALSE(key->set("ColorOld", kString, {'x', 0}));
    const long long writeMs = millisecondsSince(writing);
    // The refused write waited the busy timeout of 2 s; a read that waited at all would
    // have waited as long, so it must have taken less than the write.
    EXPECT_GE(writeMs, 1500);
    EXPECT_LT(readMs, writeMs);
    // Only a write that waited for the lock for ever would come near this; a loaded
    // machine adds far less to the busy timeout.
    EXPECT_LE(writeMs, 60000);
    RecordProperty("read_ms", std::to_string(readMs));
    RecordProperty("refused_write_ms", std::to_string(writeMs));

    // Commits the other program's change, so WindowSize goes from 342 to 0. The key opened earlier
    // must now see 0, which shows that it does not hold on to an old state between queries.
    release();
    EXPECT_TRUE(key->set("ColorOld", kString, {'x', 0}));
    EXPECT_EQ(key->query("WindowSize").data, number(0));
}

TEST_F(LockedStoreTest, AtStartUpOnlyTheBookkeepingFailsAndTheSettingsAreRead) {
    SqliteRegistry registry(file);
    SettingsStore store(registry);
    const auto start = MonotonicClock::now();
    // "Build" is there and positive, so the first write is the count of starts.
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Launched'");
    const long long bookkeepingMs = millisecondsSince(start);
    // The refused write gives up after its busy timeout (2 s), not for ever.
    EXPECT_GE(bookkeepingMs, 1500);
    EXPECT_LE(bookkeepingMs, 60000);
    RecordProperty("bookkeeping_ms", std::to_string(bookkeepingMs));

    const auto reading = MonotonicClock::now();
    // The other program's transaction is still open here, so 342 is the committed size. The count
    // is still 1 because the second start could not be recorded.
    SettingsKey key = store.open();
    ASSERT_TRUE(key.isOpen());
    EXPECT_TRUE(key.valueExists("FileName"));
    EXPECT_EQ(key.readString("UNC10Bar"), "True");
    EXPECT_EQ(key.readInteger("WindowSize"), 342);
    EXPECT_EQ(key.readInteger("Launched"), 1);
    // Reading waits for no lock: it takes less than the refused write's busy timeout.
    EXPECT_LT(millisecondsSince(reading), bookkeepingMs);
}

TEST_F(SqliteRegistryTest, AReadOnlyOpeningNeverCreatesTheStore) {
    const fs::path missing = dir.path() / "var" / "lib" / "tavrel" / "settings.db";
    SqliteRegistry registry(missing, SqliteRegistry::Access::ReadOnly);
    EXPECT_EQ(registry.openKey(kKey), nullptr);
    // The whole text is compared: the path, SQLite's message and the system's reason in brackets.
    // A change to the wording of one of them has to be made here as well.
    EXPECT_EQ(registry.lastFailure(),
              missing.string() + ": unable to open database file (No such file or directory)");
    // Checks the topmost missing directory, so creating even a part of the path is noticed.
    EXPECT_FALSE(fs::exists(dir.path() / "var"));

    // Here the directory exists and the file alone is missing, the case in which SQLite could
    // easily create it. The empty directory at the end also rules out side files.
    SqliteRegistry inPlace(file, SqliteRegistry::Access::ReadOnly);
    EXPECT_EQ(inPlace.openKey(kKey), nullptr);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(SqliteRegistryTest, AReadOnlyOpeningReadsAndRefusesEveryWrite) {
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }
    const auto before = directoryBytes(dir.path());
    SqliteRegistry registry(file, SqliteRegistry::Access::ReadOnly);
    {
        auto key = registry.openKey(kKey);
        ASSERT_TRUE(key) << registry.lastFailure();
        // A successful opening leaves no reason behind, so callers can take an empty text for
        // success.
        EXPECT_TRUE(registry.lastFailure().empty());
        EXPECT_EQ(key->query("WindowSize").data, number(342));
        EXPECT_EQ(key->query("Missing").status, RegistryValue::Status::Missing);
        // Refused once for a value that exists and once for a new one. The query that follows
        // checks that the new name did not appear.
        EXPECT_FALSE(key->set("WindowSize", kNumber, number(1)));
        EXPECT_FALSE(key->set("New", kString, {'n', 0}));
        EXPECT_EQ(key->query("New").status, RegistryValue::Status::Missing);
    }
    SettingsStore store(registry);
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Launched'");
    EXPECT_TRUE(directoryBytes(dir.path()) == before);
}

TEST_F(SqliteRegistryTest, AReadOnlyOpeningOfADatabaseWithoutValuesFindsNone) {
    {
        // A sound database that lacks the registry's table. A reader gets a key without values,
        // whereas an opening for full access refuses another program's database, as a later test
        // shows.
        RawConnection raw(file);
        ASSERT_TRUE(raw.exec("CREATE TABLE other (x)"));
    }
    const auto before = directoryBytes(dir.path());
    SqliteRegistry registry(file, SqliteRegistry::Access::ReadOnly);
    auto key = registry.openKey(kKey);
    ASSERT_TRUE(key) << registry.lastFailure();
    EXPECT_EQ(key->query("FileName").status, RegistryValue::Status::Missing);
    EXPECT_TRUE(directoryBytes(dir.path()) == before);
}

// Waits for one byte on the pipe; false when the other end closed first.
bool awaitByte(int fd) {
    char byte = 0;
    // Gives false both at the end of the pipe and on an error. The end is seen only when every
    // process has closed its copy of the write end, which is why the unused ends are closed after
    // a fork.
    return read(fd, &byte, 1) == 1;
}

TEST_F(SqliteRegistryTest, AReaderWhoMayNotWriteReadsTheStoreIdleHeldOrWithoutItsLog) {
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }
    // Anyone may enter the directory and read the files; only the owner may write.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // Runs in a new child for each of the three states of the store, because giving up root cannot
    // be undone. 0 means that everything was read as expected.
    const auto readAsNobody = [&] {
        if (!dropPrivileges()) {
            return 20;
        }
        // The premise of the test: the files may be read, nothing may be written.
        if (access(file.c_str(), R_OK) != 0 || access(dir.path().c_str(), W_OK) == 0 ||
            access(file.c_str(), W_OK) == 0) {
            return 21;
        }
        SqliteRegistry registry(file, SqliteRegistry::Access::ReadOnly);
        auto key = registry.openKey(kKey);
        if (!key) {
            return 22;
        }
        if (key->query("WindowSize").data != number(342) ||
            key->query("UNC10Bar").data != bytes(std::string("True\0", 5))) {
            return 23;
        }
        // Opened for full access, the store is read all the same and refuses writes.
        SqliteRegistry writable(file);
        // The write in this chain must be refused while the read succeeds; a failure of either, or
        // of the opening, ends in the same code, 24.
        auto reading = writable.openKey(kKey);
        return reading && reading->query("WindowSize").data == number(342) &&
                       !reading->set("WindowSize", kNumber, number(1))
                   ? 0
                   : 24;
    };

    // With nobody else holding the store: every connection has been closed.
    const auto closed = directoryBytes(dir.path());
    EXPECT_EQ(runInChild(readAsNobody), 0);
    EXPECT_TRUE(directoryBytes(dir.path()) == closed);

    // The writer is a process of its own that holds an uncommitted change until told to go.
    int locked[2];
    int go[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Each process keeps just the end it uses, so if the other one dies the wait ends instead
        // of hanging.
        close(locked[0]);
        close(go[1]);
        int code = 0;
        try {
            RawConnection raw(file);
            if (!raw.exec("BEGIN IMMEDIATE") ||
                !raw.exec("UPDATE registry_values SET data = x'00000000'"
                          " WHERE name = 'WindowSize'")) {
                // Goes on after a failure and still sends the byte, so the parent is not left
                // waiting. The code reaches it through the exit status.
                code = 1;
            }
            const char byte = 'l';
            if (write(locked[1], &byte, 1) != 1) {
                code = 2;
            }
            awaitByte(go[0]);
            // The connection is closed at the end of the try block, before _exit, which would skip
            // its destructor. That orderly close makes SQLite remove the log and index, as checked
            // further down.
            raw.exec("ROLLBACK");
        } catch (...) {
            code = 3;
        }
        _exit(code);
    }
    close(locked[1]);
    close(go[0]);
    ASSERT_TRUE(awaitByte(locked[0]));
    const auto before = directoryBytes(dir.path());

    // The writer's uncommitted change is in the files now, and the reader must still see the
    // committed 342.
    const int status = runInChild(readAsNobody);
    // The reader wrote nothing and left nothing behind.
    EXPECT_TRUE(directoryBytes(dir.path()) == before);
    const char byte = 'g';
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int writerStatus = 0;
    // The writer is waited for before the reader's status is judged, so it has ended and closed
    // the store before the directory is looked at again.
    waitpid(writer, &writerStatus, 0);
    close(locked[0]);
    close(go[1]);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(WIFEXITED(writerStatus));
    EXPECT_EQ(WEXITSTATUS(writerStatus), 0);

    // The other program closed the store last and took the log and its index with it.
    ASSERT_FALSE(fs::exists(dir.path() / "settings.db-wal"));
    ASSERT_FALSE(fs::exists(dir.path() / "settings.db-shm"));
    const auto withoutLog = directoryBytes(dir.path());
    // To read a database in this mode SQLite normally needs the log's index, and nobody may create
    // files in this directory. The store must be readable all the same.
    EXPECT_EQ(runInChild(readAsNobody), 0);
    EXPECT_TRUE(directoryBytes(dir.path()) == withoutLog);
}

TEST(RegistryStrings, AreUtf8WithTerminatingZero) {
    EXPECT_EQ(encodeRegistryString("abc"), (std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(encodeRegistryString(""), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(encodeRegistryString("\xC3\xA9"), (std::vector<std::uint8_t>{0xC3, 0xA9, 0}));
    EXPECT_EQ(decodeRegistryString({'a', 'b', 'c', 0}), "abc");
    EXPECT_EQ(decodeRegistryString({'a', 'b', 'c'}), "abc");
    // Decoding stops at the first zero and drops what follows. The lines around it show that a
    // missing zero and empty data are accepted too.
    EXPECT_EQ(decodeRegistryString({'a', 0, 'b', 0}), "a");
    EXPECT_EQ(decodeRegistryString({}), "");
    EXPECT_EQ(decodeRegistryString(encodeRegistryString("\\\\FS-NORTH\\SYS")), "\\\\FS-NORTH\\SYS");
}

// A file of someone else's that a planted link points at: its bytes, mode and owners.
struct Target {
    std::string contents;
    fs::perms mode;
    uid_t owner = 0;
    gid_t group = 0;
    // The comparison covers all four members, so a change of mode or owner counts as much as a
    // change of bytes.
    bool operator==(const Target&) const = default;
};

Target targetOf(const fs::path& file) {
    struct stat status {};
    // stat follows links, so this describes the file at the end of the path. A file that is gone
    // gives an empty Target, which differs from the one taken before because its contents were not
    // empty.
    if (stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {fileContents(file), fs::status(file).permissions(), status.st_uid, status.st_gid};
}

// The two states take different paths through an opening: an empty file is a database still to be
// set up, a written one already has its table, log and index.
enum class StoreState { NewEmptyFile, Written };

struct PlantedLink {
    const char* name;
    StoreState state;
};

void PrintTo(const PlantedLink& c, std::ostream* os) {
    *os << c.name << (c.state == StoreState::Written ? " of a written store" : " of a new store");
}

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLink> {
protected:
    testing::TempDir dir;
    fs::path file = dir.path() / "settings.db";
    fs::path target = dir.path() / "elsewhere" / "secret";
};

TEST_P(PlantedLinkTest, NeitherAWriterNorAReaderTouchesItsTarget) {
    const PlantedLink planted = GetParam();
    if (planted.state == StoreState::Written) {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    } else {
        writeFile(file, "");
    }
    fs::create_directories(target.parent_path());
    writeFile(target, "root:$6$secret:19000:0:99999:7:::\n");
    // Read and write for the owner, read for the group. The mode is set explicitly so that the
    // comparison starts from a known value.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Target before = targetOf(target);
    const fs::path link = dir.path() / planted.name;
    // A link cannot be created over an existing name, so the real file goes first. For a name that
    // does not exist, such as the journal, fs::remove does nothing.
    fs::remove(link);
    fs::create_symlink(target, link);

    // The writer comes first, and the target is compared after each opening, so the trace shows
    // which kind of access changed it.
    for (const auto access :
         {SqliteRegistry::Access::ReadWrite, SqliteRegistry::Access::ReadOnly}) {
        SqliteRegistry registry(file, access);
        SettingsStore store(registry);
        try {
            store.activationBookkeeping();
            SettingsKey key = store.open();
            key.writeString("ColorOld", "clRed");
        } catch (const RegistryError&) {
            // Refused writes are the expected outcome for some links; what counts is below.
        }
        // With the database itself behind the link the opening must be refused with that reason.
        // For the side files, refusal and success are both accepted so long as the target stays
        // the same.
        if (std::string(planted.name) == "settings.db") {
            EXPECT_EQ(registry.openKey(kKey), nullptr);
            EXPECT_NE(registry.lastFailure().find("symbolic link"), std::string::npos)
                << registry.lastFailure();
        }
        EXPECT_TRUE(targetOf(target) == before) << planted.name;
    }
}

// Four file names in two states each. The journal is included although the store does not keep
// one, since SQLite uses that name in its older journal mode.
INSTANTIATE_TEST_SUITE_P(Names, PlantedLinkTest,
                         ::testing::Values(PlantedLink{"settings.db", StoreState::Written},
                                           PlantedLink{"settings.db-wal", StoreState::Written},
                                           PlantedLink{"settings.db-shm", StoreState::Written},
                                           PlantedLink{"settings.db-journal", StoreState::Written},
                                           PlantedLink{"settings.db", StoreState::NewEmptyFile},
                                           PlantedLink{"settings.db-wal", StoreState::NewEmptyFile},
                                           PlantedLink{"settings.db-shm", StoreState::NewEmptyFile},
                                           PlantedLink{"settings.db-journal",
                                                       StoreState::NewEmptyFile}),
                         [](const ::testing::TestParamInfo<PlantedLink>& info) {
                             // Test names may hold letters, digits and underscores, so
                             // "settings.db-wal" becomes "settings_db_wal_Written". The suffix is
                             // needed because each file name occurs twice and test names must be
                             // unique.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = (c == '.' || c == '-') ? '_' : c;
                             }
                             return name +
                                    (info.param.state == StoreState::Written ? "_Written" : "_New");
                         });

// Opens the registry in a child, so a store that hangs the opening cannot hang the test:
// the child's answer arrives or the pipe closes.
TEST_F(SqliteRegistryTest, APipeAsTheStoreOrItsLogIsRefusedWithoutWaiting) {
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here. The registry must find out what kind of file it is without such a wait.
    ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
    for (const auto access :
         {SqliteRegistry::Access::ReadWrite, SqliteRegistry::Access::ReadOnly}) {
        SqliteRegistry registry(file, access);
        EXPECT_EQ(registry.openKey(kKey), nullptr);
        EXPECT_NE(registry.lastFailure().find("not a regular file"), std::string::npos)
            << registry.lastFailure();
    }
    fs::remove(file);

    // A pipe in place of the log is never waited for either.
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }
    // mkfifo fails on a name that exists, so the real log is taken away first.
    fs::remove(dir.path() / "settings.db-wal");
    ASSERT_EQ(mkfifo((dir.path() / "settings.db-wal").c_str(), 0666), 0);
    for (const auto access :
         {SqliteRegistry::Access::ReadWrite, SqliteRegistry::Access::ReadOnly}) {
        SqliteRegistry registry(file, access);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        EXPECT_FALSE(key.valueExists("WindowSize"));
    }
    // The pipe must still be in its place: not deleted and not replaced by a new log.
    EXPECT_EQ(fs::status(dir.path() / "settings.db-wal").type(), fs::file_type::fifo);
}

TEST_F(SqliteRegistryTest, ADatabaseOfAnotherProgramIsNeverChanged) {
    {
        RawConnection raw(file);
        ASSERT_TRUE(raw.exec("CREATE TABLE accounts (name TEXT, balance INTEGER)"));
        ASSERT_TRUE(raw.exec("INSERT INTO accounts VALUES ('a', 1)"));
    }
    const auto before = directoryBytes(dir.path());
    SqliteRegistry registry(file);
    EXPECT_EQ(registry.openKey(kKey), nullptr);
    EXPECT_NE(registry.lastFailure().find("no Tavrel settings"), std::string::npos)
        << registry.lastFailure();
    SettingsStore store(registry);
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Build'\n\n" + registry.lastFailure() + ".");
    EXPECT_TRUE(directoryBytes(dir.path()) == before);
    RawConnection raw(file);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "delete");
}

TEST_F(SqliteRegistryTest, ADatabaseRestoredFromABackupGivesTheRestoredValues) {
    // Opens and closes the store on each call, so each colour is written as if by a separate run
    // of the program.
    const auto writeColour = [&](const std::string& colour) {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        key.writeString("ColorOld", colour);
    };
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }
    writeColour("clTeal");
    // Copies the database file without its log. For the later check to hold, the closed registry
    // must already have brought "clTeal" into the database file itself.
    const std::string backup = fileContents(file);
    // Enough later changes that the log holds pages the backup does not.
    for (const char* colour : {"clNavy", "clMaroon", "clPurple", "clLime"}) {
        writeColour(colour);
    }
    // The administrator copies the backup over the database alone.
    writeFile(file, backup);

    // The log beside the database still belongs to the state before the restoring. Were its pages
    // applied to the older file, "clLime" could come back or the pages could stop fitting
    // together, which integrity_check would report.
    SqliteRegistry registry(file);
    SettingsStore store(registry);
    SettingsKey key = store.open();
    ASSERT_TRUE(key.isOpen()) << registry.lastFailure();
    EXPECT_EQ(key.readString("ColorOld"), "clTeal");
    EXPECT_EQ(key.readInteger("WindowSize"), 342);
    RawConnection raw(file);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

TEST_F(SqliteRegistryTest, AReaderNeverCreatesTheLogNorChangesOwners) {
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }
    // Another program closed the store last and took its log and index along.
    { RawConnection raw(file); }
    // A connection that has read nothing may leave the two files in place. Removing a missing file
    // is no error, so both are gone after this in either case.
    fs::remove(dir.path() / "settings.db-wal");
    fs::remove(dir.path() / "settings.db-shm");
    const auto before = directoryBytes(dir.path());
    {
        SqliteRegistry reader(file, SqliteRegistry::Access::ReadOnly);
        auto key = reader.openKey(kKey);
        ASSERT_TRUE(key) << reader.lastFailure();
        EXPECT_EQ(key->query("WindowSize").data, number(342));
    }
    EXPECT_TRUE(directoryBytes(dir.path()) == before);

    // With the log and index there, owned otherwise than the database, a reader running
    // as root changes neither owner.
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        // An opening for full access creates the log and index anew, which the reader above was
        // not allowed to do.
        store.open().writeString("ColorOld", "clTeal");
    }
    // Giving files away takes root. For another user the owners already agree, and the checks
    // below merely confirm that nothing changed.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    const auto ownerOf = [](const fs::path& path) {
        struct stat status {};
        stat(path.c_str(), &status);
        return std::pair(status.st_uid, status.st_gid);
    };
    const auto walOwner = ownerOf(dir.path() / "settings.db-wal");
    const auto indexOwner = ownerOf(dir.path() / "settings.db-shm");
    const auto withLog = directoryBytes(dir.path());
    {
        SqliteRegistry reader(file, SqliteRegistry::Access::ReadOnly);
        auto key = reader.openKey(kKey);
        ASSERT_TRUE(key) << reader.lastFailure();
        EXPECT_EQ(decodeRegistryString(key->query("ColorOld").data), "clTeal");
    }
    EXPECT_TRUE(directoryBytes(dir.path()) == withLog);
    EXPECT_EQ(ownerOf(dir.path() / "settings.db-wal"), walOwner);
    EXPECT_EQ(ownerOf(dir.path() / "settings.db-shm"), indexOwner);
}

// A registry whose program is killed at once after the given number of writes, as a
// power cut or kill -9 would end it.
class KilledAfterWrites final : public Registry {
public:
    // Wraps a registry that must outlive it. The number of writes is counted over all keys opened
    // through this object, not for each key.
    KilledAfterWrites(Registry& base, int writes) : m_base(base), m_writesLeft(writes) {}
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override {
        auto key = m_base.openKey(path);
        // A refused opening is passed on as null, so SettingsStore meets the same failure as it
        // would with the registry underneath.
        return key ? std::make_unique<Key>(std::move(key), m_writesLeft) : nullptr;
    }

private:
    class Key final : public RegistryKey {
    public:
        Key(std::unique_ptr<RegistryKey> base, int& writesLeft)
            : m_base(std::move(base)), m_writesLeft(writesLeft) {}
        RegistryValue query(std::string_view name) override { return m_base->query(name); }
        // Changes are begun and committed on the real key, so the kill can fall inside a group of
        // writes that is not committed yet.
        bool beginChange() override { return m_base->beginChange(); }
        bool commitChange() override { return m_base->commitChange(); }
        void abandonChange() override { m_base->abandonChange(); }

    protected:
        bool writeValue(std::string_view name, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override {
            const bool stored = m_base->set(name, type, data);
            // The write goes to the real key before the count is lowered, so the process dies just
            // after the chosen write. With a count of 2 the first write returns normally and the
            // second one does not.
            if (--m_writesLeft == 0) {
                raise(SIGKILL);
            }
            return stored;
        }

    private:
        std::unique_ptr<RegistryKey> m_base;
        // A reference to the registry's counter, which lets the count go on when SettingsStore
        // opens another key.
        int& m_writesLeft;
    };
    Registry& m_base;
    int m_writesLeft;
};

// The parameter is the number of the write after which the first start is killed.
class KilledDuringTheFirstStart : public ::testing::TestWithParam<int> {
protected:
    testing::TempDir dir;
    fs::path file = dir.path() / "settings.db";
};

TEST_P(KilledDuringTheFirstStart, LeavesNoneOrAllOfItsValues) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteRegistry real(file);
        KilledAfterWrites registry(real, GetParam());
        SettingsStore store(registry);
        try {
            store.activationBookkeeping();
        } catch (...) {
        }
        // Reached when the start ended, normally or by an exception, before the chosen write. The
        // parent then reports that the kill did not happen.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the start ended before its write " << GetParam();

    SqliteRegistry registry(file);
    SettingsStore store(registry);
    {
        SettingsKey key = store.open();
        ASSERT_TRUE(key.isOpen()) << registry.lastFailure();
        // "Launched" serves as the sign: the other values must be there exactly when it is.
        // "Build" is left out of the comparison, so it may have been stored alone.
        const bool counted = key.valueExists("Launched");
        for (const char* name : {"FileName", "UNC10", "ColorOld", "NumDayTooOld", "WindowSize",
                                 "FileNameCheckBox3", "UNC10Bar"}) {
            EXPECT_EQ(key.valueExists(name), counted) << name;
        }
    }
    // The next start finds a store it can start from, however the first one ended.
    store.activationBookkeeping();
    SettingsKey key = store.open();
    // These values must be complete after the second start whether the first one left all of them
    // or none. The build number is checked by a lower bound because the first start may or may not
    // have stored it.
    EXPECT_EQ(key.readInteger("NumDayTooOld"), 2);
    EXPECT_EQ(key.readWindowSize(), 342);
    EXPECT_EQ(key.readString("UNC10Bar"), "True");
    EXPECT_GE(key.readInteger("Build"), 1);
}

// The first write is "Build", then "Launched", then the 33 start-up defaults.
INSTANTIATE_TEST_SUITE_P(AfterWrite, KilledDuringTheFirstStart,
                         ::testing::Values(1, 2, 3, 12, 20, 34, 35));

}  // namespace
}  // namespace tavrel
