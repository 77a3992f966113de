/*
 * Runs the check command from its arguments to its report and compares exit status and output with
 * what prepared copies should give. Most tests call it in-process: copies are laid out below a
 * temporary directory, store() writes the settings, run() builds the environment, and the report
 * is read back as lines, JSON or Prometheus text. An instrumented file system lets calls fail,
 * hang or be counted, and the clock stands at 22 December 2026. CompareTest adds copies that
 * differ in size or bytes, while CheckProgramTest starts the built program through a shell, with
 * the real clock and real permissions.
 */
#include "cli/check_command.h"

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli/monitoring_check.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"
#include "tests/cli/program_runner.h"
#include "tests/cli/sample_report.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/temp_locations.h"

namespace tavrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::linesOf;
using testing::utcTime;

// The leading backslash is the separator: a name is joined to the stored path with nothing
// between, so without it the two would run together.
constexpr const char* kFile1 = "\\pstudent.dbf";
constexpr const char* kFile2 = "\\courses.dbf";
constexpr const char* kFile3 = "\\grades.dbf";

// What is stored; every slot has a location of its own below the test's directory.
struct Layout {
    std::array<bool, kFileSlotCount> columns{true, true, true};
    // Holds slot numbers; writeSettings finds the switch that governs each one.
    std::set<int> hiddenSlots;
    int daysTooOld = 2;
    // When empty, nothing is written, and the command falls back on its own deadline.
    std::optional<int> locationTimeout;
    // False leaves "NumDayTooOld" out, which gives a store that opens but whose settings cannot be
    // read in full.
    bool withThreshold = true;
};

// The registry and the key are locals, so the store is closed again on return, before the command
// opens it. A failed ASSERT leaves only this function, not the test that called it.
void writeSettings(const fs::path& store, const std::array<std::string, kLocationSlotCount>& paths,
                   const Layout& layout) {
    SqliteRegistry registry(store);
    SettingsStore settings(registry);
    SettingsKey key = settings.open();
    ASSERT_TRUE(key.isOpen()) << registry.lastFailure();
    key.writeString("FileName", kFile1);
    key.writeString("FileName2", kFile2);
    key.writeString("FileName3", kFile3);
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        key.writeString(std::string(Setting::locationPath(slot).name),
                        paths.at(static_cast<std::size_t>(slot - 1)));
        // Goes through slotGovernedByRowSwitch because the switches of slots 8 and 10 are crossed:
        // hiding slot 10 writes "False" to "UNC8Bar". Taking the switch by slot number would hide
        // the other row.
        key.writeString(
            std::string(Setting::rowSwitch(Setting::slotGovernedByRowSwitch(slot)).name),
            layout.hiddenSlots.count(slot) ? "False" : "True");
    }
    for (int f = 1; f <= kFileSlotCount; ++f) {
        key.writeString(std::string(Setting::columnSwitch(f).name),
                        layout.columns.at(static_cast<std::size_t>(f - 1)) ? "true" : "false");
    }
    if (layout.withThreshold) {
        key.writeInteger("NumDayTooOld", layout.daysTooOld);
    }
    if (layout.locationTimeout) {
        Setting::kLocationTimeout.write(key, *layout.locationTimeout);
    }
}

// The cast drops fractions of a second, and the second field is set to zero, so the results are
// whole seconds.
FileTime fileTimeOf(std::chrono::system_clock::time_point when) {
    return FileTime{
        std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count(), 0};
}

struct CommandResult {
    // Starts at -1, which is not among the expected statuses 0 to 3, so a result that was never
    // filled in cannot pass for one.
    int status = -1;
    std::string out;
    std::string err;
};

