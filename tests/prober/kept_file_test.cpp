// A look-up that keeps what it found: the open that follows opens exactly that file, and
// whatever is kept is let go of when the program lets it go, gives up, or ends the channel.

#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "check/cell_check.h"
#include "check/check_run.h"
#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_file_system.h"
#include "prober/channel.h"
#include "prober/prober_file_system.h"
#include "prober/prober_start.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/one_cell_check.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/prober/dead_share.h"

namespace tavrel::prober {
namespace {

namespace fs = std::filesystem;
using testing::setModified;
using testing::TempDir;
using testing::utcTime;

// Long enough for anything that must happen on a loaded machine; only a bound on a hang.
constexpr int kPatienceMs = 30000;

// Cuts the time to whole seconds since the epoch and sets the second field to 0, the form in which
// the tests expect file times.
FileTime fileTimeOf(std::chrono::system_clock::time_point when) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
    return FileTime{seconds.count(), 0};
}

// Whether the process holds a descriptor naming the file.
bool holds(long pid, const fs::path& file) {
    // Compares the link text of the open descriptors with the path, so the path must be spelled as
    // the kernel reports it. A descriptor closed during the walk gives an empty link and does not
    // match. The process must still exist, as opening its directory throws otherwise.
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == file) {
            return true;
        }
    }
    return false;
}

// Starts each test with data/pstudent.dbf, 10 bytes long and dated 9 March 2024, 13:00 UTC; the
// expectations below rest on these values.
class KeptFileTest : public ::testing::Test {
protected:
    KeptFileTest() {
        file = dir.makeFile("data/pstudent.dbf", 10);
        setModified(file, utcTime(2024, 3, 9, 13));
    }

    // Gives the file's name to a new file of another length and date.
    void replaceFile() {
        // Length and date both differ from the first file's, so either one tells which file
        // answered.
        const fs::path fresh = dir.makeFile("data/fresh.tmp", 25);
        setModified(fresh, utcTime(2024, 3, 10, 8));
        // The rename gives the name to another file and leaves the old one intact for whoever
        // holds it open. Writing over the old file instead would change the held file too, and the
        // tests could not tell the two apart.
        fs::rename(fresh, file);
    }

    TempDir dir;
    fs::path file;
};

TEST_F(KeptFileTest, TheOpenOpensTheFileTheLookUpFoundEvenWhenItsNameWasReplaced) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<FileSystem>(OpenMode)> make;
    };
    const Case cases[] = {
        {"in this process", [](OpenMode mode) { return std::make_unique<PosixFileSystem>(mode); }},
        {"through the prober",
         [](OpenMode mode) {
             return std::make_unique<ProberFileSystem>(TAVREL_PROBER_PROGRAM, mode);
         }},
    };
    for (const Case& c : cases) {
        for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
            SCOPED_TRACE(std::string(c.what) + (mode == OpenMode::ReadOnly ? ", read-only" : ""));
            file = dir.makeFile("data/pstudent.dbf", 10);
            setModified(file, utcTime(2024, 3, 9, 13));
            const auto system = c.make(mode);
            FileSystem::Found found = system->findFirst(file.string());
            ASSERT_TRUE(found.entry.has_value());
            ASSERT_TRUE(found.file);
            EXPECT_EQ(found.entry->name, "pstudent.dbf");
            EXPECT_FALSE(found.entry->isDirectory);
            EXPECT_EQ(found.entry->lastWriteUtc, fileTimeOf(utcTime(2024, 3, 9, 13)));

            replaceFile();
            // The name now names the new file...
            const FileSystem::Measured byName = system->findFirst(file.string()).file->open();
            EXPECT_EQ(byName.length, 25);
            // ...but the file found is the one looked at again and opened.
            const auto again = found.file->confirmed();
            ASSERT_TRUE(again.has_value());
            EXPECT_EQ(again->name, "pstudent.dbf");
            EXPECT_EQ(again->lastWriteUtc, fileTimeOf(utcTime(2024, 3, 9, 13)));
            const FileSystem::Measured measured = found.file->open();
            EXPECT_EQ(measured.length, 10);
            ASSERT_TRUE(measured.lastWriteUtc.has_value());
            EXPECT_EQ(*measured.lastWriteUtc, fileTimeOf(utcTime(2024, 3, 9, 13)));
        }
    }
}

