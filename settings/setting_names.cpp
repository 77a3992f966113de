/*
 * Builds the stored names from a number and throws std::out_of_range before a name outside the set
 * can be made.
 */
#include "settings/setting_names.h"

#include <stdexcept>

namespace tavrel::SettingNames {

namespace {

int checked(int number, int count, const char* what) {
    if (number < 1 || number > count) {
        throw std::out_of_range(what);
    }
    return number;
}

}  // namespace

std::string locationPath(int number) {
    return "UNC" + std::to_string(checked(number, kLocationCount, "location number out of range"));
}

std::string locationVisibility(int number) {
    // The range check comes with locationPath.
    return locationPath(number) + "Bar";
}

std::string fileName(int number) {
    // Checked apart from the text, as the name of file 1 carries no number.
    checked(number, kFileCount, "file number out of range");
    return number == 1 ? std::string("FileName") : "FileName" + std::to_string(number);
}

std::string columnSwitch(int number) {
    return "FileNameCheckBox" +
           std::to_string(checked(number, kFileCount, "file number out of range"));
}

}  // namespace tavrel::SettingNames
