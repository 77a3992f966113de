/*
 * Checks what each report writer puts out, and the exit status drawn from the same report. Most
 * tests take sampleReport(), in some cases trim or alter it, and collect a writer's output as a
 * string through written(). Text and plugin output are compared line by line, while JSON and
 * Prometheus output go to a temporary file that Python or promtool has to accept. The sample has
 * three locations with two copies each, checked at 15:00 on 22 December 2026, and the expected
 * ages follow from that moment.
 */
#include "cli/formats.h"

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/program_runner.h"
#include "tests/cli/sample_report.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel::cli {
namespace {

using testing::linesOf;
using testing::sampleReport;

// Takes any callable that accepts a stream, so that writers with different parameters can be
// wrapped in a lambda and share this helper.
template <typename Write>
std::string written(Write write) {
    std::ostringstream out;
    write(out);
    return out.str();
}

// The status line of the plugin convention: the service's name, its state, the text,
// and performance data as label=value[unit];[warn];[crit];[min];[max].
const std::regex kPluginStatusLine(
    "TAVREL (OK|WARNING|CRITICAL|UNKNOWN): [^|]+"
    "( \\| [A-Za-z_]+=(-?[0-9]+(\\.[0-9]+)?|U)[A-Za-z%]*(;[-0-9.:~@]*){0,4}"
    "( [A-Za-z_]+=(-?[0-9]+(\\.[0-9]+)?|U)[A-Za-z%]*(;[-0-9.:~@]*){0,4})*)?");

// One bad cell in any location decides the result: critical outranks warning, and warning outranks
// OK. Two old copies beside one failed copy therefore give critical.
TEST(ExitStatus, FollowsTheWorstCell) {
    using testing::cannotAccessCell;
    using testing::currentCell;
    using testing::failedCell;
    using testing::oldCell;
    using testing::unreachableCell;
    const CellOutcome current = currentCell({2026, 12, 22, 1, 0, 0}, 0, 10, "d", "0K");
    const CellOutcome old = oldCell({2026, 12, 1, 1, 0, 0}, 21, 10, "d", "0K");
    const CellOutcome failed = failedCell({2026, 12, 1, 1, 0, 0}, 21, 32, "I/O error 32", "s");
    struct Case {
        // One inner list for each location. The first case has no location at all and the second
        // has one location without cells; both count as OK.
        std::vector<std::vector<CellOutcome>> locations;
        ExitStatus expected;
    };
    const std::vector<Case> cases = {
        {{}, kExitOk},
        {{{}}, kExitOk},
        {{{current, current}, {current}}, kExitOk},
        {{{current, old}, {current}}, kExitWarning},
        {{{current}, {unreachableCell(false)}}, kExitCritical},
        {{{current, cannotAccessCell(false)}}, kExitCritical},
        {{{current, cannotAccessCell(true)}}, kExitCritical},
        {{{failed}}, kExitCritical},
        {{{old, old}, {failed}}, kExitCritical},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Report report;
        for (const auto& cells : cases[i].locations) {
            LocationReport location;
            for (const CellOutcome& outcome : cells) {
                // Slot and file name are the same for every cell, because the result depends on
                // the outcomes alone.
                location.cells.push_back({1, "\\f", outcome});
            }
            report.locations.push_back(location);
        }
        EXPECT_EQ(exitStatus(report), cases[i].expected);
    }
}

// Each copy takes three columns: date or message, size, and a state that has no heading and stays
// empty for a current copy. A column is as wide as its longest entry plus two blanks, so 5K under
// the four-character 123K is followed by four blanks before OLD. Lines end without padding.
TEST(TextFormat, OneAlignedLinePerLocationUnderTheHeadings) {
    const std::string text =
        written([](std::ostream& out) { writeText(sampleReport(), out, false); });
    const std::vector<std::string> expected = {
        "SERVER      PATH                         \\pstudent.dbf          SIZE               "
        "\\courses.dbf           SIZE",
        "WS-ADMIN01  \\\\WS-ADMIN01\\c\\prod\\prgdata  12/21/2026 9:30:00 AM  123K               "
        "12/17/2026 1:42:36 PM  5K    OLD",
        "FS-ANNEX    \\\\FS-ANNEX\\SYS\\prod\\prgdata  unreachable                  UNREACHABLE  "
        "unreachable                  UNREACHABLE",
        "FS-LIBRARY  \\\\FS-LIBRARY\\SYS\\a|b \"q\"     cannot access file           NO ACCESS    "
        "File access denied           ERROR",
    };
    EXPECT_EQ(linesOf(text), expected);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// The codes enclose the words and leave the padding outside, so they must not count towards a
// column's width: "unreachable" is followed by the same 18 blanks with colour as without. Removing
// the codes at the end has to give the plain output exactly.
TEST(TextFormat, ColourMarksTheProblemsOnlyWhenAskedFor) {
    const std::string text =
        written([](std::ostream& out) { writeText(sampleReport(), out, true); });
    const std::vector<std::string> lines = linesOf(text);
    // The heading and three locations. This has to stop the test on failure, because the lines are
    // indexed below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].find('\x1b'), std::string::npos);
    // The current copy stays plain, the old one is yellow, the failures red.
    EXPECT_NE(lines[1].find("AM  123K"), std::string::npos);
    EXPECT_NE(lines[1].find("\x1b[33m12/17/2026 1:42:36 PM\x1b[0m  5K    \x1b[33mOLD\x1b[0m"),
              std::string::npos);
    EXPECT_NE(lines[2].find("\x1b[1;31munreachable\x1b[0m                  \x1b[1;31mUNREACHABLE"),
              std::string::npos);
    // Without the colour codes the lines are the plain ones.
    const std::string plain = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
    EXPECT_EQ(plain, written([](std::ostream& out) { writeText(sampleReport(), out, false); }));
}

// An escape character in a stored path could start a terminal command, here one that sets the
// window title, and a newline could forge a row. Each control character becomes one question mark,
// so the table keeps its four lines.
TEST(TextFormat, StoredTextsCannotReachTheTerminal) {
    Report report = sampleReport();
    report.locations[0].path = "/srv/\x1b]0;title\x07x\ny";
    const std::string text = written([&](std::ostream& out) { writeText(report, out, false); });
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(linesOf(text).size(), 4u);
    EXPECT_NE(text.find("/srv/?]0;title?x?y"), std::string::npos);
}

TEST(JsonFormat, IsReadByARealParser) {
    testing::TempDir dir;
    const auto file =
        testing::writeTextFile(dir.path(), "report.json",
                               written([](std::ostream& out) { writeJson(sampleReport(), out); }));
    // The script sees the parsed document as d. Keys read with brackets must be present even when
    // their value is null, or Python stops with a KeyError and a nonzero status. The two error
    // keys are read with get and may be left out.
    const auto parsed = testing::readJsonWithPython(file, R"(
print(d["time"], d["status"], d["exitStatus"], d["daysTooOld"], d["timeoutSeconds"])
print(sorted(d["counts"].items()))
for l in d["locations"]:
    print(l["slot"], l["server"], l["path"], l["reachable"])
    for c in l["cells"]:
        print(" ", c["fileSlot"], c["fileName"], c["status"], c["dateText"], c["localTime"],
              c["ageDays"], c["ageSeconds"], c["bytes"], c["sizeText"], c["timedOut"], c.get("errorCode"),
              c.get("errorMessage"))
)");
    EXPECT_EQ(parsed.status, 0) << parsed.output;
    // The parser refuses what is not JSON.
    EXPECT_NE(testing::readJsonWithPython(
                  testing::writeTextFile(dir.path(), "bad.json", "{\"a\": }"), "print(d)")
                  .status,
              0);
    // The ages run up to 15:00 on 22 December. The copy of 21 December 9:30 is 1 day, 5 hours and
    // 30 minutes old: 86400 + 19800 = 106200 seconds, with ageDays holding the whole days. The
    // count of 2 unreachable is of copies, though they belong to one location.
    EXPECT_EQ(
        parsed.output,
        "2026-12-22T15:00:00+01:00 critical 2 2 20\n"
        "[('current', 1), ('differs', 0), ('failed', 1), ('locations', 3), ('missing', 1), "
        "('old', 1), ('unreachable', 2), ('unread', 0)]\n"
        "10 WS-ADMIN01 \\\\WS-ADMIN01\\c\\prod\\prgdata True\n"
        "  1 \\pstudent.dbf current 12/21/2026 9:30:00 AM 2026-12-21T09:30:00+01:00 1 "
        "106200 123456 123K False None None\n"
        "  2 \\courses.dbf old 12/17/2026 1:42:36 PM 2026-12-17T13:42:36+01:00 5 436644 5000 5K "
        "False None None\n"
        "9 FS-ANNEX \\\\FS-ANNEX\\SYS\\prod\\prgdata False\n"
        "  1 \\pstudent.dbf unreachable unreachable None None None None None True None None\n"
        "  2 \\courses.dbf unreachable unreachable None None None None None True None None\n"
        "8 FS-LIBRARY \\\\FS-LIBRARY\\SYS\\a|b \"q\" True\n"
        "  1 \\pstudent.dbf cannot_access cannot access file None None None None None "
        "False None None\n"
        "  2 \\courses.dbf failed Searching File 2... 2026-12-20T08:00:00+01:00 2 "
        "198000 None None False 5 File access denied\n");
}

TEST(JsonFormat, EveryTextStaysValidJson) {
    Report report = sampleReport();
    // Mixes characters that JSON has to escape with a lone FF byte, which is not UTF-8, and C3 A9,
    // which is a valid e with an acute accent. The bad byte must come out as U+FFFD and the valid
    // pair unchanged.
    report.locations[0].path = "C:\\a\t\"b\"\n\x01\xFF\xC3\xA9";
    // The first two bytes of a three-byte UTF-8 sequence that breaks off; each of them is replaced
    // by a U+FFFD of its own.
    report.locations[0].cells[0].fileName = "\\\xE2\x82";
    // A location without cells must still give an empty array. It follows the sample's three,
    // hence index 3 in the script.
    report.locations.push_back(LocationReport{3, "", "", {}});
    testing::TempDir dir;
    const auto file = testing::writeTextFile(
        dir.path(), "report.json", written([&](std::ostream& out) { writeJson(report, out); }));
    // ascii() turns everything outside ASCII into escapes, so the comparison does not depend on
    // the encoding of Python's output.
    const auto parsed = testing::readJsonWithPython(
        file,
        "print(ascii(d['locations'][0]['path']), ascii(d['locations'][0]['cells'][0]"
        "['fileName']), d['locations'][3]['cells'])");
    EXPECT_EQ(parsed.status, 0) << parsed.output;
    EXPECT_EQ(parsed.output, "'C:\\\\a\\t\"b\"\\n\\x01\\ufffd\\xe9' '\\\\\\ufffd\\ufffd' []\n");

    // A failed run writes JSON too, with the same status and exitStatus keys, so a reader can look
    // at those before anything else.
    const auto failure = testing::writeTextFile(
        dir.path(), "failure.json",
        written([](std::ostream& out) { writeJsonFailure("cannot read \"x\"", out); }));
    const auto parsedFailure =
        testing::readJsonWithPython(failure, "print(d['status'], d['exitStatus'], d['error'])");
    EXPECT_EQ(parsedFailure.output, "unknown 3 cannot read \"x\"\n");
}

TEST(NagiosFormat, StatusLinePerformanceDataAndOneLinePerProblem) {
    const std::vector<std::string> lines =
        linesOf(written([](std::ostream& out) { writeNagios(sampleReport(), out); }));
    // A bar starts the performance data, so one inside a stored path is written as the broken bar,
    // bytes C2 A6. The literal is split after it because the b that follows is a hex digit and
    // would be read as part of the escape. An unreachable location gets a single line, though both
    // of its copies are counted.
    const std::vector<std::string> expected = {
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one status line, split for width
        "TAVREL CRITICAL: 3 locations, 1 copy current, 1 old, 2 unreachable, 1 missing, 1 failed"
        " | current=1;;;0 old=1;;;0 unreachable=2;;;0 missing=1;;;0 failed=1;;;0"
        " oldest_age_days=5;2;;0 oldest_age=436644s;172800;;0",
        "WARNING: WS-ADMIN01 \\\\WS-ADMIN01\\c\\prod\\prgdata\\courses.dbf: old, "
        "12/17/2026 1:42:36 PM, 5 days (more than 2)",
        "CRITICAL: FS-ANNEX \\\\FS-ANNEX\\SYS\\prod\\prgdata: unreachable (no answer within 20 s)",
        "CRITICAL: FS-LIBRARY \\\\FS-LIBRARY\\SYS\\a\xC2\xA6"
        "b \"q\"\\pstudent.dbf: cannot access file",
        "CRITICAL: FS-LIBRARY \\\\FS-LIBRARY\\SYS\\a\xC2\xA6"
        "b \"q\"\\courses.dbf: File access denied",
    };
    EXPECT_EQ(lines, expected);
    // The comparison above does not stop the test, so an empty result has to be caught before
    // lines[0] is read.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], kPluginStatusLine)) << lines[0];
    // Only the status line holds performance data.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find('|'), std::string::npos) << lines[i];
    }
}

TEST(NagiosFormat, PerformanceDataStaysInsideItsDeclaredRanges) {
    using testing::currentCell;
    Report report = sampleReport();
    report.locations.resize(1);
    report.locations[0].cells.resize(1);
    // Stamped a little later than the run (a clock ahead of this one): an age below 0.
    report.locations[0].cells[0].outcome = currentCell({2026, 12, 22, 16, 0, 0}, -1, 10, "", "");
    const auto lines = linesOf(written([&](std::ostream& out) { writeNagios(report, out); }));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(" oldest_age_days=0;2;;0"), std::string::npos) << lines[0];
    // Every value of the form label=value;warn;crit;min is at least its minimum.
    const std::regex item("([a-z_]+)=(-?[0-9]+|U);[^;]*;[^;]*;(-?[0-9]+)");
    const std::string data = lines[0].substr(lines[0].find('|') + 1);
    int seen = 0;
    for (auto it = std::sregex_iterator(data.begin(), data.end(), item);
         it != std::sregex_iterator(); ++it, ++seen) {
        const std::string value = (*it)[2];
        if (value != "U") {
            EXPECT_GE(std::stoll(value), std::stoll((*it)[3])) << (*it)[0];
        }
    }
    // Five counts and oldest_age_days. Without this check the loop would also pass if the pattern
    // matched nothing.
    EXPECT_EQ(seen, 6);
}

