#pragma once
// The command line of tavrel-check: the output format and the file it goes to, another
// store than the machine's, a deadline that overrides the stored one, the thresholds of
// age for a warning and for a critical state, the two informational options, and the
// options of the check itself (files and locations named here, copies compared,
// performance data per copy).

#include <optional>
#include <string>
#include <vector>

#include "cli/age_limit.h"
#include "cli/check_options.h"
#include "platform/errors.h"

namespace tavrel::cli {

enum class OutputFormat { Text, Json, Nagios, Prometheus };

struct Options {
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> outputFile;  // written whole, in place of standard output
    std::optional<std::string> settingsFile;
    std::optional<int> timeoutSeconds;    // 1..600
    std::optional<AgeLimit> warningAge;   // a copy older than this is old (else the stored days)
    std::optional<AgeLimit> criticalAge;  // a copy older than this is critical
    CheckChoices check;
    bool help = false;
    bool version = false;
};

// A command line that cannot be understood; the message says why.
class UsageError final : public Error {
public:
    using Error::Error;
};

// The arguments after the program's name. "--name value", "--name=value", "-x value" and
// "-xvalue" all work. Throws UsageError.
Options parseOptions(const std::vector<std::string>& arguments);

// What can still be told of a command line that parseOptions refused: the last format and
// output file named in a form that could be read, so the report of the refusal goes where
// the caller expects it.
Options recoverOutputChoice(const std::vector<std::string>& arguments);

// The text --help prints.
std::string usageText();

}  // namespace tavrel::cli
