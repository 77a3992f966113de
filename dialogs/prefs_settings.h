#pragma once
// The preferences dialog's working copy of the values it shows. One instance lives for the
// whole run and is handed to every opening of the dialog; each load overwrites it.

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
    std::string heading3D;       // "ColorHeading3D": "True", "False" or whatever was stored
    std::string launchCount;     // "Launched" in decimal
    std::int32_t threshold = 0;  // "NumDayTooOld", days
    std::int32_t height = 0;     // "WindowSize", moved by the row switches, stored at close
};

}  // namespace tavrel
