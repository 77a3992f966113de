// What members of the store's group and users outside it can do to the store of the
// machine, laid out as the package lays it out: a rollback journal they plant is never
// played (so it cannot make another user's program remove a file), a lock they take never
// holds up a writer, and a damaged or foreign database is refused with its cause.
#include <array>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <map>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/sqlite/readers_copy.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/settings_store.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::registryErrorOf;

constexpr const char* kKey = "Software\\Orvantis\\Tavrel";
// The users the attacks run as: a member of the store's group and a user outside it.
constexpr uid_t kMember = 65533;
constexpr uid_t kOutsider = 65534;
constexpr gid_t kStoreGroup = 65530;

std::string fileContents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::map<std::string, std::string> directoryBytes(const fs::path& dir) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(dir)) {
        contents[entry.path().filename().string()] = fileContents(entry.path());
    }
    return contents;
}

// Starts the body in a forked child; the child never returns into the test framework.
pid_t startChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 100;
        try {
            code = body();
        } catch (...) {
            code = 101;
        }
        _exit(code);
    }
    return pid;
}

int exitStatusOf(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runInChild(const std::function<int()>& body) {
    return exitStatusOf(startChild(body));
}

bool becomeMember() {
    const gid_t groups[] = {kStoreGroup};
    return setgroups(1, groups) == 0 && setgid(kStoreGroup) == 0 && setuid(kMember) == 0;
}

bool becomeOutsider() {
    return setgroups(0, nullptr) == 0 && setgid(kOutsider) == 0 && setuid(kOutsider) == 0;
}

void putBigEndian(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    }
}

// A hot rollback journal whose super-journal pointer names `victim`: SQLite plays such a
// journal back at the next opening for writing and then removes the super-journal, unless
// another journal still points at it. It holds no pages and leaves the database as it is.
std::string hotJournalNaming(const fs::path& victim, std::uint32_t pages) {
    constexpr std::size_t kSector = 512;
    constexpr std::uint32_t kPageSize = 4096;
    const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    std::string journal(kSector, '\0');
    journal.replace(0, 8, magic);
    putBigEndian(journal, 8, 0);       // no page records
    putBigEndian(journal, 12, 0);      // checksum seed
    putBigEndian(journal, 16, pages);  // the database's size before the transaction
    putBigEndian(journal, 20, kSector);
    putBigEndian(journal, 24, kPageSize);
    const std::string name = victim.string();
    std::string pointer(4, '\0');
    putBigEndian(pointer, 0, (0x40000000U / kPageSize) + 1);
    pointer += name;
    std::uint32_t sum = 0;
    for (const char c : name) {
        sum += static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    std::string trailer(8, '\0');
    putBigEndian(trailer, 0, static_cast<std::uint32_t>(name.size()));
    putBigEndian(trailer, 4, sum);
    return journal + pointer + trailer + magic;
}

class StoreTrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(storeDir);
        fs::create_directories(victimDir);
    }

    // A store with the start-up values in it, as its first start leaves it.
    void makeStore() {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.activationBookkeeping();
    }

    // The package's layout: the directory root's and the group's (set-group-ID and
    // sticky), the live files root's and the group's alone, the readers' copy readable by
    // all. Root only.
    void layOutAsThePackageDoes() {
        ASSERT_EQ(chown(storeDir.c_str(), 0, kStoreGroup), 0);
        ASSERT_EQ(chmod(storeDir.c_str(), 03775), 0);
        // The test's own temporary directory must be reachable by the two users.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
            const fs::path live = storeDir / name;
            ASSERT_TRUE(fs::is_regular_file(live)) << name;
            ASSERT_EQ(chown(live.c_str(), 0, kStoreGroup), 0);
            ASSERT_EQ(chmod(live.c_str(), 0660), 0);
        }
        const fs::path copy = readersCopyOf(file);
        ASSERT_TRUE(fs::is_regular_file(copy));
        ASSERT_EQ(chown(copy.c_str(), 0, kStoreGroup), 0);
        ASSERT_EQ(chmod(copy.c_str(), 0664), 0);
    }

    // Another program's secret in a directory only root may enter.
    void makeVictim() {
        writeFile(victim, "root:$6$secret:19000:0:99999:7:::\n");
        ASSERT_EQ(chmod(victimDir.c_str(), 0700), 0);
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    }

    testing::TempDir dir;
    fs::path storeDir = dir.path() / "store";
    fs::path file = storeDir / "settings.db";
    fs::path victimDir = dir.path() / "private";
    fs::path victim = victimDir / "secret";
};

