#include "cli/options.h"

#include <charconv>

#include "settings/location_timeout.h"

namespace tavrel::cli {

namespace {

OutputFormat formatNamed(const std::string& name) {
    if (name == "text") {
        return OutputFormat::Text;
    }
    if (name == "json") {
        return OutputFormat::Json;
    }
    if (name == "nagios") {
        return OutputFormat::Nagios;
    }
    if (name == "prometheus") {
        return OutputFormat::Prometheus;
    }
    throw UsageError("unknown format '" + name + "' (text, json, nagios or prometheus)");
}

int timeoutFrom(const std::string& text) {
    int seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (text.empty() || error != std::errc() || stop != end ||
        seconds < kMinLocationTimeoutSeconds || seconds > kMaxLocationTimeoutSeconds) {
        throw UsageError("--timeout takes a whole number of seconds from " +
                         std::to_string(kMinLocationTimeoutSeconds) + " to " +
                         std::to_string(kMaxLocationTimeoutSeconds) + ", not '" + text + "'");
    }
    return seconds;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != name.npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const bool takesValue = name == "--format" || name == "--settings" || name == "--timeout";
        if (takesValue && !value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(name + " needs a value");
            }
            value = arguments[++i];
        }
        if (!takesValue && value) {
            throw UsageError(name + " takes no value");
        }
        if (name == "--format") {
            options.format = formatNamed(*value);
        } else if (name == "--settings") {
            if (value->empty()) {
                throw UsageError("--settings needs a file name");
            }
            options.settingsFile = *value;
        } else if (name == "--timeout") {
            options.timeoutSeconds = timeoutFrom(*value);
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            throw UsageError("unknown argument '" + arguments[i] + "'");
        }
    }
    return options;
}

std::string usageText() {
    return "Usage: tavrel-check [--format text|json|nagios|prometheus] [--settings FILE]\n"
           "                    [--timeout SECONDS]\n"
           "       tavrel-check --help | --version\n"
           "\n"
           "Checks every visible location of the Tavrel settings for its copies of the\n"
           "configured files, as Check All does, and reports what it found.\n"
           "\n"
           "  --format FORMAT     text (default), json, nagios or prometheus\n"
           "  --settings FILE     read this settings store instead of the machine's\n"
           "  --timeout SECONDS   wait at most this long for each location and file\n"
           "                      (1 to 600; default: the stored LocationTimeout, or 20)\n"
           "  --help              show this help\n"
           "  --version           show the version\n"
           "\n"
           "Exit status: 0 every copy present and current, 1 some copy old, 2 a location\n"
           "unreachable, a file that cannot be accessed or an error, 3 the check could not\n"
           "run.\n";
}

}  // namespace tavrel::cli