class CheckCommandTest : public ::testing::Test {
protected:
    // Gives ten locations three current copies each, 30 in all. A test may call it again to put
    // back copies that it removed or made older, but it does not undo failures or holds set on the
    // instrumented file system.
    void SetUp() override {
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            paths[static_cast<std::size_t>(slot - 1)] = location(slot);
            for (const char* name : {"pstudent.dbf", "courses.dbf", "grades.dbf"}) {
                copy(slot, name, current);
            }
        }
    }
    void TearDown() override {
        // A held call blocks the probe that made it, so the release has to come before the wait;
        // otherwise the pool would not fall quiet within the ten seconds.
        instrumented.releaseHeld();
        // Abandoned probes end on their own; none may still use the file systems.
        EXPECT_TRUE(pool.waitUntilQuiet(std::chrono::seconds(10)));
    }

    std::string location(int slot) const { return locations.path(slot); }
    // How a problem line names a location: its caption, then its path.
    std::string where(int slot) const {
        // Uses monitoringCaption and not StripServer, whose caption for a local path starts with a
        // space that the problem lines do not have.
        return monitoringCaption(location(slot)) + " " + location(slot);
    }
    // The default size, 4321 bytes, is the number the JSON test expects to read back.
    void copy(int slot, const std::string& name, std::chrono::system_clock::time_point modified,
              std::uintmax_t size = 4321) {
        locations.copy(slot, name, size, modified);
    }
    // Writes what paths holds at the moment of the call, so a test that changes paths or the
    // layout has to do so first.
    void store(const Layout& layout = {}) { writeSettings(storeFile, paths, layout); }

    // Runs the command once and catches both streams. With withStore the test's store is named
    // ahead of the other arguments; without it the command turns to the machine's store, here a
    // path that does not exist, so real settings cannot leak into a test. The last parameter is
    // the moment the process is taken to have started, from which the timeout counts; moving it
    // back imitates a process that has already used up time.
    CommandResult run(
        std::vector<std::string> arguments, bool withStore = true,
        std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now()) {
        if (withStore) {
            arguments.insert(arguments.begin(), {"--settings", storeFile.string()});
        }
        // The values are given by position, so they have to stay in the order of the members of
        // CommandEnvironment.
        const CommandEnvironment env{instrumented,
                                     clock,
                                     locale,
                                     pool,
                                     "/nonexistent/settings.db",
                                     now,
                                     false,
                                     [this] { ++checksPrepared; },
                                     started};
        std::ostringstream out;
        std::ostringstream err;
        CommandResult result;
        result.status = runCheckCommand(arguments, env, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    int checksPrepared = 0;  // how often the command got ready to check
    // Comes before the locations and the store's path because both are initialised from it, and
    // members are initialised in the order of declaration.
    testing::TempDir dir;
    testing::TempLocations locations{dir};
    fs::path storeFile = dir.path() / "store" / "settings.db";
    std::array<std::string, kLocationSlotCount> paths;
    // Against the run's day, 22 December, this copy is 1 day old and the next one 7 days, on
    // either side of the stored limit of 2 days.
    const std::chrono::system_clock::time_point current = utcTime(2026, 12, 21, 10, 0, 0);
    const std::chrono::system_clock::time_point old = utcTime(2026, 12, 15, 10, 0, 0);
    // Noon on the day that the fixed clock below also reports; the two have to be changed
    // together, or exact ages and whole days would no longer agree.
    const FileTime now = fileTimeOf(utcTime(2026, 12, 22, 12, 0, 0));

    PosixFileSystem posix;
    testing::InstrumentedFileSystem instrumented{posix};
    testing::FixedClock clock{{2026, 12, 22}, 0};
    testing::FixedLocale locale{testing::usConventions()};
    // Declared last, so it is destroyed first, while the file systems and the directory its probes
    // work on still exist.
    ProbePool pool{kMonitoringProbeWorkers};
};

TEST_F(CheckCommandTest, TheExitStatusFollowsWhatTheCheckFinds) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int status;
        std::string statusLine;
        std::vector<std::string> problems;
    };
    // The counts are taken from 30 copies. A location that is gone takes its three copies with it,
    // leaving 27, yet gives one problem line and not three. A missing copy or one that cannot be
    // opened costs one, leaving 29, and has a line with its file name.
    const std::vector<Case> cases = {
        {"all current", [] {}, 0, "TAVREL OK: 10 locations, 30 copies current", {}},
        {"one old copy",
         [&] { copy(4, "courses.dbf", old); },
         1,
         "TAVREL WARNING: 10 locations, 29 copies current, 1 old",
         {"WARNING: " + where(4) + kFile2 + ": old, 12/15/2026 10:00:00 AM, 7 days (more than 2)"}},
        {"a location gone",
         [&] { fs::remove_all(location(5)); },
         2,
         "TAVREL CRITICAL: 10 locations, 27 copies current, 3 unreachable",
         {"CRITICAL: " + where(5) + ": unreachable"}},
        {"a copy missing",
         [&] { fs::remove(location(6) + "/grades.dbf"); },
         2,
         "TAVREL CRITICAL: 10 locations, 29 copies current, 1 missing",
         {"CRITICAL: " + where(6) + kFile3 + ": cannot access file"}},
        // Slot 2 is checked third; the rows after it are still checked.
        {"a copy that cannot be opened",
         [&] { instrumented.failOpen(location(2) + kFile1, 5); },
         2,
         "TAVREL CRITICAL: 10 locations, 29 copies current, 1 failed",
         {"CRITICAL: " + where(2) + kFile1 + ": File access denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what the case before removed or made older. The failure set by the last case
        // is not withdrawn by this, which is why that case has to stay last.
        SetUp();
        c.arrange();
        store();
        const CommandResult result = run({"--format", "nagios"});
        EXPECT_EQ(result.status, c.status);
        const auto lines = linesOf(result.out);
        ASSERT_FALSE(lines.empty());
        // Performance data follows " | " on the same line and is checked elsewhere, so it is cut
        // off here.
        EXPECT_EQ(lines[0].substr(0, lines[0].find(" | ")), c.statusLine);
        // The remaining lines must be exactly the problems, so an extra one fails the case too.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.problems);
        EXPECT_EQ(result.err, "");
        // Every format gives the same status.
        for (const char* format : {"text", "json", "prometheus"}) {
            EXPECT_EQ(run({"--format", format}).status, c.status) << format;
        }
    }
}

TEST_F(CheckCommandTest, OnlyVisibleRowsAndColumnsThatAreOnAreChecked) {
    Layout layout;
    layout.hiddenSlots = {10, 3};
    layout.columns = {true, false, true};
    store(layout);
    const CommandResult result = run({"--format", "json"});
    EXPECT_EQ(result.status, 0);
    const auto file = testing::writeTextFile(dir.path(), "out.json", result.out);
    // Python prints strings inside a list in quoted form and doubles their backslashes, and the
    // C++ literal doubles them again, so four in the expected text stand for one in the file name.
    // The copy of 21 December is 1 day old on the 22nd.
    const auto parsed = testing::readJsonWithPython(file, R"(
print([l["slot"] for l in d["locations"]])
c = d["locations"][0]["cells"]
print([x["fileName"] for x in c], c[0]["status"], c[0]["dateText"], c[0]["localTime"], c[0]["ageDays"], c[0]["bytes"])
)");
    // Top to bottom as the window shows them.
    EXPECT_EQ(parsed.output,
              "[9, 8, 6, 5, 4, 2, 1, 7]\n"
              "['\\\\pstudent.dbf', '\\\\grades.dbf'] current 12/21/2026 10:00:00 AM "
              "2026-12-21T10:00:00+00:00 1 4321\n")
        << result.out;
    for (const auto& call : instrumented.calls()) {
        EXPECT_EQ(call.path.find(location(10)), std::string::npos) << call.path;
        // The separator is added so that the search finds files inside location 3 and not another
        // path that merely begins with the same text; the location itself is ruled out by the
        // exact comparison below.
        EXPECT_EQ(call.path.find(location(3) + "\\"), std::string::npos) << call.path;
        EXPECT_NE(call.path, location(3));
        EXPECT_EQ(call.path.find("courses"), std::string::npos) << call.path;
    }
    // One directory test for each visible location, 10 - 2 = 8, and not one for each file.
    EXPECT_EQ(instrumented.count("isDirectory"), 8);
}

TEST_F(CheckCommandTest, WhenTheCheckCannotRunTheStatusIsUnknownWithTheReason) {
    const fs::path missing = dir.path() / "none" / "settings.db";
    const fs::path notADatabase = dir.path() / "text.db";
    std::ofstream(notADatabase) << "FileName=\\pstudent.dbf\n";
    const fs::path empty = dir.path() / "empty" / "settings.db";
    {
        // The block closes the registry before the command reads the file. The key exists but
        // holds no values, so the reason has to speak of missing settings and not of an unreadable
        // store.
        SqliteRegistry registry(empty);
        ASSERT_TRUE(registry.openKey(kSettingsKeyPath));
    }
    const fs::path noThreshold = dir.path() / "partial" / "settings.db";
    Layout partial;
    partial.withThreshold = false;
    writeSettings(noThreshold, paths, partial);

    // A named pipe as the store is refused before anything opens it, so nothing waits on
    // it; a link is never followed to what it names.
    const fs::path pipe = dir.path() / "pipe.db";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    const fs::path link = dir.path() / "link.db";
    // The link leads to the store without a threshold, whose own reason is a different one. If the
    // link were followed, the message about 'NumDayTooOld' would appear and the case would fail.
    fs::create_symlink(noThreshold, link);

    struct Case {
        fs::path store;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {pipe,
         "cannot read the settings store " + pipe.string() + ": the store is not a regular file"},
        {link, "cannot read the settings store " + link.string() +
                   ": the store is a symbolic link, and the store is never opened through a link"},
        {missing, "cannot read the settings store " + missing.string() +
                      ": unable to open database file (No such file or directory)"},
        {notADatabase,
         "cannot read the settings store " + notADatabase.string() + ": file is not a database"},
        {empty, "cannot read the settings in " + empty.string() +
                    ": no settings are stored (\"FileName\" is missing)"},
        {noThreshold, "cannot read the settings in " + noThreshold.string() +
                          ": Failed to get data for 'NumDayTooOld'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        const std::vector<std::string> settings = {"--settings", c.store.string()};
        // Puts --settings with the case's store in front and passes false to run(), which would
        // otherwise name the fixture's store as well.
        auto with = [&](std::vector<std::string> more) {
            more.insert(more.begin(), settings.begin(), settings.end());
            return run(more, false);
        };
        const CommandResult nagios = with({"--format", "nagios"});
        EXPECT_EQ(nagios.status, 3);
        EXPECT_EQ(nagios.out, "TAVREL UNKNOWN: " + c.reason + "\n");
        const CommandResult text = with({});
        EXPECT_EQ(text.status, 3);
        // The reason goes to standard output as a report, and the error stream stays empty, so a
        // caller that reads only the output still learns why.
        EXPECT_EQ(text.out, "UNKNOWN: " + c.reason + "\n");
        EXPECT_EQ(text.err, "");
        const CommandResult prometheus = with({"--format", "prometheus"});
        EXPECT_EQ(prometheus.status, 3);
        // The newline in front makes the search match the sample itself at the start of a line,
        // and not a mention of the metric further along in one.
        EXPECT_NE(prometheus.out.find("\ntavrel_check_success 0\n"), std::string::npos);
        EXPECT_EQ(with({"--format", "json"}).status, 3);
    }
    // Nothing was created or written by reading.
    EXPECT_FALSE(fs::exists(dir.path() / "none"));
    // The text file is read back to show that trying it as a database has not altered a byte.
    std::ifstream in(notADatabase);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "FileName=\\pstudent.dbf\n");

    const CommandResult badArguments = run({"--format", "xml"});
    EXPECT_EQ(badArguments.status, 3);
    // An unknown format leaves none to report in, so the report falls back to text, and the hint
    // about --help goes to the error stream.
    EXPECT_EQ(badArguments.out,
              "UNKNOWN: unknown format 'xml' (text, json, nagios or prometheus)\n");
    EXPECT_EQ(badArguments.err, "Try 'tavrel-check --help'.\n");
    // Without --settings the machine's store is read.
    const CommandResult machine = run({"--format", "nagios"}, false);
    EXPECT_EQ(machine.status, 3);
    EXPECT_NE(machine.out.find("/nonexistent/settings.db"), std::string::npos) << machine.out;
}

// What each format must say when the check could not run, checked by the real readers.
void expectUnknownReport(const std::string& format, const CommandResult& result,
                         const std::string& reason, const fs::path& scratch) {
    SCOPED_TRACE(format);
    EXPECT_EQ(result.status, 3);
    if (format == "nagios") {
        EXPECT_EQ(result.out, "TAVREL UNKNOWN: " + reason + "\n");
    } else if (format == "json") {
        const auto parsed =
            testing::readJsonWithPython(testing::writeTextFile(scratch, "unknown.json", result.out),
                                        "print(d['status'], d['exitStatus'], d['error'])");
        EXPECT_EQ(parsed.output, "unknown 3 " + reason + "\n") << result.out;
    } else if (format == "prometheus") {
        EXPECT_NE(result.out.find("\ntavrel_check_success 0\n"), std::string::npos) << result.out;
        // A report of failure has to pass the real parser as well: if it did not,
        // tavrel_check_success 0 would not reach the metrics, and the failure would go unnoticed.
        const auto verdict =
            testing::promtoolCheck(testing::writeTextFile(scratch, "unknown.prom", result.out));
        EXPECT_EQ(verdict.status, 0) << verdict.output;
    } else {
        EXPECT_EQ(result.out, "UNKNOWN: " + reason + "\n");
    }
}

TEST_F(CheckCommandTest, AUsageErrorIsStillAReportInTheChosenFormat) {
    // The store is complete and readable, so a status of 3 in these cases can come only from the
    // arguments.
    store();
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"--timeout", "0"}, "--timeout takes a whole number of seconds from 1 to 600, not '0'"},
        {{"--verbose"}, "unknown argument '--verbose'"},
        {{"-w", "9", "-c", "3"}, "the critical age (3 days) is below the warning age (9 days)"},
        {{"--timeout"}, "--timeout needs a value"},
    };
    for (const std::string format : {"nagios", "json", "prometheus", "text"}) {
        for (const Case& c : cases) {
            // The format is placed before the faulty arguments, and the report must keep to it
            // although parsing fails further on.
            std::vector<std::string> arguments = {"--format", format};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            expectUnknownReport(format, run(arguments), c.reason, dir.path());
        }
    }
}