TEST_F(KeptFileTest, WhatALookUpDoesNotFindIsNotKept) {
    dir.makeDir("data/sub.dbf");
    PosixFileSystem here(OpenMode::ReadOnly);
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    for (FileSystem* system :
         {static_cast<FileSystem*>(&here), static_cast<FileSystem*>(&prober)}) {
        const FileSystem::Found missing = system->findFirst(dir.str() + "/data/gone.dbf");
        EXPECT_FALSE(missing.entry.has_value());
        EXPECT_FALSE(missing.file);
        // A directory is found (the cell says what it is) and can be looked at again.
        const FileSystem::Found directory = system->findFirst(dir.str() + "/data/sub.dbf");
        ASSERT_TRUE(directory.entry.has_value());
        EXPECT_TRUE(directory.entry->isDirectory);
        ASSERT_TRUE(directory.file);
        const auto again = directory.file->confirmed();
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->isDirectory);
    }
}

TEST_F(KeptFileTest, AWildcardIsFoundAsBeforeAndKeepsNothing) {
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    PosixFileSystem here(OpenMode::ReadOnly);
    const std::string pattern = dir.str() + "/data/P*.dbf";
    const FileSystem::Found found = prober.findFirst(pattern);
    ASSERT_TRUE(found.entry.has_value());
    EXPECT_EQ(found.entry->name, "pstudent.dbf");
    ASSERT_TRUE(found.file);
    const auto pid = prober.proberProcessId();
    ASSERT_TRUE(pid.has_value());
    EXPECT_FALSE(holds(*pid, file));
    // Its open is the open of the pattern, as it always was.
    int expectedCode = 0;
    std::int64_t expectedLength = -1;
    try {
        expectedLength = here.openForLength(pattern).length;
    } catch (const InOutError& failure) {
        expectedCode = failure.code();
    }
    try {
        EXPECT_EQ(found.file->open().length, expectedLength);
        EXPECT_EQ(expectedCode, 0);
    } catch (const InOutError& failure) {
        EXPECT_EQ(failure.code(), expectedCode);
    }
    // Its entry was asked of the file system by the look-up itself: confirming it asks
    // nothing more, so even a file gone since is confirmed as the look-up saw it.
    std::filesystem::remove(file);
    EXPECT_EQ(found.file->confirmed(), found.entry);
}

TEST_F(KeptFileTest, TheProberLetsGoOfAKeptFileOnceItIsOpenedOrLetGo) {
    struct Case {
        const char* what;
        std::function<void(FileSystem::Found&)> use;
    };
    const Case cases[] = {
        {"let go", [](FileSystem::Found& found) { found.file.reset(); }},
        {"opened",
         [](FileSystem::Found& found) {
             EXPECT_EQ(found.file->open().length, 10);
             // Opened once, it is no longer there to be opened.
             EXPECT_THROW(found.file->open(), InOutError);
         }},
        {"looked at again, then let go",
         [](FileSystem::Found& found) {
             EXPECT_TRUE(found.file->confirmed().has_value());
             found.file.reset();
         }},
        {"its open given up before it was asked",
         [](FileSystem::Found& found) {
             auto giveUp = std::make_shared<GiveUp>();
             giveUp->trigger();
             {
                 GiveUpScope scope(giveUp);
                 EXPECT_THROW(found.file->open(), InOutError);
             }
             found.file.reset();
         }},
    };
    ProberFileSystem prober(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSystem::Found found = prober.findFirst(file.string());
        ASSERT_TRUE(found.file);
        const auto pid = prober.proberProcessId();
        ASSERT_TRUE(pid.has_value());
        ASSERT_TRUE(holds(*pid, file));
        c.use(found);
        // The prober reads its channel in order: once a later call has been answered,
        // whatever came before it has been done.
        EXPECT_TRUE(prober.isDirectory(dir.str()));
        EXPECT_FALSE(holds(*pid, file));
    }
}

// Gathers cell outcomes in the order they are reported. The slot arguments are dropped, so the
// test below takes position 0 for file slot 1, position 1 for slot 2 and so on.
class Cells final : public CheckRunObserver {
public:
    void rowStarted(int, const std::string&,
                    const std::array<std::string, kFileSlotCount>&) override {}
    void cellChecked(int, int, const CellOutcome& outcome) override { cells.push_back(outcome); }
    std::vector<CellOutcome> cells;
};