// The limit is compared in whole days. The old copy's age is 5 days and over an hour, yet a
// critical age of 5 leaves it a warning, since 5 is not more than 5; with 4 it is critical. The
// limit also fills the third field of the performance data, which is empty when none is set.
TEST(NagiosFormat, ACriticalAgeMakesOldCopiesCritical) {
    Report report = sampleReport();
    report.locations.resize(1);
    struct Case {
        std::optional<int> criticalDays;
        ExitStatus status;
        std::string performance;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {std::nullopt, kExitWarning, "oldest_age_days=5;2;;0", "WARNING: "},
        {5, kExitWarning, "oldest_age_days=5;2;5;0", "WARNING: "},
        {4, kExitCritical, "oldest_age_days=5;2;4;0", "CRITICAL: "},
    };
    for (const Case& c : cases) {
        // The report is shared by all cases, so a limit left from the case before has to be
        // cleared.
        report.criticalAfter.reset();
        if (c.criticalDays) {
            report.criticalAfter = AgeLimit::ofDays(*c.criticalDays);
        }
        SCOPED_TRACE(c.performance);
        EXPECT_EQ(exitStatus(report), c.status);
        const auto lines = linesOf(written([&](std::ostream& out) { writeNagios(report, out); }));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(c.performance), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1].rfind(c.problem, 0), 0u) << lines[1];
    }
}

