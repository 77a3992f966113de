#pragma once
// tavrel-config from its arguments to its exit status: lists, reads, sets and removes
// settings, and moves the whole key to and from Windows registry files.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::cli {

inline constexpr int kConfigOk = 0;
inline constexpr int kConfigNotStored = 1;  // get: the value is not stored
inline constexpr int kConfigFailed = 2;     // a refused value, an unreadable file, an error

struct ConfigEnvironment {
    ConfigEnvironment(std::string store, std::string writers = {})
        : machineStore(std::move(store)), machineStoreWriters(std::move(writers)) {}

    std::string machineStore;  // the store without --settings (Linux)
    // Who may change the machine's settings, told when its store may only be read.
    std::string machineStoreWriters;
};

int runConfigCommand(const std::vector<std::string>& arguments, const ConfigEnvironment& env,
                     std::ostream& out, std::ostream& err);

std::string configUsageText();

}  // namespace tavrel::cli
