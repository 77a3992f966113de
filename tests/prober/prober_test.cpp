/*
 * Runs the same questions through a file system that works in this process and through one that
 * has a separate prober process answer, and expects the two to agree on results, lengths, write
 * times and error codes. Other tests follow the prober's life: its start at the first call, what
 * it holds open, its end when its channel closes and its replacement after a kill. Special files,
 * overlong paths and a hung share show which calls must fail while the prober goes on serving. The
 * last tests start no process and hand the channel's encoding and framing raw bytes.
 */
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sha256.h"
#include "prober/channel.h"
#include "prober/prober_file_system.h"
#include "tests/cli/program_runner.h"
#include "tests/fixtures/found_entry.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/prober/dead_share.h"

namespace tavrel::prober {
namespace {

namespace fs = std::filesystem;
using testing::entryOf;
using testing::TempDir;

// Long enough for anything that must happen on a loaded machine; only a bound on a hang.
constexpr int kPatienceMs = 30000;

// GoogleTest builds a new fixture object for every test, so each test starts with a temporary
// directory of its own and no test sees the files of another.
class ProberTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ProberTest, TheDirectoryTestFollowsLinksAndAnswersThroughTheProber) {
    dir.makeFile("data/file.dbf", 10);
    dir.makeDir("data/sub");
    const fs::path data = dir.path() / "data";
    fs::create_directory_symlink(data / "sub", data / "to-sub");
    fs::create_symlink(data / "file.dbf", data / "to-file");
    fs::create_symlink(data / "gone", data / "dangling");
    fs::create_directory_symlink(data / "to-sub", data / "to-to-sub");
    struct Case {
        const char* name;
        bool directory;
    };
    // A link counts as what its chain ends at, so to-to-sub passes through two links and is still
    // a directory. A dangling link, a missing name and a name below a regular file are plain false
    // answers, not exceptions; an exception here would fail the test.
    const Case cases[] = {
        {"sub", true},      {"to-sub", true},    {"to-to-sub", true}, {"file.dbf", false},
        {"to-file", false}, {"dangling", false}, {"gone", false},     {"file.dbf/x", false},
    };
    // Both are asked, because the expected value is written out in the table: agreement alone
    // would also hold if both were wrong in the same way.
    PosixFileSystem here(OpenMode::ReadOnly);
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (data / c.name).string();
        EXPECT_EQ(here.isDirectory(path), c.directory);
        EXPECT_EQ(prober.isDirectory(path), c.directory);
    }
}

// The in-process file system supplies the expected answers, so this test fixes no absolute
// results. It shows that passing through the channel changes neither a value nor an error code.
TEST_F(ProberTest, AnswersAsTheFileSystemOfThisProcessDoes) {
    dir.makeFile("data/PStudent.dbf", 1234);
    dir.makeFile("data/other.txt", 5);
    dir.makeDir("data/sub.dbf");
    const std::string data = dir.str() + "/data";
    struct Case {
        const char* what;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"a directory", data},
        {"a directory with a trailing backslash", data + "\\"},
        {"a file", data + "/PStudent.dbf"},
        {"a file named with backslashes", data + "\\PStudent.dbf"},
        {"a wildcard", data + "/p*.dbf"},
        {"a wildcard that names a directory", data + "/s?b.*"},
        {"nothing there", data + "/missing.dbf"},
        {"below a file", data + "/other.txt/x"},
    };
    // Both open modes are compared, since the mode is handed to each file system when it is built
    // and an open may succeed in one mode and fail in the other.
    for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly}) {
        PosixFileSystem here(mode);
        ProberFileSystem prober(TAVREL_PROBER_PROGRAM, mode);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(prober.isDirectory(c.path), here.isDirectory(c.path));
            const auto expected = entryOf(here, c.path);
            const auto got = entryOf(prober, c.path);
            // This must stop the test on a mismatch, because the block below dereferences both
            // optionals on the strength of the expected one alone.
            ASSERT_EQ(got.has_value(), expected.has_value());
            if (expected) {
                EXPECT_EQ(got->name, expected->name);
                EXPECT_EQ(got->isDirectory, expected->isDirectory);
                EXPECT_EQ(got->lastWriteUtc, expected->lastWriteUtc);
            }
            // Zero stands for an open that succeeded. A failure replaces it with the code of the
            // exception and leaves the length at -1.
            int expectedCode = 0;
            std::int64_t expectedLength = -1;
            try {
                expectedLength = here.openForLength(c.path).length;
            } catch (const InOutError& failure) {
                expectedCode = failure.code();
            }
            // Guarded because both calls throw for a path that cannot be opened, and that
            // exception would leave the test before the codes are compared.
            if (expectedCode == 0) {
                EXPECT_EQ(prober.openForLength(c.path).lastWriteUtc,
                          here.openForLength(c.path).lastWriteUtc);
            }
            // Covers all four combinations. If both succeed, the lengths are compared; if both
            // fail, the codes are. If the prober alone succeeds, the second expectation fails
            // because the expected code is not 0; if it alone fails, its code is compared with 0.
            try {
                EXPECT_EQ(prober.openForLength(c.path).length, expectedLength);
                EXPECT_EQ(expectedCode, 0);
            } catch (const InOutError& failure) {
                EXPECT_EQ(failure.code(), expectedCode);
            }
        }
    }
}