// A count of zero is left out of the sentence but kept in the performance data, so graphs have no
// gaps. With no copy to measure, both ages are U, the plugin convention's sign for an undetermined
// value.
TEST(NagiosFormat, StatusLinesOfEachState) {
    using testing::currentCell;
    using testing::oldCell;
    // Cut down to the sample's first copy, which is current. The warning report below keeps that
    // location's second copy too, which is old.
    Report ok = sampleReport();
    ok.locations.resize(1);
    ok.locations[0].cells.resize(1);
    Report warning = sampleReport();
    warning.locations.resize(1);
    Report empty = sampleReport();
    empty.locations.clear();
    const std::vector<std::pair<Report, std::string>> cases = {
        {ok,
         "TAVREL OK: 1 location, 1 copy current | current=1;;;0 old=0;;;0 unreachable=0;;;0 "
         "missing=0;;;0 failed=0;;;0 oldest_age_days=1;2;;0 oldest_age=106200s;172800;;0"},
        {warning,
         "TAVREL WARNING: 1 location, 1 copy current, 1 old | current=1;;;0 old=1;;;0 "
         "unreachable=0;;;0 missing=0;;;0 failed=0;;;0 oldest_age_days=5;2;;0 "
         "oldest_age=436644s;172800;;0"},
        {empty,
         "TAVREL OK: 0 locations, 0 copies current | current=0;;;0 old=0;;;0 "
         "unreachable=0;;;0 missing=0;;;0 failed=0;;;0 oldest_age_days=U;2;;0 "
         "oldest_age=U;172800;;0"},
    };
    for (const auto& c : cases) {
        const Report& report = c.first;
        const auto lines = linesOf(written([&](std::ostream& out) { writeNagios(report, out); }));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.second);
        EXPECT_TRUE(std::regex_match(lines[0], kPluginStatusLine)) << lines[0];
    }
    // The message goes into the status line itself, where a bar would turn the rest of it into
    // performance data.
    const std::string unknown =
        written([](std::ostream& out) { writeNagiosFailure("no store | here", out); });
    EXPECT_EQ(unknown, "TAVREL UNKNOWN: no store \xC2\xA6 here\n");
    EXPECT_TRUE(std::regex_match(linesOf(unknown)[0], kPluginStatusLine));
}

