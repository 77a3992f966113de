#pragma once
// The names of the stored values that come once per location or once per file, by the
// number in their name.

#include <string>

namespace tavrel::SettingNames {

inline constexpr int kLocationCount = 10;
inline constexpr int kFileCount = 3;

std::string locationPath(int number);        // "UNC1" .. "UNC10"
std::string locationVisibility(int number);  // "UNC1Bar" .. "UNC10Bar"
std::string fileName(int number);            // "FileName", "FileName2", "FileName3"
std::string columnSwitch(int number);        // "FileNameCheckBox1" .. "FileNameCheckBox3"

}  // namespace tavrel::SettingNames
