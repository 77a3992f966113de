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
        SCOPED_TRACE(line);
        const Options options = parseOptions(c.arguments);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.settingsFile, c.settings);
        EXPECT_EQ(options.timeoutSeconds, c.timeout);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
    }
}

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
        {{"-h"}, "unknown argument '-h'"},
        {{"json"}, "unknown argument 'json'"},
        {{"--verbose"}, "unknown argument '--verbose'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        try {
            parseOptions(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& failure) {
            EXPECT_EQ(failure.what(), message);
        }
    }
}

}  // namespace
}  // namespace tavrel::cli
