// Locations in every form a Windows user writes them, with and without the trailing
// separator the preferences dialog adds, checked against the real Win32 calls: the
// check of one cell and the check run the window and tavrel-check use.

#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_path.h"
#include "platform/win32/win32_text.h"
#include "tests/check/check_platform.h"
#include "tests/fixtures/found_entry.h"
#include "tests/fixtures/one_cell_check.h"
#include "tests/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

// A directory name that, repeated, makes paths past the classic 260-character limit.
const std::string kLongPart = "a-directory-with-a-long-name-0123456789";
constexpr int kLongDepth = 8;

struct Form {
    std::string what;
    std::string location;
};

class Win32LocationFormsTest : public ::testing::Test, protected CheckPlatform {
protected:
    void SetUp() override {
        m_plain = programPath(m_dir.path());
        ASSERT_GE(m_plain.size(), 3u);
        ASSERT_EQ(m_plain[1], ':');
        m_deep = m_plain;
        for (int i = 0; i < kLongDepth; ++i) {
            m_deep += "\\" + kLongPart;
            // Made through the \\?\ form, which has no length limit on any Windows.
            ASSERT_TRUE(CreateDirectoryW(win32::toWide("\\\\?\\" + m_deep)->c_str(), nullptr))
                << m_deep;
        }
        ASSERT_GT(m_deep.size() + std::string("\\copy.dbf").size(), std::size_t{MAX_PATH});
        for (const std::string& dir : {m_plain, m_deep}) {
            makeFile(*win32::toWide("\\\\?\\" + dir + "\\copy.dbf"), 1500,
                     utcFiletime(2024, 3, 9, 13, 0, 0));
        }
    }
    void TearDown() override {
        // The long chain goes through the \\?\ form too, deepest first.
        DeleteFileW(win32::toWide("\\\\?\\" + m_deep + "\\copy.dbf")->c_str());
        std::string dir = m_deep;
        while (dir.size() > m_plain.size()) {
            RemoveDirectoryW(win32::toWide("\\\\?\\" + dir)->c_str());
            dir.erase(dir.rfind('\\'));
        }
    }

    // The administrative share of the temp directory's drive ("\\localhost\C$\...").
    std::string onShare(const std::string& path) const {
        return "\\\\localhost\\" + path.substr(0, 1) + "$" + path.substr(2);
    }

    // Each form of a directory, and the same with the dialog's trailing separator.
    std::vector<Form> formsOf(const std::string& dir, bool share) const {
        std::vector<Form> forms;
        const auto add = [&forms](const std::string& what, const std::string& location) {
            forms.push_back({what, location});
            forms.push_back({what + ", trailing separator", location + "\\"});
        };
        add("drive path", dir);
        add("\\\\?\\ drive path", "\\\\?\\" + dir);
        if (share) {
            add("UNC path", onShare(dir));
            add("\\\\?\\UNC path", "\\\\?\\UNC" + onShare(dir).substr(1));
        }
        return forms;
    }

    // Whether the administrative share reaches the temp directory: Windows gives it to
    // administrators, the tests' Wine prefix has it (tests/win32/wine-run).
    bool shareReachable() { return m_fs.isDirectory(onShare(m_plain)); }

    void expectFound(const std::vector<Form>& forms) {
        for (const Form& form : forms) {
            SCOPED_TRACE(form.what + ": " + form.location);
            CellCheckInput input{form.location, "\\copy.dbf", ColumnState::searching(1), 2};
            const CellResult cell = testing::checkOneCellResult(env(), input);
            EXPECT_EQ(cell.dateText, "3/9/2024 1:00:00 PM");
            EXPECT_EQ(cell.sizeText, "1K");

            CheckSettings settings;
            settings.fileNames = {"\\copy.dbf", "\\missing.dbf", "\\COPY.DBF"};
            settings.paths[0] = form.location;
            for (int f = 1; f <= kFileSlotCount; ++f) {
                settings.columnStates[static_cast<std::size_t>(f - 1)] = ColumnState::searching(f);
            }
            ProbePool pool(4);
            const FirstRow row = checkFirstRow(pool, m_fs, settings);
            ASSERT_EQ(row.cells.size(), 3u);
            EXPECT_EQ(row.cells[0].status, CellStatus::Current);
            EXPECT_EQ(row.cells[0].result.sizeText, "1K");
            EXPECT_EQ(row.cells[1].status, CellStatus::CannotAccess);
            // Names compare without regard to case, in every form.
            EXPECT_EQ(row.cells[2].status, CellStatus::Current);
        }
    }