TEST(PrometheusFormat, PromtoolAcceptsItAndTheSeriesAreThere) {
    testing::TempDir dir;
    const std::string text =
        written([](std::ostream& out) { writePrometheus(sampleReport(), out); });
    const auto file = testing::writeTextFile(dir.path(), "tavrel.prom", text);
    const auto verdict = testing::promtoolCheck(file);
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    // promtool can accept a file and still print advice on it, so its output has to be empty as
    // well.
    EXPECT_EQ(verdict.output, "");
    // The checker reads what it is given: it refuses a series without HELP and one in days.
    EXPECT_NE(testing::promtoolCheck(
                  testing::writeTextFile(dir.path(), "bad.prom", "# TYPE x_days gauge\nx_days 2\n"))
                  .status,
              0);

    // Builds the labels the copies of one location share. The format doubles each backslash in a
    // label value and the C++ literal doubles it again, so the path's two leading backslashes are
    // eight here.
    const auto admin = [](int fileSlot) {
        return "slot=\"10\",file_slot=\"" + std::to_string(fileSlot) +
               "\",server=\"WS-ADMIN01\",path=\"\\\\\\\\WS-ADMIN01\\\\c\\\\prod\\\\prgdata\"";
    };
    // Quotes are escaped as well, but the bar stays as it is, unlike in the plugin output.
    const auto library = [](int fileSlot) {
        return "slot=\"8\",file_slot=\"" + std::to_string(fileSlot) +
               "\",server=\"FS-LIBRARY\",path=\"\\\\\\\\FS-LIBRARY\\\\SYS\\\\a|b \\\"q\\\"\"";
    };
    // The timestamp is 14:00 UTC on 22 December 2026, which is the report's 15:00 at +01:00. Each
    // copy has one series for each status, with 1 for the status that holds and 0 for the others,
    // as the old copy's two lines show.
    for (const std::string& line : {
             std::string("tavrel_check_success 1"),
             std::string("tavrel_check_timestamp_seconds 1797948000"),
             std::string("tavrel_old_after_seconds 172800"),
             // 1 day 5 h 30 min, and 5 days 1 h 17 min 24 s
             "tavrel_copy_age_seconds{" + admin(1) + ",file=\"\\\\pstudent.dbf\"} 106200",
             "tavrel_copy_age_seconds{" + admin(2) + ",file=\"\\\\courses.dbf\"} 436644",
             "tavrel_copy_size_bytes{" + admin(1) + ",file=\"\\\\pstudent.dbf\"} 123456",
             "tavrel_copy_status{" + admin(2) + ",file=\"\\\\courses.dbf\",status=\"old\"} 1",
             "tavrel_copy_status{" + admin(2) + ",file=\"\\\\courses.dbf\",status=\"current\"} 0",
             "tavrel_copy_status{" + library(2) + ",file=\"\\\\courses.dbf\",status=\"failed\"} 1",
             "tavrel_copy_status{" + library(1) +
                 ",file=\"\\\\pstudent.dbf\",status=\"cannot_access\"} 1",
             std::string("# TYPE tavrel_copy_status gauge"),
         }) {
        // The newline makes the whole value count: a 1 would otherwise also be found at the start
        // of 106200.
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
    }
    // Copies that were not found have no age and no size; every copy has five statuses.
    std::size_t ages = 0;
    std::size_t statuses = 0;
    for (const auto& line : linesOf(text)) {
        ages += line.rfind("tavrel_copy_age_seconds{", 0) == 0 ? 1 : 0;
        statuses += line.rfind("tavrel_copy_status{", 0) == 0 ? 1 : 0;
    }
    // The two copies on WS-ADMIN01. The failed copy has an age in the JSON output, but no age
    // series here.
    EXPECT_EQ(ages, 2u);
    EXPECT_EQ(statuses, 6u * 5u);
}

// A run that gave no report still writes metrics that promtool accepts, with the success value at
// 0, so that an alert can tell a failed check from old copies.
TEST(PrometheusFormat, AFailedRunSaysSoAndPromtoolAcceptsIt) {
    testing::TempDir dir;
    const std::string text = written([](std::ostream& out) {
        writePrometheusFailure(FileTime{1797948000, 0}, out);
    });
    EXPECT_NE(text.find("tavrel_check_success 0\n"), std::string::npos);
    const auto verdict =
        testing::promtoolCheck(testing::writeTextFile(dir.path(), "failed.prom", text));
    EXPECT_EQ(verdict.status, 0) << verdict.output;
}

}  // namespace
}  // namespace tavrel::cli
