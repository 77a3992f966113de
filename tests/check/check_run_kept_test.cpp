// A run through a file system that keeps what its look-ups find: the open measures the
// very file looked up, an answer from a cache never keeps a file from being opened on its
// own, and what is not opened is let go of.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "tests/check/check_platform.h"

namespace tavrel {
namespace {

using testing::setModified;
using testing::utcTime;

struct FileCounts {
    std::atomic<int> finds{0};  // look-ups of the file
    std::atomic<int> opens{0};
    std::atomic<int> looks{0};
    std::atomic<int> letGo{0};
};

// Counts what is done with a found file. Its entry may be said to come from a cache, as a
// kept file's does: confirming it then asks the file found; otherwise the entry is what
// the file system answered, and confirming it gives it as it is.
class WatchedFile final : public FileSystem::FoundFile {
public:
    WatchedFile(std::unique_ptr<FoundFile> inner, FileCounts& counts, DirEntry entry,
                bool fromCache)
        : m_inner(std::move(inner)),
          m_counts(counts),
          m_entry(std::move(entry)),
          m_fromCache(fromCache) {}
    ~WatchedFile() override { ++m_counts.letGo; }
    FileSystem::Measured open() override {
        ++m_counts.opens;
        return m_inner->open();
    }
    std::optional<DirEntry> confirmed() override {
        if (!m_fromCache) {
            return m_entry;
        }
        ++m_counts.looks;
        return m_inner->confirmed();
    }

private:
    std::unique_ptr<FoundFile> m_inner;
    FileCounts& m_counts;
    DirEntry m_entry;
    bool m_fromCache;
};

// Passes everything to the inner file system; for file 1 ("current.dbf") it lets a test
// change the first look-up's answer or the file after it, and watches the files found.
class KeepingFileSystem final : public FileSystem {
public:
    explicit KeepingFileSystem(FileSystem& inner) : m_inner(inner) {}
    // Changes the first look-up's answer; says whether that answer came from a cache.
    std::function<bool(Found&)> afterLookup;
    FileCounts counts;

    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    Found findFirst(const std::string& pattern) override {
        Found found = m_inner.findFirst(pattern);
        if (!pattern.ends_with("current.dbf")) {
            return found;
        }
        bool fromCache = true;  // confirming asks the inner file system's own file
        if (++counts.finds == 1 && afterLookup) {
            fromCache = afterLookup(found);
        }
        if (found.file) {
            found.file = std::make_unique<WatchedFile>(std::move(found.file), counts, *found.entry,
                                                       fromCache);
        }
        return found;
    }
    Content readContent(const std::string& path) override { return m_inner.readContent(path); }

private:
    FileSystem& m_inner;
};

class CheckRunKeptTest : public ::testing::Test, protected testing::CheckPlatform {
protected:
    CheckRunKeptTest() : m_settings(tempLocations(1500000)) {}

    std::vector<CellOutcome> check(FileSystem& fs) {
        FirstRow row = checkFirstRow(m_pool, fs, m_settings);
        // Only a bound on a hang: the workers let go of everything they hold.
        EXPECT_TRUE(row.quiet);
        return row.cells;
    }

    CheckSettings m_settings;
    ProbePool m_pool{8};
};

TEST_F(CheckRunKeptTest, AFileReplacedAfterItsLookUpShowsTheDateAndSizeOfTheFileLookedUp) {
#ifdef _WIN32
    GTEST_SKIP() << "the system file system here opens a found file by its name";
#endif
    KeepingFileSystem fs(*m_system);
    fs.afterLookup = [&](FileSystem::Found&) {
        setModified(m_dir.makeFile("loc1/fresh.tmp", 7000), utcTime(2024, 3, 8, 13));
        std::filesystem::rename(m_dir.path() / "loc1" / "fresh.tmp",
                                m_dir.path() / "loc1" / "current.dbf");
        return true;
    };
    const auto cells = check(fs);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(std::filesystem::file_size(m_dir.path() / "loc1" / "current.dbf"), 7000u);
    // The file the look-up found, measured whole: its date with its size.
    EXPECT_EQ(cells[0].result, (CellResult{"3/9/2024 1:00:00 PM", "4K", false}));
    EXPECT_EQ(cells[0].bytes, 4321);
    EXPECT_EQ(fs.counts.opens, 1);
    EXPECT_EQ(fs.counts.letGo, fs.counts.finds.load());
}

TEST_F(CheckRunKeptTest, AnAnswerFromACacheIsLookedAtAgainBeforeTheFileIsLeftUnopened) {
    struct Case {
        const char* what;
        std::function<void(DirEntry&)> stale;  // what a stale cache might say
        bool fromCache;
        int looks;            // look-ups made again of the file found
        int opens;            // opens of the file found
        CellStatus expected;  // what the cell shows
    };
    const std::vector<Case> cases = {
        {"a directory, from the cache", [](DirEntry& e) { e.isDirectory = true; }, true, 1, 1,
         CellStatus::Current},
        {"a stamp before 1980, from the cache",
         [](DirEntry& e) {
             e.lastWriteUtc = FileTime{86400, 0};
         },
         true, 1, 1, CellStatus::Current},
        {"a directory, asked of the file system", [](DirEntry& e) { e.isDirectory = true; }, false,
         0, 0, CellStatus::CannotAccess},
        {"a file to open, from the cache", [](DirEntry&) {}, true, 0, 1, CellStatus::Current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeepingFileSystem fs(*m_system);
        fs.afterLookup = [&](FileSystem::Found& found) {
            EXPECT_TRUE(found.entry.has_value());
            if (found.entry) {
                c.stale(*found.entry);
            }
            return c.fromCache;
        };
        const auto cells = check(fs);
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0].status, c.expected);
        if (c.expected == CellStatus::Current) {
            EXPECT_EQ(cells[0].result, (CellResult{"3/9/2024 1:00:00 PM", "4K", false}));
        }
        EXPECT_EQ(fs.counts.looks, c.looks);
        // A file system that cannot tell an opened file's date looks it up again after
        // the open; one open all the same.
        EXPECT_EQ(fs.counts.opens, c.opens);
        // Every file found is let go of in the end.
        EXPECT_EQ(fs.counts.letGo, fs.counts.finds.load());
    }
}

TEST_F(CheckRunKeptTest, AFileThatIsNotOpenedIsLetGo) {
    setModified(m_dir.path() / "loc1" / "current.dbf", utcTime(1979, 6, 1, 12));
    KeepingFileSystem fs(*m_system);
    const auto cells = check(fs);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].status, CellStatus::CannotAccess);
    // Looked at past any cache, it is still too old: never opened.
    EXPECT_EQ(fs.counts.looks, 1);
    EXPECT_EQ(fs.counts.opens, 0);
    EXPECT_EQ(fs.counts.finds, 1);
    EXPECT_EQ(fs.counts.letGo, 1);
}

}  // namespace
}  // namespace tavrel
