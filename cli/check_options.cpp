/*
 * Turns the check's own command-line options into a CheckChoices and refuses what cannot be
 * combined. Reading has two stages: readCheckOption takes one option at a time and judges only its
 * own value, and checkTheCheckOptions judges the choices together, so it has to run after the last
 * option has been read. checkOptionTakesValue tells beforehand which options come with a value.
 * Refusals are thrown as UsageError; a name that is none of these is answered with false.
 */
#include "cli/check_options.h"

#include "cli/options.h"

namespace tavrel::cli {

// These four names are the ones whose branch in readCheckOption dereferences the value, so the two
// lists must change together.
bool checkOptionTakesValue(const std::string& name) {
    return name == "--file" || name == "--location" || name == "--compare" || name == "--perfdata";
}

// The value must be present for a name that checkOptionTakesValue accepts, since it is
// dereferenced without a test; the switches ignore it. Files and locations add up when repeated,
// while a second --compare or --perfdata replaces the first.
bool readCheckOption(const std::string& name, const std::string& spoken,
                     const std::optional<std::string>& value, Options& options) {
    CheckChoices& check = options.check;
    if (name == "--file") {
        if (value->empty()) {
            throw UsageError(spoken + " needs a file name");
        }
        check.files.push_back(*value);
    } else if (name == "--location") {
        // nameFilesAndLocations looks at the last character of each location, so an empty one must
        // not get past here.
        if (value->empty()) {
            throw UsageError(spoken + " needs a path");
        }
        check.locations.push_back(*value);
    } else if (name == "--no-store") {
        check.noStore = true;
    } else if (name == "--compare") {
        if (*value == "size") {
            check.compare = CompareMode::Size;
        } else if (*value == "content") {
            check.compare = CompareMode::Content;
        } else {
            throw UsageError("unknown comparison '" + *value + "' (size or content)");
        }
    } else if (name == "--differs-critical") {
        check.differsCritical = true;
    } else if (name == "--perfdata") {
        if (*value == "summary") {
            check.perfData = PerfDataMode::Summary;
        } else if (*value == "copies") {
            check.perfData = PerfDataMode::Copies;
        } else {
            throw UsageError("unknown performance data '" + *value + "' (summary or copies)");
        }
    } else {
        return false;
    }
    return true;
}

void checkTheCheckOptions(const Options& options) {
    const CheckChoices& check = options.check;
    // Three files pass and a fourth is refused. nameFilesAndLocations fills only the slots there
    // are and would drop further names without a word.
    if (check.files.size() > static_cast<std::size_t>(kMaxFilesNamed)) {
        throw UsageError("--file names at most " + std::to_string(kMaxFilesNamed) +
                         " files (one per file column), not " + std::to_string(check.files.size()));
    }
    if (check.locations.size() > static_cast<std::size_t>(kMaxLocationsNamed)) {
        throw UsageError("--location names at most " + std::to_string(kMaxLocationsNamed) +
                         " locations, not " + std::to_string(check.locations.size()));
    }
    if (check.noStore && (check.files.empty() || check.locations.empty())) {
        throw UsageError(
            "--no-store needs --file and --location: without a store the files "
            "and locations must be named");
    }
    if (check.noStore && options.settingsFile) {
        throw UsageError("--no-store and --settings exclude each other");
    }
    // Judged only now because --differs-critical may stand before --compare on the command line.
    if (check.differsCritical && check.compare == CompareMode::None) {
        throw UsageError("--differs-critical needs --compare size or --compare content");
    }
}

const char* checkOptionsUsage() {
    return "  --file NAME             check this file instead of the stored ones (up to\n"
           "                          three times, one per file column)\n"
           "  --location PATH         check this location instead of the stored ones (up to\n"
           "                          ten times)\n"
           "  --no-store              read no settings store (needs --file and --location)\n"
           "  --compare size|content  a copy whose size, or whose bytes, differ from the\n"
           "                          newest copy of its file is a finding (WARNING)\n"
           "  --differs-critical      a copy that differs is CRITICAL\n"
           "  --perfdata summary|copies\n"
           "                          nagios: the counts only (default), or also each\n"
           "                          copy's age and size\n";
}

}  // namespace tavrel::cli
