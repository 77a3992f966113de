// tavrel-check takes the least privilege: a copy that its user may read but not write is
// measured, as a user without write access sees it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/cli/program_runner.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/prober/dead_share.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

TEST(ReadOnlyCheckTest, ACopyTheUserMayOnlyReadIsMeasured) {
    testing::TempDir dir;
    const fs::path file = dir.makeFile("a/pstudent.dbf", 2000);
    dir.makeFile("b/pstudent.dbf", 3000);
    const auto store = dir.path() / "store" / "settings.db";
    testing::writeTwoLocationSettings(store, dir.str() + "/a", dir.str() + "/b");
    // Readable by everyone, writable by nobody; the directories open to the unprivileged user.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const fs::path& d :
         {dir.path(), dir.path() / "a", dir.path() / "b", store.parent_path()}) {
        fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    }
    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    // Root may write anything; the check then runs as the unprivileged user.
    const std::string program = testing::checkProgramForUnprivilegedUser(
        TAVREL_CHECK_PROGRAM, TAVREL_PROBER_PROGRAM, dir.path() / "programs");
    const auto result = testing::runShell(
        testing::asUnprivilegedUser(testing::shellQuote(program) + " --format nagios --settings " +
                                    testing::shellQuote(store.string())));
    // Opened for reading and writing, the read-only copy would be "File access denied".
    EXPECT_EQ(result.output.find("File access denied"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(" current=2;"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(" failed=0;"), std::string::npos) << result.output;
    EXPECT_EQ(result.status, 2) << result.output;  // files 2 and 3 are missing
}

}  // namespace
}  // namespace tavrel
