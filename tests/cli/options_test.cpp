/*
 * Feeds argument lists to parseOptions, mostly from tables, and compares what comes back with the
 * expectation of the row: the fields of the returned Options, or the full text of the thrown
 * UsageError. The loops carry a trace that names the row, because all rows of a table share the
 * same assertion lines. Refused command lines also go to recoverOutputChoice, which must still
 * find the format and the output file for the report of the error.
 */
#include "cli/options.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::cli {
namespace {

// An empty optional means that the option was not given, which the tests keep apart from a given
// value. The rows are filled by position, so swapping the two flags at the end would compile and
// quietly change what each row expects.
struct Accepted {
    std::vector<std::string> arguments;
    OutputFormat format;
    std::optional<std::string> settings;
    std::optional<int> timeout;
    bool help;
    bool version;
};

TEST(Options, WhatIsAccepted) {
    // The rows fix the rules of reading a value. A repeated option keeps its last value, so
    // prometheus followed by text gives Text. Only the first equals sign splits name from value,
    // so "--settings=a=b.db" gives "a=b.db". The timeouts 1 and 600 are the two ends of the
    // accepted range.
    const std::vector<Accepted> cases = {
        {{}, OutputFormat::Text, std::nullopt, std::nullopt, false, false},
        {{"--format", "json"}, OutputFormat::Json, std::nullopt, std::nullopt, false, false},
        {{"--format=nagios"}, OutputFormat::Nagios, std::nullopt, std::nullopt, false, false},
        {{"--format", "prometheus", "--format", "text"},
         OutputFormat::Text,
         std::nullopt,
         std::nullopt,
         false,
         false},
        {{"--settings", "/tmp/s.db", "--timeout", "5"},
         OutputFormat::Text,
         "/tmp/s.db",
         5,
         false,
         false},
        {{"--settings=a=b.db", "--timeout=600"}, OutputFormat::Text, "a=b.db", 600, false, false},
        {{"--timeout", "1", "--help"}, OutputFormat::Text, std::nullopt, 1, true, false},
        {{"--version"}, OutputFormat::Text, std::nullopt, std::nullopt, false, true},
    };
    for (const Accepted& c : cases) {
        std::string line;
        for (const auto& a : c.arguments) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        const Options options = parseOptions(c.arguments);
        EXPECT_EQ(options.format, c.format);
        // Comparing optionals checks presence as well as value, so a row that expects nullopt
        // fails when the parser fills in a default.
        EXPECT_EQ(options.settingsFile, c.settings);
        EXPECT_EQ(options.timeoutSeconds, c.timeout);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
    }
}

// The middle of each refusal of an age. The table puts the option before it as the user spelled
// it, and the refused text in quotes after it.
const std::string kAgeRule =
    "takes an age: a whole number of days from 0 to 36500, or a number with the unit s, m, h "
    "or d (30m, 6h, 1.5d)";

TEST(Options, WhatIsRefusedAndWhy) {
    // Messages are compared in full, so a change of wording in the parser needs the same change
    // here. "--format=" has an empty value and is refused as an unknown format, while "--format"
    // has no value at all. A word with a leading dash still counts as the value after an option:
    // "-w -1" complains about '-1'. The two ages are compared as lengths of time whatever their
    // units: 47h is 169200 seconds, less than the 172800 of 2 days, so that pair is refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--format", "xml"}, "unknown format 'xml' (text, json, nagios or prometheus)"},
        {{"--format="}, "unknown format '' (text, json, nagios or prometheus)"},
        {{"--format"}, "--format needs a value"},
        {{"--settings"}, "--settings needs a value"},
        {{"--settings="}, "--settings needs a file name"},
        {{"--timeout", "0"}, "--timeout takes a whole number of seconds from 1 to 600, not '0'"},
        {{"--timeout", "601"},
         "--timeout takes a whole number of seconds from 1 to 600, not '601'"},
        {{"--timeout", "5s"}, "--timeout takes a whole number of seconds from 1 to 600, not '5s'"},
        {{"--timeout", "-3"}, "--timeout takes a whole number of seconds from 1 to 600, not '-3'"},
        {{"--timeout", ""}, "--timeout takes a whole number of seconds from 1 to 600, not ''"},
        {{"--timeout", "99999999999"},
         "--timeout takes a whole number of seconds from 1 to 600, not '99999999999'"},
        {{"--help=yes"}, "--help takes no value"},
        {{"-t"}, "-t needs a value"},
        {{"-t", "0"}, "-t takes a whole number of seconds from 1 to 600, not '0'"},
        {{"-w", "-1"}, "-w " + kAgeRule + ", not '-1'"},
        {{"--critical=x"}, "--critical " + kAgeRule + ", not 'x'"},
        {{"-c", "36501"}, "-c " + kAgeRule + ", not '36501'"},
        // A bare number is whole days, as the window counts them: no fraction.
        {{"-w", "0.5"}, "-w " + kAgeRule + ", not '0.5'"},
        {{"-w", "6x"}, "-w " + kAgeRule + ", not '6x'"},
        {{"-w", "6 h"}, "-w " + kAgeRule + ", not '6 h'"},
        {{"-w", "6H"}, "-w " + kAgeRule + ", not '6H'"},
        {{"-w", ".5h"}, "-w " + kAgeRule + ", not '.5h'"},
        {{"-w", "1.h"}, "-w " + kAgeRule + ", not '1.h'"},
        {{"-w", "1e3s"}, "-w " + kAgeRule + ", not '1e3s'"},
        {{"-w", "36500.5d"}, "-w " + kAgeRule + ", not '36500.5d'"},
        {{"-w", "h"}, "-w " + kAgeRule + ", not 'h'"},
        {{"-w", "5", "-c", "4"}, "the critical age (4 days) is below the warning age (5 days)"},
        {{"-w", "2", "-c", "47h"}, "the critical age (47h) is below the warning age (2 days)"},
        {{"-w", "90m", "-c", "1h"}, "the critical age (1h) is below the warning age (90m)"},
        {{"--file", "a", "--file", "b", "--file", "c", "--file", "d"},
         "--file names at most 3 files (one per file column), not 4"},
        {{"--file="}, "--file needs a file name"},
        {{"--location", ""}, "--location needs a path"},
        {{"--location"}, "--location needs a value"},
        {{"--no-store"},
         "--no-store needs --file and --location: without a store the files and locations "
         "must be named"},
        {{"--no-store", "--file", "a"},
         "--no-store needs --file and --location: without a store the files and locations "
         "must be named"},
        {{"--no-store", "--file", "a", "--location", "/x", "--settings", "s.db"},
         "--no-store and --settings exclude each other"},
        {{"--no-store=yes"}, "--no-store takes no value"},
        {{"--compare", "dates"}, "unknown comparison 'dates' (size or content)"},
        {{"--differs-critical"}, "--differs-critical needs --compare size or --compare content"},
        {{"--perfdata", "all"}, "unknown performance data 'all' (summary or copies)"},
        {{"-hV"}, "unknown argument '-hV'"},
        {{"-x"}, "unknown argument '-x'"},
        {{"--output="}, "--output needs a file name"},
        {{"--output"}, "--output needs a value"},
        {{"json"}, "unknown argument 'json'"},
        {{"--verbose"}, "unknown argument '--verbose'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        // Reaching the line after the call means that nothing was thrown. The failure recorded
        // there does not end the test, so the remaining rows still run.
        try {
            parseOptions(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& failure) {
            // The expected message is a std::string, so this compares characters and not pointers.
            EXPECT_EQ(failure.what(), message);
        }
    }
}

struct ShortForm {
    std::vector<std::string> arguments;
    std::optional<int> timeout;
    std::optional<int> warning;
    std::optional<int> critical;
    bool help;
    bool version;
};

TEST(Options, ThePluginConventionsShortFormsAndThresholds) {
    // A short option takes its value attached or as the next word, so "-t30" and "-t 30" give the
    // same 30. The row with both ages at 0 shows that zero is in range and that a critical age
    // equal to the warning age is accepted. One threshold may be given without the other.
    const std::vector<ShortForm> cases = {
        {{"-h"}, std::nullopt, std::nullopt, std::nullopt, true, false},
        {{"-V"}, std::nullopt, std::nullopt, std::nullopt, false, true},
        {{"-t", "30"}, 30, std::nullopt, std::nullopt, false, false},
        {{"-t30"}, 30, std::nullopt, std::nullopt, false, false},
        {{"-w", "3", "-c", "7"}, std::nullopt, 3, 7, false, false},
        {{"-w0", "-c0"}, std::nullopt, 0, 0, false, false},
        {{"--warning=2", "--critical", "36500"}, std::nullopt, 2, 36500, false, false},
        {{"-c", "1"}, std::nullopt, std::nullopt, 1, false, false},
    };
    for (const ShortForm& c : cases) {
        // Taking the first argument needs a row with at least one, which holds for every row of
        // this table.
        SCOPED_TRACE(c.arguments.front());
        const Options options = parseOptions(c.arguments);
        EXPECT_EQ(options.timeoutSeconds, c.timeout);
        // Brings an age into the form the table uses, and checks on the way that a bare number was
        // kept as whole days. The check has to be an EXPECT: an ASSERT returns without a value,
        // which does not compile in a lambda that returns one.
        const auto daysOf = [](const std::optional<AgeLimit>& age) -> std::optional<int> {
            if (!age) {
                return std::nullopt;
            }
            EXPECT_TRUE(age->wholeDays);
            return static_cast<int>(age->days);
        };
        EXPECT_EQ(daysOf(options.warningAge), c.warning);
        EXPECT_EQ(daysOf(options.criticalAge), c.critical);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
    }
    EXPECT_EQ(parseOptions({"--output", "/var/lib/x/tavrel.prom"}).outputFile,
              "/var/lib/x/tavrel.prom");
}

TEST(Options, AnAgeWithAUnitIsExactSecondsAndABareNumberIsWholeDays) {
    // The row fills the member that its form uses, days for a bare number and seconds for a number
    // with a unit. The other one stays 0 and is not compared.
    struct Case {
        std::string text;
        bool wholeDays;
        long long days;
        long long seconds;
    };
    // The unit decides the form, not the amount: "2" is whole days, "2d" is 172800 seconds.
    // Fractions are worked out in seconds, so 1.5d is 1.5 * 86400 = 129600, and what is left below
    // a second is dropped: 1.0000001d is 86400.00864 seconds and gives 86400. The last product is
    // 3153600000, more than a 32-bit int holds, hence the LL.
    const std::vector<Case> cases = {
        {"0", true, 0, 0},
        {"2", true, 2, 0},
        {"36500", true, 36500, 0},
        {"90s", false, 0, 90},
        {"30m", false, 0, 1800},
        {"6h", false, 0, 21600},
        {"0.5h", false, 0, 1800},
        {"2d", false, 0, 172800},
        {"1.5d", false, 0, 129600},
        {"0s", false, 0, 0},
        {"1.0000001d", false, 0, 86400},
        {"36500d", false, 0, 36500LL * 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes through the short and the long option, once as a separate word and
        // once after an equals sign, so both ways of writing it must give the same age.
        const Options options = parseOptions({"-w", c.text, "--critical=" + c.text});
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(options.warningAge);
        EXPECT_EQ(options.warningAge->wholeDays, c.wholeDays);
        EXPECT_EQ(options.warningAge->spelled, c.text);
        // Both forms convert to seconds, so "2" and "2d" are equal here and differ only in
        // wholeDays.
        EXPECT_EQ(options.warningAge->inSeconds(), c.wholeDays ? c.days * 86400 : c.seconds);
        EXPECT_EQ(c.wholeDays ? options.warningAge->days : options.warningAge->seconds,
                  c.wholeDays ? c.days : c.seconds);
        ASSERT_TRUE(options.criticalAge);
        EXPECT_EQ(options.criticalAge->inSeconds(), options.warningAge->inSeconds());
    }
}

TEST(Options, TheCheckItselfCanBeNamedOnTheCommandLine) {
    const Options none = parseOptions({});
    EXPECT_TRUE(none.check.files.empty());
    EXPECT_TRUE(none.check.locations.empty());
    EXPECT_FALSE(none.check.noStore);
    EXPECT_EQ(none.check.compare, CompareMode::None);
    EXPECT_EQ(none.check.perfData, PerfDataMode::Summary);

    // This list is used twice: with ten locations added it must be accepted, and with one more it
    // must be refused.
    std::vector<std::string> arguments = {
        "--file",    "\\a.dbf", "--file=b.dbf",       "--no-store",
        "--compare", "content", "--differs-critical", "--perfdata=copies"};
    std::vector<std::string> locations;
    for (int slot = 1; slot <= 10; ++slot) {
        // The paths are kept in a second list as well, so that the comparison below also covers
        // their order.
        locations.push_back("/srv/copy" + std::to_string(slot));
        arguments.insert(arguments.end(), {"--location", locations.back()});
    }
    const Options all = parseOptions(arguments);
    // The parentheses keep the commas inside the braces from being taken as separators of macro
    // arguments.
    EXPECT_EQ(all.check.files, (std::vector<std::string>{"\\a.dbf", "b.dbf"}));
    EXPECT_EQ(all.check.locations, locations);
    EXPECT_TRUE(all.check.noStore);
    EXPECT_EQ(all.check.compare, CompareMode::Content);
    EXPECT_TRUE(all.check.differsCritical);
    EXPECT_EQ(all.check.perfData, PerfDataMode::Copies);
    EXPECT_EQ(parseOptions({"--compare=size"}).check.compare, CompareMode::Size);

    arguments.insert(arguments.end(), {"--location", "/srv/eleven"});
    try {
        parseOptions(arguments);
        ADD_FAILURE() << "eleven locations accepted";
    } catch (const UsageError& failure) {
        // Both sides are C strings, so EXPECT_EQ would compare their addresses.
        EXPECT_STREQ(failure.what(), "--location names at most 10 locations, not 11");
    }
}

TEST(Options, ARefusedCommandLineStillTellsWhereItsReportGoes) {
    struct Case {
        std::vector<std::string> arguments;
        OutputFormat format;
        std::optional<std::string> output;
    };
    // The recovery must look past the error: in the first row the format stands after the refused
    // timeout. A bad value does not displace an earlier good one, so json followed by xml stays
    // Json, and a format without a value leaves the default Text.
    const std::vector<Case> cases = {
        {{"--timeout", "0", "--format", "nagios"}, OutputFormat::Nagios, std::nullopt},
        {{"--format=prometheus", "--output", "t.prom", "--bogus"},
         OutputFormat::Prometheus,
         "t.prom"},
        {{"--format", "json", "--format", "xml"}, OutputFormat::Json, std::nullopt},
        {{"--format"}, OutputFormat::Text, std::nullopt},
        {{"-x", "--format", "json"}, OutputFormat::Json, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // First shows that the line really is refused. The recovery then gets the same arguments
        // and must return without throwing.
        EXPECT_THROW(parseOptions(c.arguments), UsageError);
        const Options recovered = recoverOutputChoice(c.arguments);
        EXPECT_EQ(recovered.format, c.format);
        EXPECT_EQ(recovered.outputFile, c.output);
    }
}

}  // namespace
}  // namespace tavrel::cli