// What a process holds open: descriptor number to what it names. A descriptor closed
// while the list is read is left out.
std::map<int, std::string> descriptorsOf(long pid) {
    std::map<int, std::string> open;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        // With an error_code a link that has vanished since it was listed sets the error instead
        // of throwing, and the entry is skipped.
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error) {
            open[std::stoi(entry.path().filename().string())] = target.string();
        }
    }
    return open;
}

// Reads the parent's id from the process's stat line. The search runs from the last closing
// parenthesis, since the command may contain one itself: "12 (a) b) S 1" leaves "S 1", which gives
// 1. The process must still exist, because an empty text makes substr throw.
long parentOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // pid (comm) state ppid ...; the command may hold spaces and parentheses.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    return parent;
}

TEST_F(ProberTest, TheProberKeepsNothingOfItsCallerAndEndsWithItsChannel) {
    // Held by pointer so that the test can destroy it at a chosen moment and watch the process
    // end.
    auto prober = std::make_unique<ProberFileSystem>(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    EXPECT_FALSE(prober->proberProcessId().has_value());  // started at the first call only
    EXPECT_TRUE(prober->isDirectory(dir.str()));
    const auto pid = prober->proberProcessId();
    ASSERT_TRUE(pid.has_value());
    // It said where it keeps its locks: a directory of this user's alone.
    const std::string locks = prober->lockDirectory();
    ASSERT_FALSE(locks.empty());
    struct stat st {};
    ASSERT_EQ(::stat(locks.c_str(), &st), 0) << locks;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    // The mask keeps the permission bits of group and others: mode 0700 leaves 0 and passes, while
    // 0750 leaves 050 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Its standard streams lead nowhere, and its channel is all it has of its caller;
    // besides, it holds only its own directory of locks, the lock files in it (the call
    // that answered may still be letting go of its location's lock) and the mount table
    // it finds each location's file system in.
    std::error_code error;
    // The links under /proc show resolved paths, so the lock directory has to be resolved too
    // before prefixes are compared. The slash at the end keeps out a sibling whose name merely
    // begins the same way.
    const std::string lockFiles = fs::weakly_canonical(locks, error).string() + "/";
    auto open = descriptorsOf(*pid);
    // Drops the descriptors the prober may hold for its own work. Numbers 0 to 3 are never
    // dropped, whatever they name, so they are still there to be checked below.
    std::erase_if(open, [&lockFiles](const auto& fd) {
        return fd.first > 3 &&
               ((fd.second.find("tavrel") != std::string::npos && fs::is_directory(fd.second)) ||
                (fd.second.starts_with(lockFiles) && fd.second.ends_with(".lock")) ||
                fd.second.ends_with("/mountinfo"));
    });
    // Anything inherited from this process beyond the four expected descriptors raises the count
    // and fails here.
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(open.at(0), "/dev/null");
    EXPECT_EQ(open.at(1), "/dev/null");
    EXPECT_EQ(open.at(2), "/dev/null");
    EXPECT_EQ(open.at(3).rfind("socket:", 0), 0u) << open.at(3);
    // Detached by setsid (its own process group, no terminal) and not our child: nobody here
    // ever waits for it.
    EXPECT_EQ(::getsid(static_cast<pid_t>(*pid)), static_cast<pid_t>(*pid));
    EXPECT_NE(::getpgid(static_cast<pid_t>(*pid)), ::getpgrp());
    EXPECT_NE(parentOf(*pid), static_cast<long>(::getpid()));
    // Once its channel closes it ends by itself.
    prober.reset();
    // The prober is not a child of this process, so waitpid cannot report its end; the helper gets
    // its process id and a time limit instead.
    EXPECT_TRUE(testing::waitUntilAtMost({static_cast<pid_t>(*pid)}, 0, kPatienceMs).empty());
}

TEST_F(ProberTest, APathTooLongForTheChannelIsNotThereAndTheProberGoesOn) {
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    ASSERT_TRUE(prober.isDirectory(dir.str()));
    const auto pid = prober.proberProcessId();
    // The name alone is one byte longer than the largest body, so no request that carries this
    // path can fit in a frame.
    const std::string huge = dir.str() + "/" + std::string(kMaxBody + 1, 'a');
    EXPECT_FALSE(prober.isDirectory(huge));
    EXPECT_FALSE(entryOf(prober, huge + "/pstudent.dbf").has_value());
    EXPECT_THROW(prober.openForLength(huge + "/pstudent.dbf"), InOutError);
    EXPECT_TRUE(prober.isDirectory(dir.str()));
    // The same process id shows that the oversized requests neither ended the prober nor made the
    // client replace it.
    EXPECT_EQ(prober.proberProcessId(), pid);
}

TEST_F(ProberTest, ALocationTooLongForTheChannelIsUnreachableAndTheOthersAreChecked) {
    dir.makeFile("healthy/pstudent.dbf", 2000);
    const auto store = dir.path() / "store" / "settings.db";
    // The overlong location comes first, so the healthy one is reached only if the check goes on
    // after it.
    testing::writeLocationSettings(
        store, {dir.str() + "/" + std::string(kMaxBody + 1, 'a'), dir.str() + "/healthy"});
    const auto result =
        testing::runShell(testing::shellQuote(TAVREL_CHECK_PROGRAM) +
                          " --format nagios --settings " + testing::shellQuote(store.string()));
    // The overlong location accounts for the three unreachable copies, and the one file made under
    // healthy is the copy that is current. Status 2 goes with the CRITICAL at the start of the
    // output.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output.rfind("TAVREL CRITICAL: 2 locations, 1 copy current, 3 unreachable", 0),
              0u)
        << result.output.substr(0, 300);
}