TEST_F(CheckCommandTest, NoControlCharacterReachesEitherStream) {
    // A path given from outside, holding a terminal command, a C1 control and an override.
    const std::string crafted = (dir.path() /
                                 "\x1b]0;owned\x07\xC2\x9B"
                                 "2J\xE2\x80\xAE" /
                                 "settings.db")
                                    .string();
    for (const std::string format : {"nagios", "json", "prometheus", "text"}) {
        SCOPED_TRACE(format);
        // The path does not exist, so the command has to name it in its reason, and that is how
        // the crafted bytes get to the output code of each format.
        const CommandResult result = run({"--format", format, "--settings", crafted}, false);
        EXPECT_EQ(result.status, 3);
        for (const std::string& stream : {result.out, result.err}) {
            EXPECT_EQ(stream.find('\x1b'), std::string::npos) << stream;
            EXPECT_EQ(stream.find('\x07'), std::string::npos) << stream;
            EXPECT_EQ(stream.find("\xC2\x9B"), std::string::npos) << stream;
            EXPECT_EQ(stream.find("\xE2\x80\xAE"), std::string::npos) << stream;
        }
    }
}

TEST_F(CheckCommandTest, TheThresholdsOfTheCommandLineDecideOldAndCritical) {
    copy(3, "grades.dbf", old);  // six days old, more than the stored 2
    store();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string performance;
    };
    // From 15 to 22 December is 7 days. The fields are value, warning, critical and minimum, and a
    // field is empty when that threshold was not given. An age has to exceed a threshold to count:
    // with -c 6 the copy is critical, with -c 7 it is only a warning, and with both at 7 the
    // status is 0.
    const std::vector<Case> cases = {
        {{}, 1, "oldest_age_days=7;2;;0"},
        {{"-w", "10"}, 0, "oldest_age_days=7;10;;0"},
        {{"-c", "6"}, 2, "oldest_age_days=7;2;6;0"},
        {{"-w", "3", "-c", "7"}, 1, "oldest_age_days=7;3;7;0"},
        {{"--warning=7", "--critical=7"}, 0, "oldest_age_days=7;7;7;0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--format", "nagios"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CommandResult result = run(arguments);
        SCOPED_TRACE(c.performance);
        EXPECT_EQ(result.status, c.status) << result.out;
        EXPECT_NE(result.out.find(c.performance), std::string::npos) << result.out;
    }
}

TEST_F(CheckCommandTest, AnAgeWithAUnitIsJudgedOnTheExactAgeABareNumberInWholeDays) {
    // The run is at 2026-12-22 12:00 UTC, local time UTC.
    Layout layout;
    // One column and five visible slots leave one copy per location, so a slot number is enough to
    // name a copy in the cases below.
    layout.columns = {true, false, false};
    layout.hiddenSlots = {6, 7, 8, 9, 10};
    store(layout);
    copy(1, "pstudent.dbf", utcTime(2026, 12, 22, 9, 0, 0));     // 3 h
    copy(2, "pstudent.dbf", utcTime(2026, 12, 22, 5, 0, 0));     // 7 h
    copy(3, "pstudent.dbf", utcTime(2026, 12, 21, 23, 0, 0));    // 13 h, 0 whole days
    copy(4, "pstudent.dbf", utcTime(2026, 12, 21, 10, 0, 0));    // 26 h, 1 whole day
    copy(5, "pstudent.dbf", utcTime(2026, 12, 22, 11, 59, 30));  // 30 s
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::set<int> old;       // the slots whose copy is old
        std::set<int> critical;  // of those, the critical ones
    };
    // A copy has to be older than the limit: the one of 30 s is old at 29s but not at 30s. 0.5d is
    // 12 h, so 13 h and 26 h are old, while 1.5d is 36 h and makes none critical; 1500m is 25 h.
    // The last case mixes the two rules: the bare 0 counts whole days and makes only slot 4 old,
    // while 6h is exact and makes slots 2, 3 and 4 critical.
    const std::vector<Case> cases = {
        {{"-w", "6h", "-c", "12h"}, 2, {2, 3, 4}, {3, 4}},
        {{"-w", "6h"}, 1, {2, 3, 4}, {}},
        {{"-w", "0.5d", "-c", "1.5d"}, 1, {3, 4}, {}},
        {{"-w", "25h", "-c", "1500m"}, 2, {4}, {4}},
        {{"-w", "29s"}, 1, {1, 2, 3, 4, 5}, {}},
        {{"-w", "30s"}, 1, {1, 2, 3, 4}, {}},
        // Whole days as the window counts them: 13 hours ago, yesterday, is 0 days.
        {{"-w", "0"}, 1, {4}, {}},
        {{"-w", "0d"}, 1, {1, 2, 3, 4, 5}, {}},
        {{"-w", "0", "-c", "6h"}, 2, {4}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--format", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(arguments.back());
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.status, c.status) << result.out;
        const fs::path file = dir.path() / "report.json";
        std::ofstream(file) << result.out;
        const auto parsed = testing::readJsonWithPython(file, R"(
for l in d["locations"]:
    c = l["cells"][0]
    print(l["slot"], c["status"], c["ageSeconds"])
)");
        // Stops here if the report is not valid JSON, as the lines parsed below would then be an
        // error text.
        ASSERT_EQ(parsed.status, 0) << parsed.output;
        std::set<int> old;
        std::map<int, long long> ages;
        for (const auto& line : linesOf(parsed.output)) {
            std::istringstream fields(line);
            int slot = 0;
            std::string status;
            long long age = 0;
            // Reads the three values that the script prints, separated by spaces. It relies on the
            // status being a single word.
            fields >> slot >> status >> age;
            if (status == "old") {
                old.insert(slot);
            }
            ages[slot] = age;
        }
        EXPECT_EQ(old, c.old);
        // The ages are exact seconds and must be the same whatever thresholds the case gives.
        EXPECT_EQ(ages[1], 3 * 3600);
        EXPECT_EQ(ages[2], 7 * 3600);
        EXPECT_EQ(ages[3], 13 * 3600);
        EXPECT_EQ(ages[4], 26 * 3600);
        EXPECT_EQ(ages[5], 30);
        // The plugin lines name each critical copy as critical, the rest of the old ones
        // as warnings.
        arguments[1] = "nagios";
        // The second run has the same thresholds and differs only in the format, so both reports
        // judge the same copies.
        const CommandResult nagios = run(arguments);
        std::set<int> critical;
        std::set<int> warned;
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            // The file name starts with a backslash and follows the path directly, so the text for
            // location 1 is not found in the line of location 10.
            const std::string at = ": " + where(slot) + kFile1 + ": old, ";
            if (nagios.out.find("CRITICAL" + at) != std::string::npos) {
                critical.insert(slot);
            }
            if (nagios.out.find("WARNING" + at) != std::string::npos) {
                warned.insert(slot);
            }
        }
        EXPECT_EQ(critical, c.critical) << nagios.out;
        // A critical copy has its line under CRITICAL and is not repeated as a warning, so what
        // remains of the old ones must be the warnings. Erasing a slot that is not in the set does
        // nothing, which the last case relies on for slots 2 and 3.
        for (const int slot : c.critical) {
            old.erase(slot);
        }
        EXPECT_EQ(warned, old) << nagios.out;
    }
    // The problem line says the age in the unit's terms.
    const CommandResult nagios = run({"--format", "nagios", "-w", "6h"});
    EXPECT_NE(nagios.out.find("WARNING: " + where(2) + kFile1 +
                              ": old, 12/22/2026 5:00:00 AM, 7 h (more than 6h)\n"),
              std::string::npos)
        << nagios.out;
    // With a unit the item is called oldest_age and counts in seconds: 26 h is 93600 s, and the
    // limit of 6h is 21600 s. With a bare number it is oldest_age_days, as in the test before.
    EXPECT_NE(nagios.out.find(" oldest_age=93600s;21600;;0"), std::string::npos) << nagios.out;
    // JSON gives each threshold as given, in seconds and by its rule; whole days as before.
    for (const auto& [arguments, expected] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"-w", "6h", "-c", "3"},
              "None 3 {'given': '6h', 'seconds': 21600, 'wholeDays': False} "
              "{'given': '3', 'seconds': 259200, 'wholeDays': True}\n"},
             {{}, "2 None {'given': '2', 'seconds': 172800, 'wholeDays': True} None\n"},
         }) {
        // JSON null prints as None in Python. A limit of 6h is no number of days, so daysTooOld is
        // null, while the bare 3 gives criticalDays 3 and 3 * 86400 = 259200 seconds. Without
        // arguments the stored 2 days count, 172800 seconds, and there is no critical limit.
        std::vector<std::string> all = {"--format", "json"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const fs::path file = dir.path() / "thresholds.json";
        std::ofstream(file) << run(all).out;
        const auto parsed = testing::readJsonWithPython(
            file, "print(d['daysTooOld'], d['criticalDays'], d['oldAfter'], d['criticalAfter'])");
        EXPECT_EQ(parsed.output, expected);
    }
}

