#pragma once
// tavrel-config from its arguments to its exit status: lists, reads, sets and removes
// settings, and moves the whole key to and from Windows registry files.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrel::cli {

inline constexpr int kConfigOk = 0;
inline constexpr int kConfigNotStored = 1;  // get: the value is not stored
inline constexpr int kConfigFailed = 2;     // a refused value, an unreadable file, an error

struct ConfigEnvironment {
    std::string machineStore;  // the store without --settings (Linux)
};

int runConfigCommand(const std::vector<std::string>& arguments, const ConfigEnvironment& env,
                     std::ostream& out, std::ostream& err);

std::string configUsageText();

}  // namespace tavrel::cli
