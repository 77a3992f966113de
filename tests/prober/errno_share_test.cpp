// A share whose open fails with a chosen errno: the cell check raises the code Windows gives
// for the same failure, with its message, and tavrel-check reports it so.

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/cell_check.h"
#include "platform/errors.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/settings_store.h"
#include "tests/cli/program_runner.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/one_cell_check.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/prober/dead_share.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// One row of the table: the errno the share's open is to fail with, and the code and text the
// resulting InOutError must carry.
struct ErrnoCase {
    int error;
    int code;
    std::string message;
};

// Every errno a share's open can answer that reaches the check (ENOSYS from an open tells
// the kernel the file system needs no opens, so it never reaches the caller).
const std::vector<ErrnoCase>& errnoCases() {
    // Several errnos may share a code: ENOTCONN, ECONNRESET and ESTALE all expect 64. Codes 2 to 5
    // have a worded message, while the others are expected as "I/O error" and the number. The last
    // two rows take their code from ownErrnoCode itself, so they check that it is used, not which
    // number it gives.
    static const std::vector<ErrnoCase> cases = {
        {ENOENT, 2, "File not found"},
        {ENOTDIR, 3, "Invalid filename"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"},
        {ENOKEY, 5, "File access denied"},
        {EBADF, 6, "I/O error 6"},
        {ENOMEM, 8, "I/O error 8"},
        {ETXTBSY, 32, "I/O error 32"},
        {EBUSY, 32, "I/O error 32"},
        {EAGAIN, 32, "I/O error 32"},
        {ENOSPC, 112, "I/O error 112"},
        {EDQUOT, 1295, "I/O error 1295"},
        {EINVAL, 123, "I/O error 123"},
        {EILSEQ, 123, "I/O error 123"},
        {EFBIG, 223, "I/O error 223"},
        {EOVERFLOW, 223, "I/O error 223"},
        {ELOOP, 1921, "I/O error 1921"},
        {EOPNOTSUPP, 50, "I/O error 50"},
        {ENXIO, 55, "I/O error 55"},
        {ENODEV, 55, "I/O error 55"},
        {ENOMEDIUM, 21, "I/O error 21"},
        {EIO, 1117, "I/O error 1117"},
        {EUCLEAN, 1392, "I/O error 1392"},
        {EBADMSG, 1392, "I/O error 1392"},
        {ENOBUFS, 1450, "I/O error 1450"},
        {ECANCELED, 995, "I/O error 995"},
        {ETIMEDOUT, 121, "I/O error 121"},
        {ENOTCONN, 64, "I/O error 64"},
        {ECONNRESET, 64, "I/O error 64"},
        {ECONNABORTED, 64, "I/O error 64"},
        {ESTALE, 64, "I/O error 64"},
        {ESHUTDOWN, 64, "I/O error 64"},
        {EHOSTDOWN, 53, "I/O error 53"},
        {EHOSTUNREACH, 1232, "I/O error 1232"},
        {ENETUNREACH, 1231, "I/O error 1231"},
        {ENETDOWN, 1231, "I/O error 1231"},
        {ECONNREFUSED, 1225, "I/O error 1225"},
        {EREMOTEIO, 59, "I/O error 59"},
        {EPROTO, 59, "I/O error 59"},
        // No Windows counterpart: a code of its own, never one of a system's.
        {EINTR, ownErrnoCode(EINTR), "I/O error " + std::to_string(ownErrnoCode(EINTR))},
        {EXDEV, ownErrnoCode(EXDEV), "I/O error " + std::to_string(ownErrnoCode(EXDEV))},
    };
    return cases;
}

// The name is the only thing that tells the share which errno is wanted: ENOENT, 2 on Linux,
// becomes "errno-2.dbf". The fixture and both tests build names through this function, so they
// cannot drift apart.
std::string failingName(int error) {
    return "errno-" + std::to_string(error) + ".dbf";
}

// Each test gets its own mount, whose directory "loc" holds one failing file per errno and one
// healthy file. "loc" lies beside the "hung" directory, so its calls are answered.
class ErrnoShareTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef TAVREL_SLOWFS_PROGRAM
        GTEST_SKIP() << "built without libfuse 3, so there is no FUSE file system to mount";
#else
        // The files really exist with 3000 bytes in the backing directory, even the one for
        // ENOENT, so a failure comes from the share's open and not from a missing file.
        for (const ErrnoCase& c : errnoCases()) {
            dir.makeFile("backing/loc/" + failingName(c.error), 3000);
        }
        dir.makeFile("backing/loc/healthy.dbf", 3000);
        share = std::make_unique<testing::DeadShare>(TAVREL_SLOWFS_PROGRAM, dir.path() / "backing",
                                                     dir.path() / "mount");
        if (!share->problem().empty()) {
            // A skip in SetUp leaves out the test body, but TearDown still runs.
            GTEST_SKIP() << share->problem();
        }
#endif
    }
    void TearDown() override {
        // Null when SetUp skipped before the share was made.
        if (share) {
            share->end();
        }
    }
    // Has no trailing slash, since the file names passed with it begin with one. Needs the share,
    // so it is usable only after SetUp has made it.
    std::string location() const {
        return (share->mountPoint() / "loc").string();
    }

    // Declared before share and so destroyed after it: the server has ended before the directory
    // holding its mount point is removed.
    testing::TempDir dir;
    std::unique_ptr<testing::DeadShare> share;
};