TEST_F(CheckCommandTest, ALocalLocationIsNamedWithoutTheCaptionsLeadingSpace) {
    store();
    // Removing the location makes it a problem, since the plugin output names only locations that
    // have one.
    fs::remove_all(location(4));
    // The premise of the test: the caption itself starts with a space for a local path. Without
    // that the searches below would prove nothing.
    ASSERT_EQ(StripServer(location(4)), " Drive");
    const CommandResult nagios = run({"--format", "nagios"});
    EXPECT_NE(nagios.out.find("\nCRITICAL: Drive " + location(4) + ": unreachable\n"),
              std::string::npos)
        << nagios.out;
    EXPECT_NE(run({"--format", "prometheus"}).out.find("server=\"Drive\",path=\"" + location(4)),
              std::string::npos);
    EXPECT_NE(
        run({"--format", "json"}).out.find("\"server\": \"Drive\", \"path\": \"" + location(4)),
        std::string::npos);
    const auto table = linesOf(run({"--format", "text"}).out);
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[1].rfind("Drive  ", 0), 0u) << table[1];
}

TEST_F(CheckCommandTest, FilesAndLocationsNamedOnTheCommandLineReplaceTheStoredOnes) {
    Layout layout;
    layout.daysTooOld = 5;
    store(layout);
    copy(7, "courses.dbf", old);  // 7 days: old only by the command line's threshold
    fs::remove(location(3) + "/grades.dbf");
    struct Case {
        std::vector<std::string> arguments;
        bool withStore;
        int status;
        // slot, path, then each checked cell's file name and status
        std::string cells;
    };
    // The first case names location 7 without the closing backslash and location 3 with it. Both
    // must come back with exactly one, so it is added only where it is absent.
    const std::string loc3 = location(3) + "\\";
    const std::string loc7 = location(7) + "\\";
    const std::vector<Case> cases = {
        // Named locations are checked in the order given, in slots 1, 2, ...; their paths
        // are stored as the dialog stores them, with a backslash at the end.
        {{"--location", location(7), "--location", loc3},
         true,
         2,
         "1 " + loc7 + " \\pstudent.dbf current \\courses.dbf old \\grades.dbf current\n" + "2 " +
             loc3 + " \\pstudent.dbf current \\courses.dbf current \\grades.dbf cannot_access\n"},
        // Named files fill the columns from the first; the stored locations stay.
        {{"--file", "grades.dbf", "--location", location(3)},
         true,
         2,
         "1 " + loc3 + " grades.dbf cannot_access\n"},
        {{"--file", "\\courses.dbf", "--file", "pstudent.dbf", "--location", location(7)},
         true,
         1,
         "1 " + loc7 + " \\courses.dbf old pstudent.dbf current\n"},
        // No store at all: the default threshold of 2 days.
        {{"--no-store", "--file", "\\courses.dbf", "--location", location(7), "--location",
          location(1)},
         false,
         1,
         "1 " + loc7 + " \\courses.dbf old\n2 " + location(1) + "\\ \\courses.dbf current\n"},
    };
    // The trace shows the expected cells, because several cases begin with the same arguments.
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--format", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.cells);
        const CommandResult result = run(arguments, c.withStore);
        EXPECT_EQ(result.status, c.status) << result.out;
        const fs::path file = dir.path() / "named.json";
        std::ofstream(file) << result.out;
        const auto parsed = testing::readJsonWithPython(file, R"(
for l in d["locations"]:
    print(l["slot"], l["path"], " ".join(c["fileName"] + " " + c["status"] for c in l["cells"]))
)");
        // Compares slots, paths, order and statuses in one text, so a stored location or column
        // that slips in among the named ones fails the case as well.
        EXPECT_EQ(parsed.output, c.cells);
    }
    // Files named without the locations: the stored visible locations, all ten, each name
    // joined to the stored path as the window joins them, with nothing between.
    const CommandResult files = run({"--format", "nagios", "--file", "/grades.dbf"});
    // One named file leaves one column for each of the ten locations, so ten copies are checked.
    // The one removed from location 3 above is missing, and nine are current.
    EXPECT_EQ(files.status, 2);
    EXPECT_EQ(linesOf(files.out).at(0).substr(0, files.out.find(" | ")),
              "TAVREL CRITICAL: 10 locations, 9 copies current, 1 missing");
    // Without --no-store a store is still read.
    fs::remove(storeFile);
    EXPECT_EQ(run({"--file", "a", "--location", location(1)}).status, 3);
}

