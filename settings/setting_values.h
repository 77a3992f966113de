#pragma once
// Every value the program reads declared once, typed, with its stored name and its
// start-up default: readers and writers name a value through its declaration, never by a
// name of their own. The values that come once per location or file are declared by
// number (SettingNames gives their names).

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/setting_names.h"

namespace tavrel {

class SettingsKey;

// A string value and its start-up default. Views of static texts, so that the
// declarations are constants, initialised before anything runs.
struct TextSetting {
    std::string_view name;
    std::string_view startupDefault;

    bool exists(SettingsKey& key) const;
    std::string read(SettingsKey& key) const;
    void write(SettingsKey& key, const std::string& text) const;
    void writeDefault(SettingsKey& key) const;
};

// A 32-bit number value and its start-up default.
struct NumberSetting {
    std::string_view name;
    std::int32_t startupDefault = 0;

    bool exists(SettingsKey& key) const;
    std::int32_t read(SettingsKey& key) const;
    void write(SettingsKey& key, std::int32_t value) const;
    void writeDefault(SettingsKey& key) const;
};

namespace Setting {

// The texts the switches are written with and read as, compared exactly.
inline constexpr const char* kRowShown = "True";
inline constexpr const char* kRowHidden = "False";
inline constexpr const char* kColumnOn = "true";
inline constexpr const char* kColumnOff = "false";

// By number; each throws std::out_of_range for a number outside its set.
const TextSetting& fileName(int fileSlot);      // "FileName", "FileName2", "FileName3"
const TextSetting& locationPath(int slot);      // "UNC1" .. "UNC10"
const TextSetting& rowSwitch(int valueNumber);  // "UNC1Bar" .. "UNC10Bar" (8 and 10 crossed)
const TextSetting& columnSwitch(int fileSlot);  // "FileNameCheckBox1" .. "FileNameCheckBox3"

inline constexpr NumberSetting kLaunched{"Launched", 1};
inline constexpr TextSetting kColorOld{"ColorOld", "clOlive"};
inline constexpr TextSetting kColorDefault{"ColorDefault", "clBlue"};
inline constexpr TextSetting kColorHeading{"ColorHeading", "clSilver"};
inline constexpr TextSetting kColorWarning{"ColorWarning", "clRed"};
inline constexpr TextSetting kHeading3D{"ColorHeading3D", kRowShown};
inline constexpr NumberSetting kDaysTooOld{"NumDayTooOld", 2};
inline constexpr NumberSetting kWindowSize{"WindowSize", 342};  // ten rows of 34 pixels plus 2
inline constexpr NumberSetting kBuild{"Build", 1};
// Optional, never written by the program (see location_timeout.h for its range).
inline constexpr std::string_view kLocationTimeoutName = "LocationTimeout";

}  // namespace Setting

}  // namespace tavrel
