#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/fixtures/found_entry.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/platform/find_first_cases.h"

namespace tavrel {
namespace {

using testing::entryOf;
using testing::TempDir;

TEST(ErrnoMappingTest, Table) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},     {ENOTDIR, 3},        {ENAMETOOLONG, 3}, {EMFILE, 4},      {ENFILE, 4},
        {EACCES, 5},     {EPERM, 5},          {EROFS, 5},        {EISDIR, 5},      {ETXTBSY, 32},
        {EBUSY, 32},     {ENOSPC, 112},       {EIO, 1117},       {ETIMEDOUT, 121}, {ENOTCONN, 64},
        {EHOSTDOWN, 53}, {ENETUNREACH, 1231}, {ESTALE, 64},      {ENXIO, 55},      {ENOSYS, 1}};
    for (const auto& [error, code] : cases) {
        EXPECT_EQ(inOutCodeOfErrno(error), code) << "errno " << error;
    }
}

// Whatever the kernel answers, the message never names another failure's cause: an errno
// without a counterpart gets a code of the range Windows leaves to applications.
TEST(ErrnoMappingTest, NoErrnoPassesThroughAsAnUnrelatedCode) {
    for (int error = 1; error < 4096; ++error) {
        const int code = inOutCodeOfErrno(error);
        if (code >= kOwnErrnoCodeBase) {
            EXPECT_EQ(code, ownErrnoCode(error));
            EXPECT_EQ(InOutError(code).what(), "I/O error " + std::to_string(code));
        }
    }
    for (const int error : {EINTR, EXDEV, EEXIST, ENOTEMPTY}) {
        EXPECT_EQ(inOutCodeOfErrno(error), ownErrnoCode(error)) << "errno " << error;
    }
}

class PosixFileSystemTest : public ::testing::Test {
protected:
    TempDir m_dir;
    PosixFileSystem m_fs;
};

TEST_F(PosixFileSystemTest, DirectoryTestTakesBackslashesAsSeparators) {
    m_dir.makeDir("server/share/dir");
    m_dir.makeFile("server/share/file");
    const std::string base = m_dir.str();
    EXPECT_TRUE(m_fs.isDirectory(base + "\\server\\share\\dir"));
    EXPECT_TRUE(m_fs.isDirectory(base + "\\server\\share\\dir\\"));
    EXPECT_FALSE(m_fs.isDirectory(base + "\\server\\share\\file"));
    EXPECT_FALSE(m_fs.isDirectory(base + "\\server\\missing"));
    EXPECT_FALSE(m_fs.isDirectory(""));
}

TEST_F(PosixFileSystemTest, FindFirstExactAndWildcard) {
    m_dir.makeFile("a/pstudent.dbf", 10);
    m_dir.makeDir("a/sub.dbf");
    const std::string dir = m_dir.str() + "\\a";

    const auto exact = entryOf(m_fs, dir + "\\pstudent.dbf");
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->name, "pstudent.dbf");
    EXPECT_FALSE(exact->isDirectory);

    const auto wild = entryOf(m_fs, dir + "\\pst*.d?f");
    ASSERT_TRUE(wild);
    EXPECT_EQ(wild->name, "pstudent.dbf");
    EXPECT_EQ(wild->lastWriteUtc, exact->lastWriteUtc);

    const auto sub = entryOf(m_fs, dir + "\\sub.*");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isDirectory);

    EXPECT_FALSE(entryOf(m_fs, dir + "\\*.txt"));
    EXPECT_FALSE(entryOf(m_fs, dir + "\\missing.dbf"));
    EXPECT_FALSE(entryOf(m_fs, m_dir.str() + "\\?\\pstudent.dbf"));  // wildcard in a directory
    EXPECT_FALSE(entryOf(m_fs, dir + "\\"));
}

// The same tables run against the Windows backend.
TEST_F(PosixFileSystemTest, FindFirstWithWildcardsAnswersAsWindowsDoes) {
    testing::expectFindFirstCases(
        m_dir, m_fs, [](const std::filesystem::path& dir) { return dir.string(); },
        testing::FindFirstRules::linux);
}

TEST_F(PosixFileSystemTest, FindFirstPatternsFindTheNamesWindowsFinds) {
    testing::expectPatternTable(
        m_dir, m_fs, [](const std::filesystem::path& dir) { return dir.string(); },
        testing::FindFirstRules::linux);
}

