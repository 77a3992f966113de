// Files that change while a run checks them: what is shown is what checking them one
// step after the other could show.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "platform/errors.h"
#include "tests/check/check_platform.h"

namespace tavrel {
namespace {

using testing::setModified;
using testing::utcTime;

// Changes the files under the check at the moment a call on them is made. Its look-ups go
// the way the file system below takes them, with what it keeps of the file found, and the
// open of what they found passes beforeOpen first. Asked to, it opens what it found by its
// name instead, as a file system that holds nothing does (the file then named is the one
// measured), and it can leave the date out of what an open tells, as some file systems do.
class ChangingFileSystem final : public FileSystem {
public:
    struct Way {
        bool opensByName = false;
        bool opensTellTheDate = true;
    };
    explicit ChangingFileSystem(FileSystem& inner) : m_inner(inner) {}
    ChangingFileSystem(FileSystem& inner, Way way) : m_inner(inner), m_way(way) {}
    std::function<void(const std::string&)> beforeDirectory;
    std::function<void(const std::string&)> beforeLookup;
    std::function<void(const std::string&)> afterLookup;
    std::function<void(const std::string&)> beforeOpen;
    std::function<void(const std::string&)> afterOpen;

    bool isDirectory(const std::string& path) override {
        if (beforeDirectory) {
            beforeDirectory(path);
        }
        return m_inner.isDirectory(path);
    }
    Found findFirst(const std::string& pattern) override {
        if (beforeLookup) {
            beforeLookup(pattern);
        }
        Found found = m_inner.findFirst(pattern);
        if (afterLookup) {
            afterLookup(pattern);
        }
        if (found.file) {
            found.file = std::make_unique<File>(*this, pattern, std::move(found.file));
        }
        return found;
    }
    Content readContent(const std::string& path) override { return m_inner.readContent(path); }

private:
    Measured openFound(const std::string& pattern, FoundFile& found) {
        if (beforeOpen) {
            beforeOpen(pattern);
        }
        Measured measured;
        if (m_way.opensByName) {
            Found now = m_inner.findFirst(pattern);
            if (!now.entry || now.entry->isDirectory) {
                throw InOutError(2);  // "File not found", as the open of a name that names no file
            }
            measured = now.file->open();
        } else {
            measured = found.open();
        }
        if (afterOpen) {
            afterOpen(pattern);
        }
        if (!m_way.opensTellTheDate) {
            measured.lastWriteUtc.reset();
        }
        return measured;
    }

    class File final : public FoundFile {
    public:
        File(ChangingFileSystem& fs, std::string pattern, std::unique_ptr<FoundFile> inner)
            : m_fs(fs), m_pattern(std::move(pattern)), m_inner(std::move(inner)) {}
        Measured open() override { return m_fs.openFound(m_pattern, *m_inner); }
        std::optional<DirEntry> confirmed() override { return m_inner->confirmed(); }

    private:
        ChangingFileSystem& m_fs;
        std::string m_pattern;
        std::unique_ptr<FoundFile> m_inner;
    };

