#pragma once
// The options of the check itself: files and locations named on the command line instead
// of the stored ones, a run without a store, copies compared with the newest copy, and
// performance data per copy. Read apart from the options of the output and the run.

#include <optional>
#include <string>
#include <vector>

namespace tavrel::cli {

enum class CompareMode { None, Size, Content };
enum class PerfDataMode { Summary, Copies };

inline constexpr int kMaxFilesNamed = 3;
inline constexpr int kMaxLocationsNamed = 10;

struct CheckChoices {
    std::vector<std::string> files;      // --file, in the order given: file slots 1..3
    std::vector<std::string> locations;  // --location, in the order given: slots 1..10
    bool noStore = false;
    CompareMode compare = CompareMode::None;
    bool differsCritical = false;  // a copy that differs is CRITICAL, not WARNING
    PerfDataMode perfData = PerfDataMode::Summary;
};

struct Options;

// Whether the option (its long name) is one of these and takes a value.
bool checkOptionTakesValue(const std::string& name);
// Reads the option into the options when it is one of these; false when it is not.
// Throws UsageError for a value that cannot be used.
bool readCheckOption(const std::string& name, const std::string& spoken,
                     const std::optional<std::string>& value, Options& options);
// What holds only for the whole command line. Throws UsageError.
void checkTheCheckOptions(const Options& options);

// The lines --help gives for these options.
const char* checkOptionsUsage();

}  // namespace tavrel::cli
