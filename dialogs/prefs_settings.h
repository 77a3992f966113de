#pragma once
// The preferences dialog's working copy of the values it shows, filled by each opening's
// load; the names are those of the same values in the main window.

#include <array>
#include <cstdint>
#include <string>

#include "settings/setting_values.h"

namespace tavrel {

struct PrefsSettings {
    std::array<std::string, Setting::kFileCount> fileNames;  // by file slot - 1
    std::array<std::string, Setting::kLocationCount> paths;  // by location slot - 1
    std::string colorOld;                                    // colour names as stored
    std::string colorDefault;
    std::string colorHeading;
    std::string colorWarning;
    std::string heading3D;    // "True", "False" or whatever was stored
    std::string launchCount;  // in decimal
    std::int32_t daysTooOld = 0;
    std::int32_t windowSize = 0;  // moved by the row switches, stored at close
};

}  // namespace tavrel
