// Files that change while a run checks them: what is shown is what checking them one
// step after the other could show.

#include <filesystem>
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

// Changes the files under the check at the moment a call on them is made. What it finds
// it opens by its name, as a file system that holds nothing does: the file then named is
// the one measured, with its date or, as some file systems do, without it.
class ChangingFileSystem final : public FileSystem {
public:
    explicit ChangingFileSystem(FileSystem& inner, bool opensTellTheDate = true)
        : m_inner(inner), m_opensTellTheDate(opensTellTheDate) {}
    std::function<void(const std::string&)> beforeLookup;
    std::function<void(const std::string&)> beforeOpen;

    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    Found findFirst(const std::string& pattern) override {
        if (beforeLookup) {
            beforeLookup(pattern);
        }
        Found found = m_inner.findFirst(pattern);
        if (found.entry) {
            found.file = foundByName(*found.entry, [this, pattern] { return openByName(pattern); });
        }
        return found;
    }
    Content readContent(const std::string& path) override { return m_inner.readContent(path); }

private:
    Measured openByName(const std::string& path) {
        if (beforeOpen) {
            beforeOpen(path);
        }
        Found now = m_inner.findFirst(path);
        if (!now.entry || now.entry->isDirectory) {
            throw InOutError(2);  // as the open of a name that names no file fails
        }
        Measured measured = now.file->open();
        if (!m_opensTellTheDate) {
            measured.lastWriteUtc.reset();
        }
        return measured;
    }

    FileSystem& m_inner;
    bool m_opensTellTheDate;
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
        bool opensTellTheDate;
    };
    const std::vector<Case> cases = {{"the open tells the date", true}, {"looked up again", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setModified(m_dir.makeFile("loc1/current.dbf", 4321), utcTime(2024, 3, 9, 13));
        ChangingFileSystem fs(*m_system, c.opensTellTheDate);
        bool replaced = false;
        fs.beforeOpen = [&](const std::string& path) {
            if (!replaced && path.ends_with("current.dbf")) {
                replaced = true;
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

TEST_F(CheckRunRaceTest, AFileRemovedAfterItsLookUpIsNotThere) {
    ChangingFileSystem fs(m_fs);
    fs.beforeOpen = [&](const std::string& path) {
        if (path.ends_with("current.dbf")) {
            std::filesystem::remove(path);
        }
    };
    const auto cells = check(fs);
    ASSERT_EQ(cells.size(), 3u);
    // As a check that looked it up after it went would show: no input/output error.
    EXPECT_EQ(cells[0].status, CellStatus::CannotAccess);
    EXPECT_EQ(cells[1].status, CellStatus::Old);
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
    m_settings.columnStates[0] = ColumnState::kColumnOff;
    m_settings.columnStates[1] = ColumnState::kColumnOff;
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