TEST_F(ProberTest, AProberThatEndsIsStartedAgain) {
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    ASSERT_TRUE(prober.isDirectory(dir.str()));
    const auto first = prober.proberProcessId();
    ASSERT_TRUE(first.has_value());
    ::kill(static_cast<pid_t>(*first), SIGKILL);
    // The kill is only a request to the kernel. Without waiting for the process to disappear, the
    // next call might still reach the old prober.
    ASSERT_TRUE(testing::waitUntilAtMost({static_cast<pid_t>(*first)}, 0, kPatienceMs).empty());
    // The call that finds it gone reports it; the next one has a new prober.
    bool answered = false;
    // Either outcome is accepted: this call may already be answered, or it may fail with exactly
    // this message. In the second case the repeated call must succeed, as an exception from inside
    // the handler would fail the test.
    try {
        answered = prober.isDirectory(dir.str());
    } catch (const Error& failure) {
        EXPECT_STREQ(failure.what(), "The prober ended before it answered");
        answered = prober.isDirectory(dir.str());
    }
    EXPECT_TRUE(answered);
    EXPECT_NE(prober.proberProcessId(), first);
}

TEST_F(ProberTest, AMissingProberIsAnErrorWithItsReason) {
    // Building the object does not fail even though the program is missing, because the prober is
    // started by the first call. That is why the try block holds the call and not the constructor.
    ProberFileSystem prober((dir.path() / "no-such-prober").string(), OpenMode::ReadOnly);
    try {
        prober.isDirectory(dir.str());
        ADD_FAILURE() << "no failure";
    } catch (const Error& failure) {
        EXPECT_NE(std::string(failure.what()).find("Cannot start the prober"), std::string::npos)
            << failure.what();
    }
}

// Whether the file was opened since the watch began, by anyone.
class OpenWatch {
public:
    // The watch counts from here, so it has to be created before the calls it is to observe.
    // IN_NONBLOCK lets a read with no event waiting return at once rather than block the test.
    explicit OpenWatch(const fs::path& file) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(m_fd, file.c_str(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_fd); }
    // Reading takes the waiting events off the queue, so a second call reports just the opens that
    // came after the first. With nothing waiting, read gives -1 and the answer is false.
    bool opened() const {
        alignas(inotify_event) char buffer[4096];
        return ::read(m_fd, buffer, sizeof buffer) > 0;
    }

private:
    int m_fd;
};