// The package makes the store as empty files in a directory members may not write: a
// member's first start makes it a store without making any file (no journal), and a user
// outside the group then reads what the member wrote.
TEST_F(StoreTrustTest, AMemberMakesAStoreOfThePackagesEmptyFiles) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "laying the store out as the package does needs root";
    }
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
        writeFile(storeDir / name, "");
    }
    writeFile(readersCopyOf(file), "");
    layOutAsThePackageDoes();
    ASSERT_EQ(chmod(storeDir.c_str(), 0755), 0);
    EXPECT_EQ(runInChild([&] {
                  if (!becomeMember()) {
                      return 20;
                  }
                  SqliteRegistry registry(file);
                  SettingsStore store(registry);
                  try {
                      store.activationBookkeeping();
                  } catch (const RegistryError&) {
                      return 21;
                  }
                  return 0;
              }),
              0);
    EXPECT_EQ(std::distance(fs::directory_iterator(storeDir), fs::directory_iterator()), 4);
    EXPECT_EQ(runInChild([&] {
                  if (!becomeOutsider()) {
                      return 20;
                  }
                  SqliteRegistry registry(file, SqliteRegistry::Access::ReadOnly);
                  SettingsStore store(registry);
                  return store.open().readInteger("WindowSize") == 342 ? 0 : 21;
              }),
              0);
}

// A journal planted beside the store names a file of root's as its super-journal. Neither
// root's writer, nor its reader, nor a member's writer removes it or plays the journal.
TEST_F(StoreTrustTest, APlantedJournalNeverMakesAnyoneRemoveTheFileItNames) {
    makeStore();
    makeVictim();
    const fs::path journal = storeDir / "settings.db-journal";
    const auto pages = static_cast<std::uint32_t>(fs::file_size(file) / 4096);
    writeFile(journal, hotJournalNaming(victim, pages));
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // Planted by a member: the journal is theirs.
        ASSERT_EQ(chown(journal.c_str(), kMember, kStoreGroup), 0);
    }
    const std::string database = fileContents(file);

    for (const auto access :
         {SqliteRegistry::Access::ReadWrite, SqliteRegistry::Access::ReadOnly}) {
        SqliteRegistry registry(file, access);
        SettingsStore store(registry);
        try {
            SettingsKey key = store.open();
            key.writeString("ColorOld", "clRed");
        } catch (const RegistryError&) {
            // A refused write is an expected outcome; what counts is below.
        }
        EXPECT_TRUE(fs::exists(victim)) << "the file the journal names was removed";
        if (asRoot) {
            EXPECT_NE(registry.lastFailure().find("rollback journal of user 65533"),
                      std::string::npos)
                << registry.lastFailure();
            EXPECT_NE(registry.lastFailure().find("never played"), std::string::npos);
        }
    }
    EXPECT_TRUE(fs::exists(victim));
    if (asRoot) {
        // Root's programs left the member's journal and the database exactly as they were.
        EXPECT_TRUE(fs::exists(journal));
        EXPECT_EQ(fileContents(file), database);
        // A member's own program does not remove root's file for them either.
        EXPECT_EQ(runInChild([&] {
                      if (!becomeMember()) {
                          return 20;
                      }
                      SqliteRegistry registry(file);
                      registry.openKey(kKey);
                      return 0;
                  }),
                  0);
        EXPECT_TRUE(fs::exists(victim));
    }
}

// The journal is this user's own (a store of one's own), so SQLite reads it: the file it
// names as its super-journal is still never removed, as it is no file of the store, and the
// store is refused with that cause until the journal is removed.
TEST_F(StoreTrustTest, AJournalPlayedBackRemovesNothingButTheStoresOwnFiles) {
    makeStore();
    makeVictim();
    const auto pages = static_cast<std::uint32_t>(fs::file_size(file) / 4096);
    writeFile(storeDir / "settings.db-journal", hotJournalNaming(victim, pages));
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        EXPECT_FALSE(key.isOpen());
        EXPECT_NE(registry.lastFailure().find(victim.string() + " is not a file of the store"),
                  std::string::npos)
            << registry.lastFailure();
    }
    EXPECT_TRUE(fs::exists(victim)) << "the file the journal names was removed";
    EXPECT_EQ(fileContents(victim), "root:$6$secret:19000:0:99999:7:::\n");
}