TEST_F(KeptFileTest, ARunThroughTheProberShowsWhatAOneAfterTheOtherCheckShows) {
    // Plain names (kept by the prober), wildcards (opened by their pattern, as before),
    // and what is not a file to open.
    dir.makeDir("data/sub.dbf");
    setModified(dir.makeFile("data/old.dbf", 2500), utcTime(2024, 3, 1, 13));
    setModified(dir.makeFile("data/ancient.dbf", 7), utcTime(1979, 6, 1, 12));
    const std::vector<std::array<std::string, kFileSlotCount>> nameSets = {
        {"/pstudent.dbf", "/old.dbf", "/gone.dbf"},
        {"/P*.dbf", "/o?d.dbf", "/*.none"},
        {"/sub.dbf", "/ancient.dbf", "/pstudent.dbf."},
    };
    const testing::FixedClock clock(LocalDate{2024, 3, 10});
    const testing::FixedLocale locale(testing::usConventions());
    ProbePool pool(8);
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
        PosixFileSystem here(mode);
        ProberFileSystem prober(TAVREL_PROBER_PROGRAM, mode);
        for (const auto& names : nameSets) {
            CheckRunSpec spec;
            spec.locationSlots = {1};
            spec.settings.paths[0] = dir.str() + "/data";
            spec.settings.fileNames = names;
            spec.settings.daysTooOld = 2;
            for (int f = 1; f <= kFileSlotCount; ++f) {
                spec.settings.columnStates[static_cast<std::size_t>(f - 1)] =
                    ColumnState::searching(f);
            }
            spec.deadline = std::chrono::seconds(30);
            spec.onFailure = OnFailure::Continue;
            Cells observer;
            CheckRun run(pool, CellCheckEnvironment{prober, clock, locale}, spec, observer);
            run.runToEnd();
            ASSERT_EQ(observer.cells.size(), static_cast<std::size_t>(kFileSlotCount));
            if (names[0] == "/pstudent.dbf") {
                EXPECT_EQ(observer.cells[0].result,
                          (CellResult{"3/9/2024 1:00:00 PM", "0K", false}));
                EXPECT_EQ(observer.cells[0].bytes, 10);
            }
            for (int f = 1; f <= kFileSlotCount; ++f) {
                SCOPED_TRACE(names[static_cast<std::size_t>(f - 1)] +
                             (mode == OpenMode::ReadOnly ? ", read-only" : ""));
                const CellOutcome& cell = observer.cells[static_cast<std::size_t>(f - 1)];
                const CellCheckInput input{spec.settings.paths[0], spec.settings.fileName(f),
                                           spec.settings.columnState(f), 2};
                try {
                    const CellResult alone = testing::checkOneCellResult(
                        CellCheckEnvironment{here, clock, locale}, input);
                    EXPECT_NE(cell.status, CellStatus::Failed);
                    EXPECT_EQ(cell.result, alone);
                } catch (const InOutError& failure) {
                    EXPECT_EQ(cell.status, CellStatus::Failed);
                    EXPECT_EQ(cell.errorCode, failure.code());
                }
            }
        }
    }
    EXPECT_TRUE(pool.waitUntilQuiet(std::chrono::milliseconds(kPatienceMs)));
}

// A program's end of a prober's channel, spoken to message by message.
class RawChannel {
public:
    RawChannel() : m_fd(startProber(TAVREL_PROBER_PROGRAM, OpenMode::ReadOnly)) {
        const auto hello = next();
        if (hello && hello->kind == Kind::Hello) {
            m_pid = hello->processId;
        }
    }

    long pid() const { return m_pid; }
    bool send(std::uint32_t id, Kind kind, const std::string& path = {}, std::uint32_t kept = 0) {
        Request request;
        request.id = id;
        request.kind = kind;
        request.path = path;
        request.kept = kept;
        return writeFrame(m_fd.get(), encode(request));
    }
    // The next answer; nothing at the end of the channel.
    std::optional<Answer> next() {
        const auto body = readFrame(m_fd.get());
        if (!body) {
            return std::nullopt;
        }
        return decodeAnswer(*body);
    }
    void endWriting() { ::shutdown(m_fd.get(), SHUT_WR); }

private:
    FileDescriptor m_fd;
    long m_pid = -1;
};