    FileSystem& m_inner;
    Way m_way{};
};

// A flag one worker raises and others wait for.
class Signal final {
public:
    void raise() {
        std::lock_guard lock(m_mutex);
        m_raised = true;
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

class CheckRunRaceTest : public ::testing::Test, protected testing::CheckPlatform {
protected:
    CheckRunRaceTest() : m_settings(tempLocations(1500000)) {}

    std::vector<CellOutcome> check(FileSystem& fs) {
        return checkFirstRow(m_pool, fs, m_settings).cells;
    }

    CheckSettings m_settings;
    ProbePool m_pool{8};
};

TEST_F(CheckRunRaceTest, AFileReplacedAfterItsLookUpShowsTheNewDateWithTheNewSize) {
    // Through a file system whose open tells the measured file's date, and through one
    // that does not (the file is then looked up again after it was opened).
    struct Case {
        const char* what;
        ChangingFileSystem::Way way;
    };
    const std::vector<Case> cases = {
        {"the open tells the date", {.opensByName = true, .opensTellTheDate = true}},
        {"looked up again", {.opensByName = true, .opensTellTheDate = false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setModified(m_dir.makeFile("loc1/current.dbf", 4321), utcTime(2024, 3, 9, 13));
        ChangingFileSystem fs(*m_system, c.way);
        // The opens run on the pool's threads: the first open of the file replaces it, once.
        std::atomic<bool> replaced = false;
        fs.beforeOpen = [&](const std::string& path) {
            if (path.ends_with("current.dbf") && !replaced.exchange(true)) {
                setModified(m_dir.makeFile("loc1/current.dbf", 7000), utcTime(2024, 3, 8, 13));
            }
        };
        const auto cells = check(fs);
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_TRUE(replaced);
        // Never the old date with the new size.
        EXPECT_EQ(cells[0].result, (CellResult{"3/8/2024 1:00:00 PM", "7K", false}));
        EXPECT_EQ(cells[0].bytes, 7000);
    }
}

TEST_F(CheckRunRaceTest, AFileCreatedWhileItsLookUpRunsIsShownAndNoFailure) {
    ChangingFileSystem fs(m_fs);
    fs.beforeLookup = [&](const std::string& path) {
        if (path.ends_with("missing.dbf") && !std::filesystem::exists(path)) {
            setModified(m_dir.makeFile("loc1/missing.dbf", 3000), utcTime(2024, 3, 9, 13));
        }
    };
    const auto cells = check(fs);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2].status, CellStatus::Current);
    EXPECT_EQ(cells[2].result.sizeText, "3K");
}

TEST_F(CheckRunRaceTest, AFileRemovedAfterItsLookUpIsShownAsItWasFoundOrNotThere) {
    // The system's file system holds on to the file its look-up found: the open measures
    // that file, removed or not, so the cell shows it as it was found, as a check made a
    // moment earlier would. One that holds nothing opens the name, which is gone: as a
    // check that looked it up after it went would show, no input/output error.
    struct Case {
        const char* what;
        ChangingFileSystem::Way way;
        CellStatus status;
        const char* size;
    };
    std::vector<Case> cases = {{"the name is opened",
                                {.opensByName = true},
                                CellStatus::CannotAccess,
                                "cannot access file"}};
#ifndef _WIN32
    // Linux's file system keeps what it found; Windows' opens the name.
    cases.push_back({"the file found is kept", {}, CellStatus::Current, "4K"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setModified(m_dir.makeFile("loc1/current.dbf", 4321), utcTime(2024, 3, 9, 13));
        ChangingFileSystem fs(*m_system, c.way);
        // The opens run on the pool's threads: the first open of the file removes it, once.
        std::atomic<bool> removed = false;
        fs.beforeOpen = [&](const std::string& path) {
            if (path.ends_with("current.dbf") && !removed.exchange(true)) {
                std::filesystem::remove(m_dir.path() / "loc1" / "current.dbf");
            }
        };
        const auto cells = check(fs);
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_TRUE(removed);
        EXPECT_EQ(cells[0].status, c.status);
        EXPECT_EQ(cells[0].result.sizeText, c.size);
        if (c.status == CellStatus::Current) {
            EXPECT_EQ(cells[0].result.dateText, "3/9/2024 1:00:00 PM");
        }
        EXPECT_EQ(cells[1].status, CellStatus::Old);
    }
}

// The location goes once the first file has been measured, before the look-ups of the
// others: those cells are unreachable, as their own directory tests would have said.
TEST_F(CheckRunRaceTest, ALocationThatVanishesMidRowIsUnreachableInItsLaterCells) {
    ChangingFileSystem fs(*m_system);
    Signal gone;
    fs.afterOpen = [&](const std::string& path) {
        if (path.ends_with("current.dbf")) {
            std::filesystem::remove_all(m_dir.path() / "loc1");
            gone.raise();
        }
    };
    fs.beforeLookup = [&](const std::string& path) {
        if (!path.ends_with("current.dbf")) {
            gone.wait();
        }
    };
    const auto cells = check(fs);
    ASSERT_EQ(cells.size(), 3u);
    // The first file was measured; where its date is looked up again after the open (a
    // file system whose open does not tell it), it is gone by then.
    EXPECT_TRUE(cells[0].status == CellStatus::Current ||
                cells[0].status == CellStatus::CannotAccess);
    EXPECT_EQ(cells[1].result, (CellResult{"unreachable", "unreachable", false}));
    EXPECT_EQ(cells[2].result, (CellResult{"unreachable", "unreachable", false}));
}

// A location that names a file, with an empty file name: the look-up finds the location
// itself, but it is never opened, not even while its directory test is still running.
TEST_F(CheckRunRaceTest, NothingIsOpenedBeforeTheDirectoryTestSaysItIsADirectory) {
    std::filesystem::remove_all(m_dir.path() / "loc1");
    setModified(m_dir.makeFile("loc1", 500), utcTime(2024, 3, 9, 13));
    m_settings.fileNames = {"", "", ""};
    ChangingFileSystem fs(*m_system);
    Signal lookedUp;
    std::atomic<int> opens = 0;
    fs.afterLookup = [&](const std::string&) { lookedUp.raise(); };
    fs.beforeDirectory = [&](const std::string&) { lookedUp.wait(); };
    fs.beforeOpen = [&](const std::string&) { ++opens; };
    const auto cells = check(fs);
    ASSERT_EQ(cells.size(), 3u);
    for (const auto& cell : cells) {
        EXPECT_EQ(cell.result, (CellResult{"unreachable", "unreachable", false}));
    }
    EXPECT_EQ(opens, 0);
}

TEST_F(CheckRunRaceTest, WhatIsNotAFileWithAStampIsNeverOpened) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"not there", [] {}},
        {"a directory", [&] { m_dir.makeDir("loc1/missing.dbf"); }},
        {"stamped before 1980",
         [&] { setModified(m_dir.makeFile("loc1/missing.dbf", 10), utcTime(1979, 6, 1, 12)); }},
    };
    m_settings.columnStates[0] = ColumnState::kUnchecked;
    m_settings.columnStates[1] = ColumnState::kUnchecked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_dir.path() / "loc1" / "missing.dbf");
        c.make();
        m_fs.clear();
        const auto cells = check(m_fs);
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[2].status, CellStatus::CannotAccess);
        EXPECT_EQ(m_fs.count("open"), 0);
    }
}

}  // namespace
}  // namespace tavrel