// A volume's root lists no "." or "..": on Linux the root of the tree and of every mount.
TEST_F(PosixFileSystemTest, AVolumeRootFindsNoDotEntry) {
    for (const char* root : {"/", "/proc/"}) {
        SCOPED_TRACE(root);
        struct statx st {};
        if (::statx(AT_FDCWD, root, 0, STATX_TYPE, &st) != 0 ||
            (std::string(root) != "/" && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0)) {
            continue;  // not a mount here
        }
        const auto entry = m_fs.findFirst(std::string(root) + "*").entry;
        ASSERT_TRUE(entry.has_value());
        EXPECT_NE(entry->name, ".");
        EXPECT_NE(entry->name, "..");
    }
    // Below the root, the directory itself is found first.
    m_dir.makeFile("below/!first", 1);
    const auto below = m_fs.findFirst(m_dir.str() + "/below/*").entry;
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->name, ".");
    EXPECT_TRUE(below->isDirectory);
}

// Names Windows cannot hold (a trailing dot or space, a wildcard character) can exist on
// Linux: a name that exists exactly as written is the one found, and otherwise the name as
// Win32 reads it.
TEST_F(PosixFileSystemTest, FindFirstTakesANameThatExistsAsWrittenFirst) {
    struct Case {
        const char* label;
        std::vector<const char*> entries;
        const char* pattern;
        const char* found;  // or nullptr for none
    };
    const std::vector<Case> cases = {
        {"exact-with-space", {"pstudent.dbf ", "pstudent.dbf"}, "pstudent.dbf ", "pstudent.dbf "},
        {"only-with-space", {"pstudent.dbf "}, "pstudent.dbf ", "pstudent.dbf "},
        {"trimmed-when-absent", {"pstudent.dbf"}, "pstudent.dbf  ", "pstudent.dbf"},
        {"exact-with-dot", {"a.", "a"}, "a.", "a."},
        {"trimmed-dot-when-absent", {"a"}, "a.", "a"},
        {"stored-name-is-not-trimmed", {"a."}, "a", nullptr},
        // "a*." ends in DOS_STAR, which never takes a name's last dot.
        {"no-extension-skips-trailing-dot", {"a.", "ab"}, "a*.", "ab"},
        {"star-finds-trailing-space-first", {"a ", "a.b"}, "a*", "a "},
        {"literal-question-mark", {"a?", "a0"}, "a?", "a?"},
        {"question-mark-without-literal", {"a0", "a1"}, "a?", "a0"},
        {"literal-quote", {"a\"b", "a.b"}, "a\"b", "a\"b"},
        {"quote-as-dos-dot", {"a.b"}, "a\"b", "a.b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string entry : c.entries) {
            m_dir.makeFile(std::string(c.label) + "/" + entry, 10);
        }
        const auto entry = entryOf(m_fs, m_dir.str() + "\\" + c.label + "\\" + c.pattern);
        if (c.found == nullptr) {
            EXPECT_FALSE(entry.has_value()) << entry->name;
        } else if (!entry.has_value()) {
            ADD_FAILURE() << "nothing found for \"" << c.pattern << "\"";
        } else {
            EXPECT_EQ(entry->name, c.found);
        }
    }
}

// A \\?\ path takes its names as written, so a trailing dot or space stays.
TEST_F(PosixFileSystemTest, VerbatimPathKeepsTrailingDotsAndSpaces) {
    m_dir.makeFile("v/pstudent.dbf", 10);
    m_dir.makeFile("v/x. ", 20);
    const std::string dir = "\\\\?\\" + m_dir.str() + "\\v\\";
    const auto kept = entryOf(m_fs, dir + "x. ");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->name, "x. ");
    EXPECT_FALSE(entryOf(m_fs, dir + "pstudent.dbf ").has_value());
    const auto wild = entryOf(m_fs, dir + "p*.dbf");
    ASSERT_TRUE(wild.has_value());
    EXPECT_EQ(wild->name, "pstudent.dbf");
    EXPECT_TRUE(m_fs.isDirectory(dir));
    EXPECT_EQ(m_fs.openForLength(dir + "x. ").length, 20);
}

// The open and the directory test read a name as the look-up does.
TEST_F(PosixFileSystemTest, OpenAndDirectoryTestDropTrailingDotsAndSpaces) {
    m_dir.makeFile("o/pstudent.dbf", 1500);
    m_dir.makeFile("o/both.dbf", 100);
    m_dir.makeFile("o/both.dbf ", 200);
    m_dir.makeDir("o/sub");
    const std::string dir = m_dir.str() + "\\o\\";
    EXPECT_EQ(m_fs.openForLength(dir + "pstudent.dbf ").length, 1500);
    EXPECT_EQ(m_fs.openForLength(dir + "pstudent.dbf.. ").length, 1500);
    EXPECT_EQ(m_fs.openForLength(dir + "both.dbf ").length, 200);  // the exact name first
    EXPECT_EQ(m_fs.openForLength(dir + "both.dbf.").length, 100);
    EXPECT_TRUE(m_fs.isDirectory(dir + "sub. "));
    EXPECT_TRUE(m_fs.isDirectory(dir + "sub\\"));
    EXPECT_FALSE(m_fs.isDirectory(dir + "sub\\x "));
    try {
        m_fs.openForLength(dir + "missing.dbf ");
        ADD_FAILURE() << "opened a missing file";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.code(), 2);
    }
}

