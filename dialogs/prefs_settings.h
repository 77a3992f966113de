#pragma once
// The preferences dialog's working copy of the values it shows, filled by each opening's
// load; the names are those of the same values in the main window.

#include <array>
#include <cstdint>
#include <string>

namespace tavrel {

struct PrefsSettings {
    std::array<std::string, 3> fileNames;  // "FileName", "FileName2", "FileName3"
    std::array<std::string, 10> paths;     // "UNC1" ... "UNC10"
    std::string colorOld;                  // colour names as stored
    std::string colorDefault;
    std::string colorHeading;
    std::string colorWarning;
    std::string heading3D;        // "ColorHeading3D": "True", "False" or whatever was stored
    std::string launchCount;      // "Launched" in decimal
    std::int32_t daysTooOld = 0;  // "NumDayTooOld"
    std::int32_t windowSize = 0;  // "WindowSize", moved by the row switches, stored at close
};

}  // namespace tavrel