    std::string m_plain;  // the temp directory, C:\...
    std::string m_deep;   // a directory below it whose copy's name passes 260 characters
};

TEST_F(Win32LocationFormsTest, DrivePathsInEveryFormFindTheirCopies) {
    expectFound(formsOf(m_plain, false));
}

TEST_F(Win32LocationFormsTest, LongDrivePathsInEveryFormFindTheirCopies) {
    expectFound(formsOf(m_deep, false));
}

TEST_F(Win32LocationFormsTest, UncPathsInEveryFormFindTheirCopies) {
    if (!shareReachable()) {
        ASSERT_FALSE(runningUnderWine()) << "the Wine prefix has no \\\\localhost\\C$";
        GTEST_SKIP() << "no administrative share here (an administrator's right)";
    }
    expectFound(formsOf(m_plain, true));
    expectFound(formsOf(m_deep, true));
}

TEST_F(Win32LocationFormsTest, ARunOfSeparatorsInTheVerbatimFormNamesNoEmptyDirectory) {
    const std::string doubled = "\\\\?\\" + m_plain + "\\\\\\copy.dbf";
    const FileSystem::Found found = m_fs.findFirst(doubled);
    ASSERT_TRUE(found.file);
    EXPECT_EQ(found.file->open().length, 1500);
    const std::string slashes = "\\\\?\\" + m_plain + "/copy.dbf";
    EXPECT_TRUE(entryOf(m_fs, slashes).has_value());
}

TEST(Win32FileCallPath, NamesAsTheFileCallsTakeThem) {
    const std::string longDir = "C:\\" + kLongPart + "\\" + kLongPart + "\\" + kLongPart + "\\" +
                                kLongPart + "\\" + kLongPart + "\\" + kLongPart + "\\" + kLongPart;
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"C:\\data\\cur\\\\p.dbf", "C:\\data\\cur\\\\p.dbf"},  // the system folds it
        {"\\\\fs\\sys\\prod\\\\p.dbf", "\\\\fs\\sys\\prod\\\\p.dbf"},
        {"\\\\?\\C:\\data\\cur\\\\p.dbf", "\\\\?\\C:\\data\\cur\\p.dbf"},
        {"\\\\?\\C:\\data\\cur\\", "\\\\?\\C:\\data\\cur\\"},
        {"\\\\?\\UNC\\fs\\sys\\\\\\p.dbf", "\\\\?\\UNC\\fs\\sys\\p.dbf"},
        {"\\\\?\\C:\\data/cur//p.dbf", "\\\\?\\C:\\data\\cur\\p.dbf"},
        {longDir + "\\\\p.dbf", "\\\\?\\" + longDir + "\\p.dbf"},
        {longDir + "\\.\\x\\..\\p.dbf", "\\\\?\\" + longDir + "\\p.dbf"},
        {"\\\\fs\\sys" + longDir.substr(2) + "\\p.dbf",
         "\\\\?\\UNC\\fs\\sys" + longDir.substr(2) + "\\p.dbf"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto wide = win32::fileCallPath(c.path);
        ASSERT_TRUE(wide.has_value());
        EXPECT_EQ(win32::toUtf8(*wide), c.expected);
    }
    EXPECT_FALSE(win32::fileCallPath(std::string("C:\\a\0b", 6)).has_value());
}

}  // namespace
}  // namespace tavrel::testing