// The strongest attack an outsider has: every lock of every kind on every file they can
// open in the store's directory, held while a member writes. The live files are closed to
// them, so no lock reaches the writer: the write is stored. The outsider still reads the
// settings, from the readers' copy, and a write of theirs is refused with the cause.
TEST_F(StoreTrustTest, AnOutsiderHoldingEveryLockTheyCanTakeNeverStopsAMembersWrite) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "laying the store out as the package does needs root";
    }
    makeStore();
    layOutAsThePackageDoes();

    int locked[2];
    int go[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t outsider = startChild([&] {
        close(locked[0]);
        close(go[1]);
        if (!becomeOutsider()) {
            return 20;
        }
        std::vector<int> held;
        int locks = 0;
        std::vector<fs::path> names{storeDir};
        for (const auto& entry : fs::directory_iterator(storeDir)) {
            names.push_back(entry.path());
        }
        for (const fs::path& name : names) {
            for (const int mode : {O_RDWR, O_RDONLY}) {
                const int fd = ::open(name.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    continue;
                }
                held.push_back(fd);
                struct flock whole {};
                whole.l_type = mode == O_RDWR ? F_WRLCK : F_RDLCK;
                whole.l_whence = SEEK_SET;
                locks += fcntl(fd, F_SETLK, &whole) == 0 ? 1 : 0;
                const int second = ::open(name.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
                if (second >= 0) {
                    held.push_back(second);
                    struct flock open {};
                    open.l_type = whole.l_type;
                    open.l_whence = SEEK_SET;
                    locks += fcntl(second, F_OFD_SETLK, &open) == 0 ? 1 : 0;
                }
                locks +=
                    flock(fd, mode == O_RDWR ? LOCK_EX | LOCK_NB : LOCK_SH | LOCK_NB) == 0 ? 1 : 0;
                break;
            }
        }
        // The live files must be closed to them; the directory and the copy are not.
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
            if (::open((storeDir / name).c_str(), O_RDONLY | O_NONBLOCK) >= 0) {
                return 21;
            }
        }
        const char byte = locks > 0 ? 'l' : 'n';
        if (write(locked[1], &byte, 1) != 1) {
            return 22;
        }
        char wait = 0;
        return read(go[0], &wait, 1) >= 0 ? 0 : 23;
    });
    close(locked[1]);
    close(go[0]);
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1) << "the outsider ended: " << exitStatusOf(outsider);
    EXPECT_EQ(byte, 'l') << "the outsider could take no lock at all";

    // While every lock is held: the member's write is stored. A write that waited for a
    // lock past the busy timeout (2 s) would have failed, so the write landing is the
    // proof; the bound below only catches a write that hung, and is far above what any
    // load makes of a few milliseconds.
    const auto started = std::chrono::steady_clock::now();
    const int member = runInChild([&] {
        if (!becomeMember()) {
            return 20;
        }
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        try {
            store.activationBookkeeping();
            SettingsKey key = store.open();
            key.writeString("ColorOld", "clTeal");
        } catch (const RegistryError&) {
            return 21;
        }
        return 0;
    });
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(60));
    const char release = 'g';
    ASSERT_EQ(write(go[1], &release, 1), 1);
    close(go[1]);
    close(locked[0]);
    EXPECT_EQ(exitStatusOf(outsider), 0);
    EXPECT_EQ(member, 0);
    {
        SqliteRegistry registry(file, SqliteRegistry::Access::ReadOnly);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        EXPECT_EQ(key.readString("ColorOld"), "clTeal");
        EXPECT_EQ(key.readInteger("Launched"), 2);
    }

    // The outsider reads what the member wrote, and may change nothing.
    EXPECT_EQ(runInChild([&] {
                  if (!becomeOutsider()) {
                      return 20;
                  }
                  SqliteRegistry reader(file, SqliteRegistry::Access::ReadOnly);
                  SettingsStore readStore(reader);
                  if (readStore.open().readString("ColorOld") != "clTeal") {
                      return 21;
                  }
                  SqliteRegistry writer(file);
                  SettingsStore store(writer);
                  SettingsKey key = store.open();
                  const std::string refused =
                      registryErrorOf([&] { key.writeString("ColorOld", "clRed"); }).value_or("");
                  if (key.readString("ColorOld") != "clTeal" ||
                      refused.rfind("Failed to set data for 'ColorOld'\n", 0) != 0) {
                      return 22;
                  }
                  return writer.lastFailure().find("may only be read") != std::string::npos ? 0
                                                                                            : 23;
              }),
              0);
}