// In either mode: the window's read-and-write open would act on a device as it opened it.
TEST_F(ProberTest, ASpecialFileIsNotThereAndIsNeverOpened) {
    const fs::path fifo = dir.path() / "queue.dbf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
        // A new watch for each mode keeps an open made in one mode from being counted against the
        // other.
        OpenWatch watch(fifo);
        ProberFileSystem prober(TAVREL_PROBER_PROGRAM, mode);
        EXPECT_FALSE(entryOf(prober, fifo.string()).has_value());
        // The wildcard matches the FIFO by listing the directory, a different way to the same
        // entry, and has to leave it out as well.
        EXPECT_FALSE(entryOf(prober, dir.str() + "/queue.*").has_value());
        // Nor is it kept for an open: what a look-up keeps is a path, never an open file.
        EXPECT_FALSE(prober.findFirst(fifo.string()).entry.has_value());
        try {
            prober.openForLength(fifo.string());
            ADD_FAILURE() << "a FIFO was measured";
        } catch (const InOutError& failure) {
            // The same code as for a missing file, so a caller needs no special case for a FIFO.
            EXPECT_EQ(failure.code(), 2);
        }
        // Asked after all the calls, so that it covers both look-ups, the search and the open.
        EXPECT_FALSE(watch.opened());
    }
}

TEST_F(ProberTest, ContentIsReadByTheProberAsHereAndOnlyFromRegularFiles) {
    std::ofstream(dir.path() / "abc.dbf", std::ios::binary) << "abc";
    dir.makeFile("empty.dbf", 0);
    dir.makeDir("sub.dbf");
    const fs::path fifo = dir.path() / "queue.dbf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    OpenWatch watch(fifo);
    PosixFileSystem here(OpenMode::ReadWrite);
    // The window's open mode too: content is only ever read.
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadWrite);
    // One set of expectations runs against both file systems, so the prober must match the fixed
    // values and not merely the local one.
    for (FileSystem* fileSystem : std::initializer_list<FileSystem*>{&here, &prober}) {
        const FileSystem::Content abc = fileSystem->readContent(dir.str() + "\\abc.dbf");
        // The well-known SHA-256 example for the three bytes "abc", which checks the digest
        // independently of the program's own hashing.
        EXPECT_EQ(hexOf(abc.sha256),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(abc.bytesRead, 3);
        EXPECT_EQ(abc.length, 3);
        ASSERT_TRUE(abc.lastWriteUtc.has_value());
        EXPECT_EQ(*abc.lastWriteUtc, entryOf(here, dir.str() + "/abc.dbf")->lastWriteUtc);
        // An empty file is a successful read of zero bytes, not a failure.
        EXPECT_EQ(fileSystem->readContent(dir.str() + "/empty.dbf").bytesRead, 0);
        // A missing file, a directory with a file's name and a FIFO must be indistinguishable to
        // the caller.
        for (const std::string& path :
             {dir.str() + "/missing.dbf", dir.str() + "/sub.dbf", fifo.string()}) {
            SCOPED_TRACE(path);
            try {
                fileSystem->readContent(path);
                ADD_FAILURE() << "read";
            } catch (const InOutError& failure) {
                EXPECT_EQ(failure.code(), 2);  // not there, as the check counts it
            }
        }
    }
    EXPECT_FALSE(watch.opened());
}

TEST_F(ProberTest, AReadOfADeadShareGivenUpReturnsAtOnce) {
#ifndef TAVREL_SLOWFS_PROGRAM
    GTEST_SKIP() << "built without libfuse 3, so there is no FUSE file system to mount";
#else
    testing::DeadShare share(TAVREL_SLOWFS_PROGRAM, dir.path() / "backing", dir.path() / "mnt");
    if (!share.problem().empty()) {
        GTEST_SKIP() << share.problem();
    }
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    auto giveUp = std::make_shared<GiveUp>();
    // The read runs in its own thread because it blocks on the hung share, while this thread has
    // to stay free to trigger the give-up. The scope ties the shared GiveUp object to the calls
    // made in that thread.
    std::thread reader([&] {
        GiveUpScope scope(giveUp);
        EXPECT_THROW(prober.readContent(share.hungLocation() + "copy.dbf"), InOutError);
    });
    // The trigger must wait until the call really hangs in the share; given up earlier, the read
    // would not show that a stuck call can be left.
    ASSERT_TRUE(share.waitForHungCall(kPatienceMs));
    giveUp->trigger();
    reader.join();  // the call stuck in the prober holds this thread no longer
    // The prober still answers other calls meanwhile.
    EXPECT_TRUE(prober.isDirectory(dir.str()));
    share.end();
#endif
}