TEST_F(CheckCommandTest, EveryCopyHasSeriesOfItsOwnAndPerfDataOfItsOwn) {
    // The same name in two columns, and two paths that differ only in characters a label
    // shows as "?".
    const fs::path a = dir.path() / "copy\x01";
    const fs::path b = dir.path() / "copy\x02";
    for (const fs::path& where : {a, b}) {
        fs::create_directories(where);
        std::ofstream(where / "x.dbf") << "0123456789";
    }
    // Two columns at three locations give six copies. The last location has no x.dbf, so its two
    // copies are missing and show how a report treats a copy without age or size.
    const std::vector<std::string> named = {"--no-store", "--file",     "x.dbf",    "--file",
                                            "x.dbf",      "--location", a.string(), "--location",
                                            b.string(),   "--location", location(1)};
    std::vector<std::string> arguments = {"--format", "prometheus"};
    arguments.insert(arguments.end(), named.begin(), named.end());
    const CommandResult prometheus = run(arguments, false);
    const fs::path file = dir.path() / "copies.prom";
    std::ofstream(file) << prometheus.out;
    const auto verdict = testing::promtoolCheck(file);
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    std::set<std::string> series;
    int ages = 0;
    for (const auto& line : linesOf(prometheus.out)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // What stands before the last space is the metric's name with its labels. The set refuses
        // a repeated one, so two columns with the same file, or two paths shown alike, must still
        // differ in some label.
        EXPECT_TRUE(series.insert(line.substr(0, line.rfind(' '))).second) << line;
        ages += line.rfind("tavrel_copy_age_seconds{", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(ages, 4);  // two copies each at the two locations with the file
    EXPECT_NE(prometheus.out.find("tavrel_copy_size_bytes{slot=\"2\",file_slot=\"2\",server="),
              std::string::npos);

    arguments[1] = "nagios";
    // Added at the end so that pop_back() further down removes it and nothing else.
    arguments.push_back("--perfdata=copies");
    const CommandResult nagios = run(arguments, false);
    const std::string status = linesOf(nagios.out).at(0);
    // The three characters skipped are the separator itself, a bar between two spaces.
    const std::string data = status.substr(status.find(" | ") + 3);
    // Each item label=value[unit];warn;crit;min, its label short and plain, as the plugin
    // guidelines ask, every label once.
    const std::regex item("([A-Za-z0-9_]{1,19})=(-?[0-9]+|U)(s|B)?;[0-9]*;[0-9]*;0");
    std::set<std::string> labels;
    std::istringstream items(data);
    for (std::string one; items >> one;) {
        std::smatch match;
        // U stands in place of the number when there is no value, as for a missing copy.
        EXPECT_TRUE(std::regex_match(one, match, item)) << one;
        EXPECT_TRUE(labels.insert(match[1]).second) << one;
    }
    // The label gives the location and then the file column. The 10B are the ten digits written to
    // x.dbf above. Location 3 has no such file, so its values are U, but the limit of 2 days,
    // 172800 s, is still given. The space in front makes each text match only at the start of an
    // item.
    for (const char* expected : {" l1_f1_age=", " l1_f2_age=", " l2_f1_size=10B;;;0",
                                 " l2_f2_age=", " l3_f1_age=U;172800;;0", " l3_f2_size=U;;;0"}) {
        EXPECT_NE(status.find(expected), std::string::npos) << expected << " in " << status;
    }
    // Without the option only the counts and the oldest age.
    arguments.pop_back();
    const std::string summary = linesOf(run(arguments, false).out).at(0);
    EXPECT_EQ(summary.find("l1_f1"), std::string::npos) << summary;
}

// Five copies of x.dbf: the newest, one like it, one of its size with other bytes, one of
// 0 bytes, and one like it whose bytes (only its bytes) do not come.
class CompareTest : public CheckCommandTest {
protected:
    void SetUp() override {
        // Has to come first: it lays out the locations, and write() needs their directories
        // because opening a stream creates a file but no directory.
        CheckCommandTest::SetUp();
        const std::string bytes(51, 'A');
        // A day later than the other four, which makes slot 1 the newest copy and so the one the
        // others are compared with.
        write(1, bytes, utcTime(2026, 12, 21, 10, 0, 0));
        write(2, bytes, utcTime(2026, 12, 20, 10, 0, 0));
        write(3, std::string(51, 'B'), utcTime(2026, 12, 20, 10, 0, 0));
        write(4, "", utcTime(2026, 12, 20, 10, 0, 0));
        write(5, bytes, utcTime(2026, 12, 20, 10, 0, 0));
        // Only the reading of the bytes hangs. The look-up still answers, so the fifth copy counts
        // as current and can be compared by size.
        instrumented.holdCalls(location(5), "readContent");
    }
    void write(int slot, const std::string& bytes, std::chrono::system_clock::time_point when) {
        const fs::path file = fs::path(location(slot)) / "x.dbf";
        // The stream is a temporary and closes at the end of this statement. That has to happen
        // before the time is set, because writing out the buffer afterwards would change the time
        // again.
        std::ofstream(file, std::ios::binary) << bytes;
        testing::setModified(file, when);
    }
    std::vector<std::string> arguments(const std::string& format,
                                       std::vector<std::string> more) const {
        // The value of -t is element 3, and two tests below overwrite it by that index, so it has
        // to keep its place. One second is short because a held reading uses it up in full.
        std::vector<std::string> all = {"--format",   format,   "-t",   "1",
                                        "--no-store", "--file", "x.dbf"};
        for (int slot = 1; slot <= 5; ++slot) {
            all.insert(all.end(), {"--location", location(slot)});
        }
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    // slot: comparison, and whether a digest was given
    std::string comparisons(const CommandResult& result) {
        // The first line of the result is the mode, the number of copies that differ and the
        // number not read; then comes a line for each location. A key that is absent prints as
        // None, so a copy without a reason can be told from one that has it.
        const fs::path file = dir.path() / "compare.json";
        std::ofstream(file) << result.out;
        const auto parsed = testing::readJsonWithPython(file, R"(
print(d["compare"], d["counts"]["differs"], d["counts"]["unread"])
for l in d["locations"]:
    c = l["cells"][0]
    print(l["slot"], c["comparison"], "sha256" in c, c.get("unreadReason"))
)");
        EXPECT_EQ(parsed.status, 0) << parsed.output;
        return parsed.output;
    }
};

TEST_F(CompareTest, BySizeACopyOfAnotherSizeThanTheNewestDiffers) {
    const CommandResult result = run(arguments("json", {"--compare", "size"}), false);
    EXPECT_EQ(result.status, 1) << result.out;
    // Slot 3 counts as the same here although its bytes are others, since its size is also 51.
    // Only the empty slot 4 differs, and slot 5 needs no reading, so the hold on it does not
    // matter.
    EXPECT_EQ(comparisons(result),
              "size 1 0\n1 newest False None\n2 same False None\n3 same False None\n"
              "4 differs False None\n5 same False None\n");
    EXPECT_EQ(instrumented.count("readContent"), 0);  // nothing is read
    // The same finding gives 1 without --differs-critical and 2 with it.
    EXPECT_EQ(run(arguments("json", {"--compare", "size", "--differs-critical"}), false).status, 2);
    const CommandResult nagios = run(arguments("nagios", {"--compare", "size"}), false);
    const auto lines = linesOf(nagios.out);
    ASSERT_EQ(lines.size(), 2u) << nagios.out;
    // Comparing is counted apart from age: the five copies stay current, and one of them also
    // differs.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" | ")),
              "TAVREL WARNING: 5 locations, 5 copies current, 1 differing");
    EXPECT_NE(lines[0].find(" differing=1;;;0 not_compared=0;;;0"), std::string::npos);
    EXPECT_EQ(lines[1], "WARNING: Drive " + location(4) +
                            "\\x.dbf: differs, 0 bytes, the newest "
                            "copy has 51 bytes at Drive " +
                            location(1) + "\\");
    // Without --compare nothing is compared.
    EXPECT_EQ(run(arguments("nagios", {}), false).status, 0);
}

TEST_F(CompareTest, ByContentEachCopyIsReadOnceAndOneNotReadInTimeIsSaidSo) {
    const CommandResult result = run(arguments("json", {"--compare", "content"}), false);
    EXPECT_EQ(result.status, 1) << result.out;
    // Slot 4 is settled by its size alone, so it differs without a digest. Slot 3 has the newest
    // copy's size and is found out only by its bytes. Together they make 2 that differ, and the
    // held slot 5 makes 1 unread.
    EXPECT_EQ(comparisons(result),
              "content 2 1\n1 newest True None\n2 same True None\n3 differs True None\n"
              "4 differs False None\n"
              "5 unread False its bytes could not be read within 1 s\n");
    // The copy of another size is not read; the others once each.
    std::map<std::string, int> reads;
    for (const auto& call : instrumented.calls()) {
        if (call.kind == "readContent") {
            ++reads[call.path];
        }
    }
    const std::map<std::string, int> expected = {{location(1) + "\\x.dbf", 1},
                                                 {location(2) + "\\x.dbf", 1},
                                                 {location(3) + "\\x.dbf", 1},
                                                 {location(5) + "\\x.dbf", 1}};
    // Checked before the runs that follow, which add readings of their own to the same log of
    // calls. The held copy is counted, since its reading was begun.
    EXPECT_EQ(reads, expected);

    const CommandResult nagios =
        run(arguments("nagios", {"--compare", "content", "--differs-critical"}), false);
    EXPECT_EQ(nagios.status, 2);
    const auto lines = linesOf(nagios.out);
    // The status line and one line each for slots 3, 4 and 5. With --differs-critical the copy
    // that could not be compared is critical too, not only those that differ.
    ASSERT_EQ(lines.size(), 4u) << nagios.out;
    EXPECT_EQ(lines[1], "CRITICAL: Drive " + location(3) +
                            "\\x.dbf: differs, other bytes than the newest copy at Drive " +
                            location(1) + "\\");
    EXPECT_EQ(lines[3], "CRITICAL: Drive " + location(5) +
                            "\\x.dbf: not compared, its bytes could not be read within 1 s");

    const CommandResult prometheus = run(arguments("prometheus", {"--compare", "content"}), false);
    const fs::path file = dir.path() / "compare.prom";
    std::ofstream(file) << prometheus.out;
    const auto verdict = testing::promtoolCheck(file);
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    // The path ends in one backslash, which a Prometheus label writes as two, and the C++ literal
    // doubles those again.
    EXPECT_NE(
        prometheus.out.find("tavrel_copy_comparison{slot=\"3\",file_slot=\"1\",server=\"Drive\","
                            "path=\"" +
                            location(3) + "\\\\\",file=\"x.dbf\",result=\"differs\"} 1\n"),
        std::string::npos)
        << prometheus.out;

    const auto table = linesOf(run(arguments("text", {"--compare", "content"}), false).out);
    // A header and five rows, so the index of a line is also the number of its location.
    ASSERT_EQ(table.size(), 6u);
    EXPECT_NE(table[3].find("DIFFERS"), std::string::npos) << table[3];
    EXPECT_NE(table[5].find("NOT COMPARED"), std::string::npos) << table[5];
}

TEST_F(CompareTest, ACopyWrittenBetweenItsCheckAndItsReadingIsNotCompared) {
    // The fifth copy's reading waits until it has been rewritten with other bytes.
    std::thread writer([&] {
        // Waits until the command is inside the held reading, so the rewriting falls after the
        // copy was checked and before its bytes are delivered. The long limit only keeps a broken
        // run from waiting for good.
        EXPECT_TRUE(instrumented.waitForHeld(1, std::chrono::seconds(60)));
        // The modification time is set back to its earlier value, so it does not give the change
        // away; the size does, being 80 and no longer 51.
        write(5, std::string(80, 'C'), utcTime(2026, 12, 20, 10, 0, 0));
        instrumented.releaseHeld();
    });
    std::vector<std::string> all = arguments("json", {"--compare", "content"});
    all[3] = "600";  // no deadline passes meanwhile
    const CommandResult result = run(all, false);
    // The command returns only after the writer has released the reading. The thread has to be
    // joined before it goes out of scope, since destroying a joinable std::thread ends the
    // program.
    writer.join();
    EXPECT_EQ(comparisons(result),
              "content 2 1\n1 newest True None\n2 same True None\n3 differs True None\n"
              "4 differs False None\n5 unread False it changed while it was checked\n");
}

TEST_F(CompareTest, AReadStillWaitingWhenTheWholeRunEndsIsNotCompared) {
    // Each read may take the whole 600 s, but the process started 598 s ago: the run ends
    // about two seconds from now, and the fifth copy's reading, held, is not waited for.
    std::vector<std::string> all = arguments("json", {"--compare", "content"});
    all[3] = "600";
    // Moving the start back spares the test a real wait: 600 - 598 leaves two seconds. The reason
    // in the report still names the 600 s of the option and not the time that was left.
    const CommandResult result =
        run(all, false, std::chrono::steady_clock::now() - std::chrono::seconds(598));
    instrumented.releaseHeld();
    EXPECT_EQ(comparisons(result),
              "content 2 1\n1 newest True None\n2 same True None\n3 differs True None\n"
              "4 differs False None\n5 unread False its bytes could not be read within 600 s\n");
}

TEST_F(CompareTest, WhenTheNewestCopyCannotBeReadNoneIsComparedWithIt) {
    // Comes on top of the hold on slot 5 from SetUp, so two readings now stay unanswered.
    instrumented.holdCalls(location(1), "readContent");
    const CommandResult result = run(arguments("json", {"--compare", "content"}), false);
    EXPECT_EQ(result.status, 1);
    // Slots 2 and 3 were read and have digests, but there is nothing to hold them against, so they
    // count as unread with a reason of their own. Slot 4 still differs, because sizes are known
    // without reading. That makes 1 that differs and 4 unread.
    EXPECT_EQ(comparisons(result),
              "content 1 4\n1 unread False its bytes could not be read within 1 s\n"
              "2 unread True the newest copy could not be read\n"
              "3 unread True the newest copy could not be read\n4 differs False None\n"
              "5 unread False its bytes could not be read within 1 s\n");
}

TEST_F(CheckCommandTest, TheOutputFileIsReplacedWholeAtOnce) {
    store();
    const fs::path collected = dir.path() / "textfile" / "tavrel.prom";
    fs::create_directories(collected.parent_path());
    std::ofstream(collected) << "tavrel_check_success 1\n";
    // A collector that opened the earlier file reads it whole, whatever happens meanwhile.
    std::ifstream heldByACollector(collected);
    // The clock and the copies' times are fixed, so two runs give the same report, and the printed
    // one can serve as the expected content of the file.
    const CommandResult printed = run({"--format", "prometheus"});
    const CommandResult written = run({"--format", "prometheus", "--output", collected.string()});
    EXPECT_EQ(written.status, printed.status);
    EXPECT_EQ(written.out, "");
    std::ifstream in(collected);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), printed.out);
    // The stream was opened before the run and is read only now. Had the file been cut and written
    // in place, it would deliver the new report or a part of it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(heldByACollector), {}),
              "tavrel_check_success 1\n");
    // Nothing else was left beside it, and others may read it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(collected.parent_path()), fs::directory_iterator()),
        1);
    EXPECT_NE(fs::status(collected).permissions() & fs::perms::others_read, fs::perms::none);

    // A check that cannot run replaces it with the report that says so.
    const CommandResult refused =
        run({"--format", "prometheus", "--output", collected.string(), "--timeout", "0"});
    EXPECT_EQ(refused.status, 3);
    std::ifstream again(collected);
    const std::string failed(std::istreambuf_iterator<char>(again), {});
    EXPECT_NE(failed.find("\ntavrel_check_success 0\n"), std::string::npos) << failed;
    // When the check cannot run, the report goes to the file and to standard output as well, while
    // a completed check prints nothing if --output is given.
    EXPECT_EQ(refused.out, failed);

    // A file that cannot be written is a check that could not run.
    const std::string nowhere = (dir.path() / "missing" / "tavrel.prom").string();
    const CommandResult unwritable = run({"--format", "nagios", "--output", nowhere});
    // The checked copies are all current, so the status of 3 is due to the output file alone, and
    // the reason comes on standard output since the file cannot hold it.
    EXPECT_EQ(unwritable.status, 3);
    EXPECT_EQ(unwritable.out.rfind("TAVREL UNKNOWN: cannot write " + nowhere + ": ", 0), 0u)
        << unwritable.out;
}

