/*
 * Turns the program's arguments into Options, or throws UsageError with a message for the user.
 * parseOptions takes one argument at a time from nextArgument, which translates short names to
 * long ones and fetches the value, then acts on the long name; names it does not know go to
 * readCheckOption before they are refused. Rules that involve several options are checked after
 * the loop, so the order of arguments does not affect them. After a refusal, recoverOutputChoice
 * can read the same arguments again for the format and output file alone.
 */
#include "cli/options.h"

#include <charconv>
#include <string_view>

#include "settings/location_timeout.h"

namespace tavrel::cli {

namespace {

// Names must match exactly, so "JSON" is refused.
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

std::optional<int> wholeNumber(const std::string& text, int lowest, int highest) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that is not part of the number, so "20s" leaves stop
    // short of the end and is refused. It accepts no leading space or plus sign, and reports a
    // number too large for int as an error.
    if (text.empty() || error != std::errc() || stop != end || number < lowest ||
        number > highest) {
        return std::nullopt;
    }
    return number;
}

// The name is passed in as the user wrote it, so the message speaks of "-t" to someone who typed
// -t.
int timeoutFrom(const std::string& name, const std::string& text) {
    if (const auto seconds =
            wholeNumber(text, kMinLocationTimeoutSeconds, kMaxLocationTimeoutSeconds)) {
        return *seconds;
    }
    throw UsageError(name + " takes a whole number of seconds from " +
                     std::to_string(kMinLocationTimeoutSeconds) + " to " +
                     std::to_string(kMaxLocationTimeoutSeconds) + ", not '" + text + "'");
}

AgeLimit ageFrom(const std::string& name, const std::string& text) {
    if (const auto age = parseAgeLimit(text)) {
        return *age;
    }
    throw UsageError(name + " takes an age: a whole number of days from 0 to " +
                     std::to_string(kMaxThresholdDays) +
                     ", or a number with the unit s, m, h or d (30m, 6h, 1.5d), not '" + text +
                     "'");
}

// The long name each short option stands for.
std::string longNameOf(char shortName) {
    switch (shortName) {
        case 'h':
            return "--help";
        case 'V':
            return "--version";
        case 't':
            return "--timeout";
        case 'w':
            return "--warning";
        case 'c':
            return "--critical";
        default:
            // An empty name tells nextArgument that the letter is no option; the argument then
            // stays as given.
            return {};
    }
}

// Knows long names only, so a short name has to be translated first. parseOptions dereferences the
// value of the options listed here without a test, relying on nextArgument to have supplied one; a
// new option that takes a value must be added here too.
bool takesValue(const std::string& name) {
    return name == "--format" || name == "--output" || name == "--settings" ||
           name == "--timeout" || name == "--warning" || name == "--critical" ||
           checkOptionTakesValue(name);
}

struct Argument {
    std::string name;    // the long name, or the argument as given when it is none
    std::string spoken;  // the name as the user wrote it, for messages
    std::optional<std::string> value;
};

// Reads the argument at i (and the value after it when the option takes one), moving i
// past what it used.
Argument nextArgument(const std::vector<std::string>& arguments, std::size_t& i) {
    const std::string& given = arguments[i];
    Argument argument{given, given, std::nullopt};
    // Splits at the first "=", so "--output=a=b" has the value "a=b". "--output=" has a value that
    // is empty, which is not the same as having none: the next argument is not taken, and
    // fileNameFrom refuses the empty name.
    if (given.rfind("--", 0) == 0) {
        if (const auto equals = given.find('='); equals != given.npos) {
            argument.value = given.substr(equals + 1);
            argument.name.resize(equals);
            // Taken after the cut, so messages name the option without its value.
            argument.spoken = argument.name;
        }
    } else if (given.size() >= 2 && given[0] == '-' && !longNameOf(given[1]).empty()) {
        // "-w6h" becomes the name "--warning", spoken as "-w", with the value "6h". A lone "-" or
        // an unknown letter does not get here and keeps its text as the name.
        argument.name = longNameOf(given[1]);
        argument.spoken = given.substr(0, 2);
        if (given.size() > 2) {
            // Flags cannot be joined: "-hV" is refused rather than read as -h and -V.
            if (!takesValue(argument.name)) {
                throw UsageError("unknown argument '" + given + "'");
            }
            // Everything after the letter is the value, so "-t=5" gives "=5", which timeoutFrom
            // then refuses.
            argument.value = given.substr(2);
        }
    }
    if (takesValue(argument.name) && !argument.value) {
        if (i + 1 >= arguments.size()) {
            throw UsageError(argument.spoken + " needs a value");
        }
        // Moves i onto the value, so that the caller's loop does not read it again as an argument.
        // The value is taken whatever it looks like, even if it starts with a dash.
        argument.value = arguments[++i];
    }
    // Catches a flag written with "=", such as "--help=yes".
    if (!takesValue(argument.name) && argument.value) {
        throw UsageError(argument.spoken + " takes no value");
    }
    return argument;
}

// Expects an argument whose value is set, which holds for options that takesValue lists.
std::string fileNameFrom(const Argument& argument) {
    if (argument.value->empty()) {
        throw UsageError(argument.spoken + " needs a file name");
    }
    return *argument.value;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    // nextArgument may advance i as well, so one pass can use up two arguments. When one of the
    // options assigned here is repeated, the last one wins.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument argument = nextArgument(arguments, i);
        const std::string& name = argument.name;
        if (name == "--format") {
            options.format = formatNamed(*argument.value);
        } else if (name == "--output") {
            options.outputFile = fileNameFrom(argument);
        } else if (name == "--settings") {
            options.settingsFile = fileNameFrom(argument);
        } else if (name == "--timeout") {
            options.timeoutSeconds = timeoutFrom(argument.spoken, *argument.value);
        } else if (name == "--warning") {
            options.warningAge = ageFrom(argument.spoken, *argument.value);
        } else if (name == "--critical") {
            options.criticalAge = ageFrom(argument.spoken, *argument.value);
        } else if (readCheckOption(argument.name, argument.spoken, argument.value, options)) {
            // One of the check's own options.
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            throw UsageError("unknown argument '" + argument.spoken + "'");
        }
    }
    // Compared in seconds, so that one age may be in whole days and the other carry a unit. Equal
    // ages pass. With only one age given there is nothing to compare here, and the stored warning
    // age is not looked at.
    if (options.warningAge && options.criticalAge &&
        options.criticalAge->inSeconds() < options.warningAge->inSeconds()) {
        throw UsageError("the critical age (" + options.criticalAge->described() +
                         ") is below the warning age (" + options.warningAge->described() + ")");
    }
    // Runs last because it needs the complete set of options.
    checkTheCheckOptions(options);
    return options;
}

