/*
 * Tables of command lines drive the option parser, and each row is checked in a loop. Accepted
 * rows compare the parsed fields, and refused rows compare the whole text of the UsageError. The
 * last test feeds refused command lines to a second function that still finds the report's format
 * and output file. The rows share no state, and a failed expectation does not stop the rows after
 * it.
 */
#include "cli/options.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::cli {
namespace {

struct Accepted {
    std::vector<std::string> arguments;
    OutputFormat format;
    std::optional<std::string> settings;
    std::optional<int> timeout;
    bool help;
    bool version;
};

// Pins the rules for long options. A value may follow as its own argument or after an equals sign,
// and only the first such sign splits, so "--settings=a=b.db" gives "a=b.db". When an option is
// repeated the last one wins: prometheus, then text, ends as Text. With no arguments the format is
// Text and the timeout stays unset, so no default number appears here. 600 is the highest timeout
// taken.
TEST(Options, WhatIsAccepted) {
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
        // Names the row in a failure message. The joined line also works for the row with no
        // arguments, where front() would be undefined.
        SCOPED_TRACE(line);
        const Options options = parseOptions(c.arguments);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.settingsFile, c.settings);
        EXPECT_EQ(options.timeoutSeconds, c.timeout);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
    }
}

// The messages are part of what is tested, so rewording one in the parser breaks its row. Each
// names the option as it was typed: "-t" and "--timeout" share a range but not a text. A missing
// value ("--settings") and an empty one ("--settings=") are told apart. 0 and 601 lie just outside
// 1 to 600, and 99999999999 does not fit a 32-bit int yet must get the same range message.
TEST(Options, WhatIsRefusedAndWhy) {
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
        {{"-w", "-1"}, "-w takes a whole number of days from 0 to 36500, not '-1'"},
        {{"--critical=x"}, "--critical takes a whole number of days from 0 to 36500, not 'x'"},
        {{"-c", "36501"}, "-c takes a whole number of days from 0 to 36500, not '36501'"},
        {{"-w", "5", "-c", "4"}, "the critical age (4 days) is below the warning age (5 days)"},
        {{"-hV"}, "unknown argument '-hV'"},
        {{"-x"}, "unknown argument '-x'"},
        {{"--output="}, "--output needs a file name"},
        {{"--output"}, "--output needs a value"},
        {{"json"}, "unknown argument 'json'"},
        {{"--verbose"}, "unknown argument '--verbose'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        try {
            parseOptions(arguments);
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next row.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& failure) {
            // The expected side is a std::string, so this compares the characters and not two
            // pointers.
            EXPECT_EQ(failure.what(), message);
        }
    }
}

// An empty optional means the option was not given, which must stay distinct from a given 0.
struct ShortForm {
    std::vector<std::string> arguments;
    std::optional<int> timeout;
    std::optional<int> warning;
    std::optional<int> critical;
    bool help;
    bool version;
};

// A short option takes its value joined or apart: "-t30" and "-t 30" both give 30. "-w0 -c0" shows
// that zero is a real threshold and that equal ages pass, while the refused table has 5 and 4
// failing. "-c 1" alone is accepted and leaves the warning age unset.
TEST(Options, ThePluginConventionsShortFormsAndThresholds) {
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
        // front() needs at least one argument, so a row with an empty list must not be added here.
        SCOPED_TRACE(c.arguments.front());
        const Options options = parseOptions(c.arguments);
        EXPECT_EQ(options.timeoutSeconds, c.timeout);
        EXPECT_EQ(options.warningDays, c.warning);
        EXPECT_EQ(options.criticalDays, c.critical);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
    }
    EXPECT_EQ(parseOptions({"--output", "/var/lib/x/tavrel.prom"}).outputFile,
              "/var/lib/x/tavrel.prom");
}

// A throwing parse hands back no Options, so the format and output file have to be recovered from
// the raw arguments. Choices count on either side of the bad argument: "-x --format json" gives
// Json. A bad value leaves the earlier good one in place, so json followed by xml stays Json, and
// "--format" without a value falls back to Text.
TEST(Options, ARefusedCommandLineStillTellsWhereItsReportGoes) {
    struct Case {
        std::vector<std::string> arguments;
        OutputFormat format;
        std::optional<std::string> output;
    };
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
        // Proves that the row really is refused; without this an acceptable command line could
        // slip into the table.
        EXPECT_THROW(parseOptions(c.arguments), UsageError);
        const Options recovered = recoverOutputChoice(c.arguments);
        EXPECT_EQ(recovered.format, c.format);
        EXPECT_EQ(recovered.outputFile, c.output);
    }
}

}  // namespace
}  // namespace tavrel::cli