TEST(ChannelTest, MalformedBodiesAreRefused) {
    Request request;
    request.id = 7;
    request.kind = Kind::FindToOpen;
    request.path = "/a/b*";
    auto body = encode(request);
    const auto back = decodeRequest(body);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->path, request.path);
    EXPECT_EQ(back->id, 7u);
    // The kind follows four bytes of id, so {1, 0, 0} ends inside the id and {1, 0, 0, 0, 99} is
    // complete up to a kind that does not exist. The four bytes of 255 in the last entry claim a
    // length of 4294967295 with nothing behind them.
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {1, 0, 0},
        std::vector<unsigned char>(body.begin(), body.end() - 1),  // cut short
        [&] {
            auto longer = body;
            longer.push_back(0);  // trailing bytes
            return longer;
        }(),
        {1, 0, 0, 0, 99},                         // unknown kind
        {1, 0, 0, 0, 12, 1, 255, 255, 255, 255},  // a name longer than the body
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(decodeRequest(b).has_value());
    }
    // Index 5 is the entry with the oversized name. An entry inserted before it would change what
    // is tested here.
    EXPECT_FALSE(decodeAnswer(bad[5]).has_value());

    // The content answer, with and without its digest, reads back as it was written.
    Answer content;
    content.id = 9;
    content.kind = Kind::Content;
    // The first and last bytes of the digest get different values, so a digest that is shifted,
    // reversed or cut short does not compare equal.
    content.sha256[0] = 0xab;
    content.sha256[31] = 0x01;
    content.bytesRead = 51;
    content.length = 51;
    content.stamp = FileTime{1797948000, 42};
    const auto read = decodeAnswer(encode(content));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->sha256, content.sha256);
    EXPECT_EQ(read->bytesRead, 51);
    EXPECT_EQ(read->length, 51);
    EXPECT_EQ(read->stamp, content.stamp);
    // A failed answer carries no digest, so it has to be decodable with the content fields left as
    // they were.
    Answer failed;
    failed.kind = Kind::Content;
    failed.errorCode = 5;
    const auto readFailed = decodeAnswer(encode(failed));
    ASSERT_TRUE(readFailed.has_value());
    EXPECT_EQ(readFailed->errorCode, 5);
    auto cut = encode(content);
    cut.pop_back();
    EXPECT_FALSE(decodeAnswer(cut).has_value());
}

TEST(ChannelTest, FramesAreReadWholeHoweverTheyArrive) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const std::vector<std::vector<unsigned char>> bodies = {
        {1, 2, 3}, {}, std::vector<unsigned char>(40000, 7), {9}};
    // The first two in one piece, the third cut in two, the last byte by byte.
    std::vector<unsigned char> stream;
    std::vector<std::size_t> frameEnds;
    // A frame is the body's length in four bytes, lowest first, followed by the body. A length of
    // 40000 is written as 64, 156, 0, 0, and the empty body is a frame of four zero bytes.
    for (const auto& body : bodies) {
        const auto size = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) {
            stream.push_back(static_cast<unsigned char>(size >> (8 * i)));
        }
        stream.insert(stream.end(), body.begin(), body.end());
        frameEnds.push_back(stream.size());
    }
    // Writing happens in a second thread because a write of this size may block until the other
    // end is read.
    std::thread writer([&] {
        // The frames end at 7, 11, 40015 and 40020, so the pieces end at 11, 20012 and 40015. The
        // second cut falls inside the large body, and the last five bytes go out singly, which
        // splits even a length field.
        const std::size_t pieces[] = {frameEnds[1], frameEnds[1] + 20001, frameEnds[2]};
        std::size_t at = 0;
        for (const std::size_t end : pieces) {
            ASSERT_EQ(::write(ends[1], stream.data() + at, end - at),
                      static_cast<ssize_t>(end - at));
            at = end;
        }
        for (; at < stream.size(); ++at) {
            ASSERT_EQ(::write(ends[1], stream.data() + at, 1), 1);
        }
        // Then a frame longer than any body may be.
        const unsigned char tooLong[] = {0, 0, 0, 0x7f};
        // Lowest byte first, this is a length of 2130706432.
        ASSERT_EQ(::write(ends[1], tooLong, sizeof tooLong), 4);
    });
    FrameReader reader(ends[0]);
    for (const auto& body : bodies) {
        const auto frame = reader.next();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, body);
    }
    // No body follows and the writing end is still open, so the reader must refuse the frame by
    // its length alone; waiting for the bytes would hang.
    EXPECT_FALSE(reader.next().has_value());
    writer.join();
    ::close(ends[1]);
    ::close(ends[0]);
}

}  // namespace
}  // namespace tavrel::prober