TEST_F(CheckCommandTest, AHungLocationEndsAtTheDeadline) {
    store();
    instrumented.holdCalls(location(5));           // the whole location
    instrumented.holdCalls(location(6) + kFile2);  // one file's look-up and open
    const auto start = std::chrono::steady_clock::now();
    const CommandResult result = run({"--format", "nagios", "--timeout", "1"});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 2);
    const auto lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    // The three copies of location 5 cannot be reached and one file of location 6 gives no answer:
    // 30 - 3 - 1 = 26. The other two files of location 6 are not held and stay current.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" | ")),
              "TAVREL CRITICAL: 10 locations, 26 copies current, 3 unreachable, 1 missing");
    // Location 6 comes before 5 because problems follow the window from top to bottom.
    EXPECT_EQ(lines[1],
              "CRITICAL: " + where(6) + kFile2 + ": cannot access file (no answer within 1 s)");
    EXPECT_EQ(lines[2], "CRITICAL: " + where(5) + ": unreachable (no answer within 1 s)");
    // The whole run ends within the timeout, the time to write the report kept.
    EXPECT_GE(elapsed, std::chrono::seconds(1) - kReportMargin);
    // Generous on purpose: the held calls never return while the check runs, so a check
    // that waited for them would not end at all; ten times the deadline leaves room for a
    // loaded machine.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    // The hung calls were given up on, not waited for.
    EXPECT_GE(instrumented.heldNow(), 2);
}