Options recoverOutputChoice(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The try is inside the loop, so one bad argument does not hide the ones after it:
        // "--timeout x --format json" still yields Json. An unknown format name throws before the
        // assignment, so an earlier valid choice stays.
        try {
            const Argument argument = nextArgument(arguments, i);
            if (argument.name == "--format") {
                options.format = formatNamed(*argument.value);
            } else if (argument.name == "--output" && !argument.value->empty()) {
                options.outputFile = *argument.value;
            }
        } catch (const UsageError&) {
            // Whatever cannot be read tells nothing of the output.
        }
    }
    return options;
}

std::string usageText() {
    // The limits and defaults in this text are written by hand. timeoutFrom takes its range from
    // the constants, so changing those means changing the text as well.
    return std::string(
               "Usage: tavrel-check [--format text|json|nagios|prometheus] [--output FILE]\n"
               "                    [--settings FILE | --no-store] [-t|--timeout SECONDS]\n"
               "                    [-w|--warning AGE] [-c|--critical AGE]\n"
               "                    [--file NAME]... [--location PATH]...\n"
               "                    [--compare size|content [--differs-critical]]\n"
               "                    [--perfdata summary|copies]\n"
               "       tavrel-check -h|--help | -V|--version\n"
               "\n"
               "Checks every visible location of the Tavrel settings for its copies of the\n"
               "configured files, as Check All does, and reports what it found.\n"
               "\n"
               "  --format FORMAT         text (default), json, nagios or prometheus\n"
               "  --output FILE           write the report to FILE, replacing it whole at once\n"
               "  --settings FILE         read this settings store instead of the machine's\n"
               "  -t, --timeout SECONDS   end the whole check within this many seconds of its\n"
               "                          start (1 to 600; default: the stored LocationTimeout,\n"
               "                          or 20)\n"
               "  -w, --warning AGE       a copy older than AGE is old (default: the stored\n"
               "                          NumDayTooOld); AGE is whole days (2), judged as the\n"
               "                          window does, or a number with a unit s, m, h or d\n"
               "                          (30m, 6h, 1.5d), judged on the exact age\n"
               "  -c, --critical AGE      a copy older than AGE is critical\n") +
           checkOptionsUsage() +
           "  -h, --help              show this help\n"
           "  -V, --version           show the version\n"
           "\n"
           "Exit status: 0 every copy present and current, 1 some copy old or differing,\n"
           "2 a location unreachable, a file that cannot be accessed, a copy older than the\n"
           "critical age or an error, 3 the check could not run. Every outcome, 3\n"
           "included, is a report in the chosen format.\n";
}

}  // namespace tavrel::cli