// A store cut short (as a full disk or a copy broken off leaves it) is refused, by writers
// and readers alike, with a message that says it is damaged; nothing is written into it.
TEST_F(StoreTrustTest, ATruncatedStoreIsRefusedAsDamaged) {
    makeStore();
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        // Enough values that the store spans more than one page.
        for (int i = 0; i < 200; ++i) {
            key.writeString("Note" + std::to_string(i), std::string(40, 'x'));
        }
    }
    fs::remove(storeDir / "settings.db-wal");
    fs::remove(storeDir / "settings.db-shm");
    ASSERT_GT(fs::file_size(file), 8192U);
    fs::resize_file(file, 5000);
    const auto before = directoryBytes(storeDir);
    for (const auto access :
         {SqliteRegistry::Access::ReadWrite, SqliteRegistry::Access::ReadOnly}) {
        SqliteRegistry registry(file, access);
        EXPECT_EQ(registry.openKey(kKey), nullptr);
        EXPECT_NE(registry.lastFailure().find("damaged"), std::string::npos)
            << registry.lastFailure();
        EXPECT_EQ(registry.lastFailure().find("No such file"), std::string::npos)
            << registry.lastFailure();
    }
    EXPECT_EQ(fileContents(file), before.at("settings.db"));
}

// Another program's database is never changed, even where one of its tables has the
// store's name: not switched to the log, not written.
TEST_F(StoreTrustTest, AForeignDatabaseWithATableOfTheStoresNameIsNeverChanged) {
    const std::array<const char*, 3> schemas = {
        "CREATE TABLE registry_values (key_path TEXT, name TEXT, type INTEGER, data BLOB)",
        "CREATE TABLE registry_values (id INTEGER PRIMARY KEY, payload TEXT)",
        "CREATE TABLE registry_values (key_path TEXT NOT NULL COLLATE NOCASE, name TEXT NOT "
        "NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY "
        "(key_path, name)) WITHOUT ROWID; CREATE TABLE accounts (owner TEXT)"};
    for (const char* schema : schemas) {
        fs::remove(file);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, schema, nullptr, nullptr, nullptr), SQLITE_OK) << schema;
        sqlite3_close(raw);
        const auto before = directoryBytes(storeDir);
        SqliteRegistry registry(file);
        EXPECT_EQ(registry.openKey(kKey), nullptr) << schema;
        EXPECT_NE(registry.lastFailure().find("no Tavrel settings"), std::string::npos)
            << registry.lastFailure();
        SettingsStore store(registry);
        const std::string report =
            registryErrorOf([&] { store.activationBookkeeping(); }).value_or("");
        EXPECT_EQ(report.substr(0, report.find('\n')), "Failed to set data for 'Build'");
        EXPECT_NE(report.find("no Tavrel settings"), std::string::npos) << report;
        EXPECT_TRUE(directoryBytes(storeDir) == before) << schema;
    }
}