TEST_F(CheckCommandTest, TheTimeoutCountsFromTheStartOfTheProcess) {
    store();
    instrumented.holdCalls(location(3));
    // A process that started longer ago than its timeout: whatever has not answered at once
    // is reported as timed out, the held location among it, and the check ends although its
    // calls never return.
    const CommandResult result = run({"--format", "nagios", "--timeout", "2"}, true,
                                     std::chrono::steady_clock::now() - std::chrono::seconds(3));
    EXPECT_EQ(result.status, 2);
    // Asserts only the held location: with the time already used up, it depends on the machine
    // which of the others answer at once.
    EXPECT_NE(result.out.find("CRITICAL: " + where(3) + ": unreachable (no answer within 2 s)"),
              std::string::npos)
        << result.out;
}

TEST_F(CheckCommandTest, TheStoredDeadlineCountsUnlessTheCommandLineSetsOne) {
    Layout layout;
    layout.locationTimeout = 1;
    store(layout);
    // This location stays silent, so the stored limit of one second is what ends the run.
    instrumented.holdCalls(location(7));
    const auto start = std::chrono::steady_clock::now();
    const CommandResult stored = run({"--format", "json"});
    // Generous on purpose, as above: a check that waited for the held calls never ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(stored.status, 2);
    EXPECT_NE(stored.out.find("\"timeoutSeconds\": 1,"), std::string::npos);
    // A location without an answer has no time, age or size, so those fields are null and not
    // zero, and timedOut tells it from a directory that is simply not there.
    EXPECT_NE(stored.out.find(
                  "\"status\": \"unreachable\", \"dateText\": \"unreachable\", "
                  "\"localTime\": null, \"ageDays\": null, \"ageSeconds\": null, \"bytes\": null, "
                  "\"sizeText\": null, \"timedOut\": true"),
              std::string::npos)
        << stored.out;
    // Has to come before the second run, or location 7 would use up the new limit as well and the
    // status would be 2.
    instrumented.releaseHeld();
    const CommandResult overridden = run({"--format", "json", "--timeout", "7"});
    EXPECT_EQ(overridden.status, 0);
    EXPECT_NE(overridden.out.find("\"timeoutSeconds\": 7,"), std::string::npos);
}

TEST_F(CheckCommandTest, HelpAndVersion) {
    // No store is named here, and the machine's one does not exist, so a status of 0 also shows
    // that neither option reads settings.
    const CommandResult version = run({"--version"}, false);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tavrel-check ") + TAVREL_VERSION_TEXT + "\n");
    const CommandResult help = run({"--help"}, false);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tavrel-check [--format text|json|nagios|prometheus]", 0), 0u);
    EXPECT_EQ(run({"-V"}, false).out, version.out);
    EXPECT_EQ(run({"-h"}, false).out, help.out);
}

// What a check needs started early (the prober) starts only for a run that checks.
TEST_F(CheckCommandTest, OnlyARunThatChecksGetsReadyToCheck) {
    // The count rises once the arguments are accepted and before the store is read. Help, version
    // and a wrong format end earlier and leave it at 0, while a missing store is found out too
    // late to prevent it.
    const struct {
        std::vector<std::string> arguments;
        bool withStore;
        int prepared;
    } cases[] = {
        {{"--help"}, false, 0}, {{"-V"}, false, 0}, {{"--format", "xml"}, false, 0},
        {{}, true, 1},          {{}, false, 1},  // the machine's store is missing: ready first,
                                                 // then it fails
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // The fixture's counter is shared by the cases, so it is cleared before each run.
        checksPrepared = 0;
        run(c.arguments, c.withStore);
        EXPECT_EQ(checksPrepared, c.prepared);
    }
}

// A moment the table shows with its time of day: a copy stamped in the first two seconds
// after local midnight (a stamp's seconds are even) is shown by its date alone.
std::chrono::system_clock::time_point clearOfMidnight(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    const bool atMidnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec < 2;
    // A minute earlier is the evening before, which has a time of day to show: 00:00:01 becomes
    // 23:59:01 on the day before. Other moments are returned unchanged.
    return atMidnight ? t - std::chrono::minutes(1) : t;
}

// The program itself, run as a user who may read the store and the locations but write
// neither; as root it first becomes nobody.
class CheckProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program reads the real clock, so the copies are dated from now and not from a fixed
        // day.
        const auto now = std::chrono::system_clock::now();
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            paths[static_cast<std::size_t>(slot - 1)] = locations.path(slot);
            for (const char* name : {"pstudent.dbf", "courses.dbf", "grades.dbf"}) {
                locations.copy(slot, name, 2048, clearOfMidnight(now - std::chrono::hours(3)));
            }
        }
        // Nine days are well above the limit of 2, so this is the one old copy. The others, three
        // hours old, are at most one calendar day back, even when the test runs just after
        // midnight.
        locations.copy(1, "grades.dbf", 2048, clearOfMidnight(now - std::chrono::hours(24 * 9)));
        Layout layout;
        // Leaves slots 3, 2, 1 and 7 from top to bottom, with twelve copies in all.
        layout.hiddenSlots = {4, 5, 6, 8, 9, 10};
        writeSettings(storeFile, paths, layout);
        // Anyone may enter and read; nobody but the owner may write, and as the test's own
        // user nobody may write the store's directory at all.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        // As root the program changes to another user, to whom the owner's write permission does
        // not apply. Otherwise it runs as the owner, so that permission has to be taken away for
        // the directory to be closed to it.
        if (geteuid() != 0) {
            fs::permissions(storeFile.parent_path(), fs::perms::owner_write,
                            fs::perm_options::remove);
        }
    }
    void TearDown() override {
        // Without write permission on the directory its owner cannot delete what is in it, so it
        // is given back before the temporary directory is removed along with the fixture.
        fs::permissions(storeFile.parent_path(), fs::perms::owner_write, fs::perm_options::add);
    }

    // The command as the unprivileged user.
    static std::string asUser(const std::string& command) {
        return testing::asUnprivilegedUser(command);
    }
    // The program and the store's path are quoted, but the arguments go to the shell as they are,
    // so one string can hold several options.
    testing::ProgramResult runProgram(const std::string& arguments) {
        return testing::runShell(asUser(testing::shellQuote(program()) + " --settings " +
                                        testing::shellQuote(storeFile.string()) + " " + arguments));
    }
    // The program where the unprivileged user can run it.
    std::string program() {
        // Prepared on first use and then kept, so a test that starts the program several times
        // does this once, and one that never asks for it not at all.
        if (m_program.empty()) {
            m_program = testing::checkProgramForUnprivilegedUser(TAVREL_CHECK_PROGRAM,
                                                                 TAVREL_PROBER_PROGRAM, dir.path());
        }
        return m_program;
    }

    // A snapshot of the store's directory, with names and contents. A file that appears or
    // vanishes changes the map just as altered bytes do, so two snapshots show whether a run left
    // something behind.
    std::map<std::string, std::string> storeFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(storeFile.parent_path())) {
            const std::string name = entry.path().filename().string();
            std::ifstream in(entry.path(), std::ios::binary);
            // The log's index is shared memory that any reader may update.
            files[name] = name.ends_with("-shm")
                              ? std::string("(index)")
                              : std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    int checksPrepared = 0;  // how often the command got ready to check
    testing::TempDir dir;
    testing::TempLocations locations{dir};
    fs::path storeFile = dir.path() / "store" / "settings.db";
    std::array<std::string, kLocationSlotCount> paths;

private:
    std::string m_program;
};