TEST_F(ErrnoShareTest, TheCellCheckRaisesTheCodeWindowsGivesForTheSameFailure) {
    testing::FixedClock clock({2027, 1, 1});
    testing::FixedLocale locale(testing::usConventions());
    // Each mode opens files in its own way, so the whole table is run through both, and the
    // expected codes are the same.
    for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly}) {
        PosixFileSystem fileSystem(mode);
        const CellCheckEnvironment env{fileSystem, clock, locale};
        // The share answers, and a file it opens is measured.
        const CellResult healthy = testing::checkOneCellResult(
            env, {location(), "/healthy.dbf", "Searching File 1...", 2});
        // 3000 bytes are shown as "3K". Without this check, a share on which every open fails
        // alike would be harder to tell from one wrong row in the table.
        EXPECT_EQ(healthy.sizeText, "3K");
        for (const ErrnoCase& c : errnoCases()) {
            // Names the row in any failure below; the mode prints as 1 for read-only and 0 for
            // read-write.
            SCOPED_TRACE("errno " + std::to_string(c.error) + ", read-only " +
                         std::to_string(mode == OpenMode::ReadOnly));
            try {
                testing::checkOneCellResult(
                    env, {location(), "/" + failingName(c.error), "Searching File 1...", 2});
                // Does not end the test, so the remaining rows are still tried. An exception of
                // another type is not caught here and fails the test.
                ADD_FAILURE() << "the open did not fail";
            } catch (const InOutError& e) {
                EXPECT_EQ(e.code(), c.code);
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
}

TEST_F(ErrnoShareTest, TavrelCheckReportsADyingShareAsADeviceError) {
    const fs::path store = dir.path() / "store" / "settings.db";
    // Both visible slots get the same location, and its three file names are then replaced below.
    testing::writeTwoLocationSettings(store, location(), location());
    {
        // The inner block destroys key, settings and registry, in that order, before tavrel-check
        // opens the same store from its own process.
        SqliteRegistry registry(store);
        SettingsStore settings(registry);
        SettingsKey key = settings.open();
        ASSERT_TRUE(key.isOpen());
        // On Linux EIO is 5 and EINTR is 4, numbers that the table above also uses as codes with
        // quite different messages, so a raw errno passed through as a code would show up here.
        key.writeString("FileName", "/" + failingName(EIO));
        key.writeString("FileName2", "/" + failingName(EINTR));
        key.writeString("FileName3", "/healthy.dbf");
    }
    // Runs the real program, so the whole way from the failed open to the printed line is covered.
    // For EIO the output must contain "errno-5.dbf: I/O error 1117".
    const auto result =
        testing::runShell(testing::shellQuote(TAVREL_CHECK_PROGRAM) +
                          " --format nagios --settings " + testing::shellQuote(store.string()));
    // Before, EIO (5) read as "File access denied" and EINTR (4) as "Too many open files".
    EXPECT_NE(result.output.find(failingName(EIO) + ": I/O error 1117"), std::string::npos)
        << result.output;
    // The number is computed as in the table, so this line keeps matching if ownErrnoCode changes
    // its numbering.
    EXPECT_NE(result.output.find(failingName(EINTR) + ": I/O error " +
                                 std::to_string(ownErrnoCode(EINTR))),
              std::string::npos)
        << result.output;
    // Looks through the whole output, so neither text may appear for any of the cells, the healthy
    // file's included.
    EXPECT_EQ(result.output.find("File access denied"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Too many open files"), std::string::npos) << result.output;
    // In the Nagios convention exit status 2 means critical.
    EXPECT_EQ(result.status, 2) << result.output;
}

}  // namespace
}  // namespace tavrel