// The readers' copy follows every change, and one that is damaged (a writer killed while
// rewriting it) is refused with the cause rather than read in part.
TEST_F(StoreTrustTest, TheReadersCopyFollowsEveryChangeAndADamagedOneIsRefused) {
    makeStore();
    const auto readCopy = [&](std::string& failure) {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        std::string colour;
        if (loadReadersCopy(file, raw, failure)) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(raw, "SELECT data FROM registry_values WHERE name = 'colorold'", -1,
                               &statement, nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                colour.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(raw);
        return colour;
    };
    std::string failure;
    for (const char* colour : {"clNavy", "clLime"}) {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        key.writeString("ColorOld", colour);
        EXPECT_EQ(readCopy(failure), std::string(colour) + '\0') << failure;
    }
    std::string copy = fileContents(readersCopyOf(file));
    copy[copy.size() - 3] ^= 0x55;
    writeFile(readersCopyOf(file), copy);
    EXPECT_EQ(readCopy(failure), "");
    EXPECT_NE(failure.find("damaged"), std::string::npos) << failure;
}

// A writer that ended after its commit and before folding its log in (killed, or the last
// to close could not fold it) leaves a log the next opening plays: nothing is lost. The
// same log beside an older copy of the database put over it is refused, since SQLite
// would merge the log's changes into the copy and undo the restore.
TEST_F(StoreTrustTest, ACopyOfTheDatabaseAloneOverAStoreWithAFullLogIsRefused) {
    makeStore();
    const auto writeColour = [&](const char* colour) {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.open().writeString("ColorOld", colour);
    };
    writeColour("clTeal");
    ASSERT_EQ(fs::file_size(storeDir / "settings.db-wal"), 0U);
    const std::string backup = fileContents(file);
    writeColour("clNavy");
    // The last change's log is left as a killed writer leaves it.
    const auto leaveTheLogFull = [&] {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_stmt* version = nullptr;
        sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &version, nullptr);
        ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
        const auto generation = sqlite3_column_int64(version, 0);
        sqlite3_finalize(version);
        const std::string change =
            "BEGIN IMMEDIATE; UPDATE registry_values SET data = CAST('clLime' || char(0) AS "
            "BLOB) WHERE name = 'ColorOld'; PRAGMA user_version = " +
            std::to_string(generation + 1) + "; COMMIT";
        ASSERT_EQ(sqlite3_exec(raw, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        ASSERT_GT(fs::file_size(storeDir / "settings.db-wal"), 0U);
    };
    leaveTheLogFull();
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        ASSERT_TRUE(key.isOpen()) << registry.lastFailure();
        EXPECT_EQ(key.readString("ColorOld"), "clLime");
    }

    leaveTheLogFull();
    writeFile(file, backup);
    const auto before = directoryBytes(storeDir);
    for (const auto access :
         {SqliteRegistry::Access::ReadWrite, SqliteRegistry::Access::ReadOnly}) {
        SqliteRegistry registry(file, access);
        EXPECT_EQ(registry.openKey(kKey), nullptr);
        EXPECT_NE(registry.lastFailure().find("a copy of the database was put over a store"),
                  std::string::npos)
            << registry.lastFailure();
    }
    EXPECT_TRUE(directoryBytes(storeDir) == before);
}

// What a member meets when the log or its index is missing (an administrator's tool
// removed them) or is something else than a regular file: the write is refused with a
// message that names the file and the cause, and nothing is made in the directory.
TEST_F(StoreTrustTest, AMissingOrPlantedLogIsRefusedWithItsCause) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "laying the store out as the package does needs root";
    }
    makeStore();
    layOutAsThePackageDoes();
    ASSERT_EQ(chmod(storeDir.c_str(), 0755), 0);
    const auto memberWrites = [&](std::string& failure) {
        int messages[2];
        if (pipe(messages) != 0) {
            return -1;
        }
        const int status = runInChild([&] {
            close(messages[0]);
            if (!becomeMember()) {
                return 20;
            }
            SqliteRegistry registry(file);
            SettingsStore store(registry);
            int code = 0;
            try {
                store.open().writeString("ColorOld", "clTeal");
            } catch (const RegistryError&) {
                code = 21;
            }
            const std::string& why = registry.lastFailure();
            if (write(messages[1], why.data(), why.size()) < 0) {
                return 22;
            }
            return code;
        });
        close(messages[1]);
        char buffer[4096];
        ssize_t n = 0;
        failure.clear();
        while ((n = read(messages[0], buffer, sizeof buffer)) > 0) {
            failure.append(buffer, static_cast<std::size_t>(n));
        }
        close(messages[0]);
        return status;
    };
    std::string failure;
    ASSERT_EQ(memberWrites(failure), 0) << failure;

    fs::remove(storeDir / "settings.db-wal");
    fs::remove(storeDir / "settings.db-shm");
    const auto before = directoryBytes(storeDir);
    EXPECT_EQ(memberWrites(failure), 21);
    EXPECT_NE(failure.find("settings.db-wal"), std::string::npos) << failure;
    EXPECT_TRUE(directoryBytes(storeDir) == before);
    // Root's next change makes them again, as the database's owner and group have it.
    {
        SqliteRegistry registry(file);
        SettingsStore store(registry);
        store.open().writeString("ColorOld", "clNavy");
    }
    for (const char* name : {"settings.db-wal", "settings.db-shm"}) {
        struct stat status {};
        ASSERT_EQ(lstat((storeDir / name).c_str(), &status), 0) << name;
        EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
        EXPECT_EQ(status.st_uid, 0U) << name;
        EXPECT_EQ(status.st_gid, kStoreGroup) << name;
        EXPECT_EQ(status.st_mode & 07777, 0660U) << name;
    }
    ASSERT_EQ(memberWrites(failure), 0) << failure;
    fs::remove(storeDir / "settings.db-wal");

    ASSERT_EQ(mkfifo((storeDir / "settings.db-wal").c_str(), 0660), 0);
    ASSERT_EQ(chown((storeDir / "settings.db-wal").c_str(), 0, kStoreGroup), 0);
    EXPECT_EQ(memberWrites(failure), 21);
    EXPECT_NE(failure.find("settings.db-wal is a named pipe"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("No such device"), std::string::npos) << failure;
}

}  // namespace
}  // namespace tavrel