TEST_F(CheckProgramTest, AUserWhoMayNotWriteTheStoreGetsEveryFormat) {
    const auto before = storeFiles();
    // The premise: the user may read the store but write neither it nor its directory.
    const std::string dirWord = testing::shellQuote(storeFile.parent_path().string());
    const std::string fileWord = testing::shellQuote(storeFile.string());
    // If one of these does not hold, the test stops here, since a later success would say nothing
    // about a user without write access.
    ASSERT_EQ(testing::runShell(asUser("test -r " + fileWord)).status, 0);
    ASSERT_NE(testing::runShell(asUser("test -w " + dirWord)).status, 0);
    ASSERT_NE(testing::runShell(asUser("test -w " + fileWord)).status, 0);

    const auto json = runProgram("--format json");
    EXPECT_EQ(json.status, 1) << json.output;
    const auto parsed =
        testing::readJsonWithPython(testing::writeTextFile(dir.path(), "out.json", json.output),
                                    "print(d['status'], [l['slot'] for l in d['locations']], "
                                    "[[c['status'] for c in l['cells']] for l in d['locations']])");
    // Location 1 is third from the top, and its third copy is the one made nine days old.
    EXPECT_EQ(parsed.output,
              "warning [3, 2, 1, 7] [['current', 'current', 'current'], ['current', 'current', "
              "'current'], ['current', 'current', 'old'], ['current', 'current', 'current']]\n")
        << json.output;

    const auto prometheus = runProgram("--format prometheus");
    EXPECT_EQ(prometheus.status, 1);
    const auto verdict =
        testing::promtoolCheck(testing::writeTextFile(dir.path(), "out.prom", prometheus.output));
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    EXPECT_NE(prometheus.output.find("status=\"old\"} 1\n"), std::string::npos);

    const auto nagios = runProgram("--format nagios");
    EXPECT_EQ(nagios.status, 1);
    EXPECT_EQ(nagios.output.rfind("TAVREL WARNING: 4 locations, 11 copies current, 1 old | ", 0),
              0u)
        << nagios.output;

    const auto text = runProgram("");
    EXPECT_EQ(text.status, 1);
    // Not a terminal: no colour.
    EXPECT_EQ(text.output.find('\x1b'), std::string::npos);
    // A header and one line for each of the four visible locations.
    EXPECT_EQ(linesOf(text.output).size(), 5u) << text.output;

    // The maps are compared inside EXPECT_TRUE, so a failure does not print the whole binary store
    // as EXPECT_EQ would.
    EXPECT_TRUE(storeFiles() == before);
}

TEST_F(CheckProgramTest, DatesFollowTheUsersConventions) {
    // A locale compiled for the test, so it does not depend on what the machine has.
    const std::string locales = (dir.path() / "locales").string();
    fs::create_directories(locales);
    ASSERT_EQ(testing::runShell("localedef -i de_DE -f UTF-8 " +
                                testing::shellQuote(locales + "/de_DE.UTF-8") + " 2>&1")
                  .status,
              0);
    // LOCPATH tells the C library where to look for compiled locales, and LC_ALL picks the one
    // made above. Both are set inside the command run as the other user, so they reach the program
    // itself.
    const auto text = testing::runShell(asUser(
        "env LOCPATH=" + testing::shellQuote(locales) + " LC_ALL=de_DE.UTF-8 " +
        testing::shellQuote(program()) + " --settings " + testing::shellQuote(storeFile.string())));
    EXPECT_EQ(text.status, 1) << text.output;
    const auto lines = linesOf(text.output);
    ASSERT_EQ(lines.size(), 5u) << text.output;
    // German: day, month and year with dots, the time on the 24-hour clock.
    const std::regex germanStamp("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    // Starts at 1 to leave out the header, which holds no dates.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto stamps =
            std::distance(std::sregex_iterator(lines[i].begin(), lines[i].end(), germanStamp),
                          std::sregex_iterator());
        // One stamp for each of the three columns. The pattern asks for a time of day, which a
        // copy stamped at midnight would not show; clearOfMidnight keeps the copies away from that
        // moment.
        EXPECT_EQ(stamps, 3) << lines[i];
    }
}

TEST_F(CheckProgramTest, TheTableIsColouredOnlyOnATerminal) {
    const std::string command = testing::shellQuote(TAVREL_CHECK_PROGRAM) + " --settings " +
                                testing::shellQuote(storeFile.string());
    // script(1) gives the program a terminal of its own.
    const auto terminal =
        testing::runShell("script -qec " + testing::shellQuote(command) + " /dev/null");
    // The escape sequences are part of the search: 33 turns the text yellow and 0 resets it, so
    // both the colour and its end are checked.
    EXPECT_NE(terminal.output.find("\x1b[33mOLD\x1b[0m"), std::string::npos) << terminal.output;
    const auto pipe = testing::runShell(command);
    // The missing colour changes only the look; the status is 1 for the old copy, as before.
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.output.find('\x1b'), std::string::npos);
}

TEST_F(CheckProgramTest, NoColorTurnsTheColoursOffOnATerminalToo) {
    const std::string command = testing::shellQuote(TAVREL_CHECK_PROGRAM) + " --settings " +
                                testing::shellQuote(storeFile.string());
    // The second value shows that the word is not interpreted: "no" turns the colours off just as
    // 1 does, since it is not empty.
    for (const char* setting : {"NO_COLOR=1", "NO_COLOR=no"}) {
        const auto terminal = testing::runShell("env " + std::string(setting) + " script -qec " +
                                                testing::shellQuote(command) + " /dev/null");
        // Checked first so that the absence of escape sequences cannot come from a run that
        // printed no table.
        EXPECT_NE(terminal.output.find("OLD"), std::string::npos) << terminal.output;
        EXPECT_EQ(terminal.output.find('\x1b'), std::string::npos) << setting;
    }
    // Set but empty, it asks for nothing.
    const auto empty = testing::runShell("env NO_COLOR= script -qec " +
                                         testing::shellQuote(command) + " /dev/null");
    EXPECT_NE(empty.output.find("\x1b[33mOLD\x1b[0m"), std::string::npos) << empty.output;
}

TEST_F(CheckProgramTest, AStoreThatCannotBeReadEndsWithStatusThree) {
    const auto result = testing::runShell(testing::shellQuote(TAVREL_CHECK_PROGRAM) +
                                          " --format nagios --settings " +
                                          testing::shellQuote((dir.path() / "none.db").string()));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output.rfind("TAVREL UNKNOWN: cannot read the settings store ", 0), 0u)
        << result.output;
    // SQLite creates a missing database file when it is opened in the default way, so this shows
    // that the program does not open the store like that.
    EXPECT_FALSE(fs::exists(dir.path() / "none.db"));
}

}  // namespace
}  // namespace tavrel::cli