TEST_F(PosixFileSystemTest, FindFirstReportsTheModificationTime) {
    m_dir.makeFile("t.dbf", 0, testing::utcTime(1998, 7, 23, 11, 20, 22));
    const auto entry = entryOf(m_fs, m_dir.str() + "\\t.dbf");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->lastWriteUtc.seconds, 901192822);
}

TEST_F(PosixFileSystemTest, LengthWithoutChangingTheFile) {
    const auto f = m_dir.makeFile("f.dbf", 12345, testing::utcTime(2001, 1, 1));
    const auto before = std::filesystem::last_write_time(f);
    EXPECT_EQ(m_fs.openForLength(m_dir.str() + "\\f.dbf").length, 12345);
    EXPECT_EQ(std::filesystem::last_write_time(f), before);
    EXPECT_EQ(std::filesystem::file_size(f), 12345u);
}

TEST_F(PosixFileSystemTest, OpenFailuresCarryTheirCodes) {
    m_dir.makeFile("plain");
    m_dir.makeDir("dir");
    const std::pair<std::string, int> cases[] = {
        {m_dir.str() + "/missing", 2},
        {m_dir.str() + "/plain/below", 3},
        {m_dir.str() + "/" + std::string(300, 'x'), 3},
        {m_dir.str() + "/dir", 5},  // Windows refuses a directory opened as a file
        {"/proc/self/exe", 32},     // a running program cannot be opened for writing
    };
    for (const auto& [path, code] : cases) {
        try {
            m_fs.openForLength(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const InOutError& e) {
            EXPECT_EQ(e.code(), code) << path;
        }
    }
}

// A device, a pipe or a socket at a copy's name is neither found nor opened, in either
// mode: the window's read-and-write open would otherwise act on a device (a watchdog is
// armed by an open) and show it as a copy of no bytes.
TEST_F(PosixFileSystemTest, OnlyRegularFilesAreFoundOrOpened) {
    ASSERT_EQ(::mkfifo((m_dir.str() + "/pipe").c_str(), 0666), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = m_dir.str() + "/socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string names[] = {"/dev/null", "/dev/zero", m_dir.str() + "/pipe", socketPath};
    for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly}) {
        PosixFileSystem fs(mode);
        for (const std::string& name : names) {
            const bool readWrite = mode == OpenMode::ReadWrite;
            EXPECT_FALSE(entryOf(fs, name)) << name << " read-write " << readWrite;
            try {
                fs.openForLength(name);
                ADD_FAILURE() << "opened " << name << " read-write " << readWrite;
            } catch (const InOutError& e) {
                EXPECT_EQ(e.code(), 2) << name << " read-write " << readWrite;
            }
        }
    }
    ::close(listening);
}

// Root ignores file permissions, so the check of a read-only file runs in a child
// that gives up its privileges first.
TEST_F(PosixFileSystemTest, ReadOnlyFileIsAccessDenied) {
    const auto f = m_dir.makeFile("readonly.dbf", 5);
    // The child must be able to search the directory after it changes user. Otherwise the
    // directory itself would refuse access, and the same code 5 would come back without the file's
    // mode being tested.
    std::filesystem::permissions(m_dir.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(f, std::filesystem::perms(0444));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because a process that has given up root's user id may no
        // longer change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(100);
        }
        try {
            PosixFileSystem fs;
            fs.openForLength(f.string());
            // _exit ends the child at once, without running the destructors and exit handlers it
            // inherited, which belong to the parent's test run. Status 0 means the open succeeded,
            // and that fails the test.
            _exit(0);
        } catch (const InOutError& e) {
            _exit(e.code());
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited by itself, not for one killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

// Where /proc is not mounted a found file cannot be reopened through its descriptor: it is
// then opened by its name, and measured as ever. The child hides /proc in a mount
// namespace of its own; the statuses above 100 say why it could not.
TEST_F(PosixFileSystemTest, AFoundFileOpensWithoutProc) {
    const auto f = m_dir.makeFile("data/pstudent.dbf", 1234);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
            _exit(101);
        }
        if (::access("/proc/self/fd", F_OK) == 0) {
            _exit(102);
        }
        try {
            PosixFileSystem fs;
            FileSystem::Found found = fs.findFirst(f.string());
            if (!found.entry || !found.file) {
                _exit(103);
            }
            _exit(found.file->open().length == 1234 ? 0 : 104);
        } catch (const InOutError& e) {
            _exit(e.code());
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 101) {
        GTEST_SKIP() << "no mount namespace of its own can be made here (needs root or "
                        "unprivileged user namespaces)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tavrel