TEST_F(KeptFileTest, GivingUpALookUpThatAnsweredLetsGoOfWhatItKept) {
    RawChannel channel;
    ASSERT_GT(channel.pid(), 0);
    ASSERT_TRUE(channel.send(1, Kind::FindToOpen, file.string()));
    const auto found = channel.next();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, 1u);
    ASSERT_EQ(found->kind, Kind::Entry);
    EXPECT_TRUE(found->kept);
    // The answer's flag is the prober's own word; this looks at its descriptors for the fact.
    EXPECT_TRUE(holds(channel.pid(), file));
    // The program gave up on the look-up just before its answer came.
    ASSERT_TRUE(channel.send(1, Kind::GiveUp));
    // GiveUp, sent under the look-up's own id, brings no answer of its own. This second request
    // serves as a marker: its answer, with id 2, shows that the prober is past the GiveUp, so the
    // descriptor can be checked without a delay.
    ASSERT_TRUE(channel.send(2, Kind::IsDirectory, dir.str()));
    const auto directory = channel.next();
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(directory->id, 2u);
    EXPECT_FALSE(holds(channel.pid(), file));
    // Nothing is left to open.
    ASSERT_TRUE(channel.send(3, Kind::OpenKept, {}, 1));
    const auto refused = channel.next();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->id, 3u);
    EXPECT_EQ(refused->kind, Kind::Failure);
}

TEST_F(KeptFileTest, ALookUpSentTwiceUnderOneNumberKeepsOneFileThatLettingGoCloses) {
    RawChannel channel;
    ASSERT_GT(channel.pid(), 0);
    ASSERT_TRUE(channel.send(1, Kind::FindToOpen, file.string()));
    const auto first = channel.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, 1u);
    EXPECT_TRUE(first->kept);
    // The same number again: the file kept under it stays the one it names, and the second
    // look-up keeps nothing.
    ASSERT_TRUE(channel.send(1, Kind::FindToOpen, file.string()));
    const auto second = channel.next();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->id, 1u);
    ASSERT_EQ(second->kind, Kind::Entry);
    EXPECT_FALSE(second->kept);
    // Letting go of the number leaves nothing open on the file; the answer to the next call
    // comes after the letting go has been done.
    ASSERT_TRUE(channel.send(1, Kind::LetGo));
    ASSERT_TRUE(channel.send(2, Kind::IsDirectory, dir.str()));
    const auto directory = channel.next();
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(directory->id, 2u);
    EXPECT_FALSE(holds(channel.pid(), file));
}

TEST_F(KeptFileTest, TheEndOfTheChannelLetsGoOfKeptFilesWhileACallIsStuck) {
#ifndef TAVREL_SLOWFS_PROGRAM
    GTEST_SKIP() << "built without libfuse 3, so there is no FUSE file system to mount";
#else
    testing::DeadShare share(TAVREL_SLOWFS_PROGRAM, dir.path() / "backing", dir.path() / "mnt");
    if (!share.problem().empty()) {
        GTEST_SKIP() << share.problem();
    }
    // Declared outside the block because the process is still watched after its channel is closed.
    long pid = -1;
    {
        RawChannel channel;
        pid = channel.pid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(channel.send(1, Kind::FindToOpen, file.string()));
        const auto found = channel.next();
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(found->kept);
        ASSERT_TRUE(channel.send(2, Kind::IsDirectory, share.hungLocation()));
        // The call must really be hanging before the channel ends. Otherwise the prober might have
        // nothing to stay for, and the check that it still runs would depend on timing.
        ASSERT_TRUE(share.waitForHungCall(kPatienceMs));
        // The program goes; the prober says nothing more once it has let go of what it
        // kept, and stays only for its stuck call.
        channel.endWriting();
        // Reads on until the prober closes its end. An answer with id 2 would mean that the stuck
        // call had returned.
        while (const auto answer = channel.next()) {
            EXPECT_NE(answer->id, 2u);
        }
        // Signal 0 delivers nothing and only tests that the process exists. It has to come before
        // the descriptor check, which reads that process's directory.
        EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);
        EXPECT_FALSE(holds(pid, file));
    }
    // Ending the file system makes the stuck call return, after which the prober has no reason
    // left to stay and must end by itself.
    share.end();
    EXPECT_TRUE(testing::waitUntilAtMost({static_cast<pid_t>(pid)}, 0, kPatienceMs).empty());
#endif
}

}  // namespace
}  // namespace tavrel::prober
