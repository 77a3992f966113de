#pragma once
// The command line of tavrel-check: the output format, another store than the machine's,
// a deadline that overrides the stored one, and the two informational options.

#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavrel::cli {

enum class OutputFormat { Text, Json, Nagios, Prometheus };

struct Options {
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> settingsFile;
    std::optional<int> timeoutSeconds;  // 1..600
    bool help = false;
    bool version = false;
};

// A command line that cannot be understood; the message says why.
class UsageError final : public Error {
public:
    using Error::Error;
};

// The arguments after the program's name. "--name value" and "--name=value" both work.
// Throws UsageError.
Options parseOptions(const std::vector<std::string>& arguments);

// The text --help prints.
std::string usageText();

}  // namespace tavrel::cli
