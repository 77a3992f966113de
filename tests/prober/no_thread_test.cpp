// tavrel-check when no thread can be made: a report with the reason and status 3, never
// an end in std::terminate.

#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

#include "check/probe_pool.h"
#include "cli/check_command.h"
#include "platform/posix/posix_file_system.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/prober/dead_share.h"

namespace tavrel {
namespace {

TEST(NoThreadTest, TheCheckEndsWithStatusThreeAndTheReason) {
    testing::TempDir dir;
    dir.makeFile("a/pstudent.dbf", 2000);
    dir.makeFile("b/pstudent.dbf", 2000);
    const auto store = dir.path() / "store" / "settings.db";
    testing::writeTwoLocationSettings(store, dir.str() + "/a", dir.str() + "/b");
    PosixFileSystem fileSystem(OpenMode::ReadOnly);
    testing::FixedClock clock{{2026, 12, 22}, 0};
    testing::FixedLocale locale{testing::usConventions()};
    // The function given to the pool replaces its way of starting a thread. It throws the error
    // that std::thread itself throws when the system has none to give, so the failure comes
    // without exhausting the machine.
    ProbePool pool(8, [](const std::function<void()>&) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const cli::CommandEnvironment env{fileSystem, clock, locale, pool, "/nonexistent/settings.db",
                                      FileTime{}, false, {}};
    // Both formats have to report the failure. They share one pool, so the second run meets a pool
    // that has already failed once.
    for (const char* format : {"nagios", "text"}) {
        SCOPED_TRACE(format);
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            cli::runCheckCommand({"--settings", store.string(), "--format", format}, env, out, err);
        EXPECT_EQ(status, 3);
        // The two streams are joined because only the wording is fixed here, not which stream
        // carries it.
        EXPECT_NE((out.str() + err.str()).find("Cannot start a thread for the check"),
                  std::string::npos)
            << out.str() << err.str();
    }
}

}  // namespace
}  // namespace tavrel
