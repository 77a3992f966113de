// The three sets of default values. Each writes only its own values, one write per
// value, in the one fixed order all three share.

#include <array>
#include <string>

#include "settings/setting_names.h"
#include "settings/settings_store.h"

namespace tavrel {

namespace {

constexpr std::array<const char*, 9> kServerNames = {"FS-NORTH",   "FS-SOUTH",   "FS-EAST",
                                                     "FS-WEST",    "FS-CENTRAL", "FS-HARBOUR",
                                                     "FS-ARCHIVE", "FS-LIBRARY", "FS-ANNEX"};

enum class DefaultSet { Startup, WindowFallback, DialogFallback };

std::string locationPath(const std::string& server, const char* tail) {
    return "\\\\" + server + tail;
}

std::string defaultLocation(int slot, DefaultSet set) {
    if (slot == 10) {
        return locationPath(defaultWorkstationName(), "\\c\\prod\\prgdata");
    }
    if (slot == 7) {
        return locationPath(defaultServerName(7), "\\SYS\\crsdata");
    }
    if (slot == 8 && set == DefaultSet::DialogFallback) {
        return locationPath(defaultDialogServerNameOfSlot8(), "\\SYS\\prod\\prgdata");
    }
    return locationPath(defaultServerName(slot), "\\SYS\\prod\\prgdata");
}

void writeDefaults(SettingsKey& key, DefaultSet set) {
    key.writeInteger("Launched", 1);
    key.writeString(SettingNames::fileName(1), "\\pstudent.dbf");
    key.writeString(SettingNames::fileName(2), "\\student.dbf");
    key.writeString(SettingNames::fileName(3), "\\cstatus.dbf");
    for (int slot = 1; slot <= SettingNames::kLocationCount; ++slot) {
        key.writeString(SettingNames::locationPath(slot), defaultLocation(slot, set));
    }
    key.writeString("ColorOld", "clOlive");
    key.writeString("ColorDefault", "clBlue");
    key.writeString("ColorHeading", set == DefaultSet::Startup ? "clSilver" : "clRed");
    key.writeString("ColorWarning", "clRed");
    key.writeString("ColorHeading3D", "True");
    key.writeInteger("NumDayTooOld", 2);
    if (set == DefaultSet::Startup) {
        key.writeInteger("WindowSize", 342);  // ten rows of 34 pixels plus 2
    }
    if (set != DefaultSet::DialogFallback) {
        for (int column = 1; column <= SettingNames::kFileCount; ++column) {
            key.writeString(SettingNames::columnSwitch(column), "true");
        }
    }
    for (int number = 1; number <= SettingNames::kLocationCount; ++number) {
        key.writeString(SettingNames::locationVisibility(number), "True");
    }
}

}  // namespace

std::string defaultServerName(int slot) {
    if (slot >= 1 && slot <= static_cast<int>(kServerNames.size())) {
        return kServerNames[static_cast<std::size_t>(slot - 1)];
    }
    if (slot == 10) {
        return defaultWorkstationName();
    }
    return {};
}

std::string defaultDialogServerNameOfSlot8() {
    return "FS-BACKUP";
}

std::string defaultWorkstationName() {
    return "WS-ADMIN01";
}

void SettingsKey::writeStartupDefaults() {
    writeDefaults(*this, DefaultSet::Startup);
}

void SettingsKey::writeWindowFallbackDefaults() {
    writeDefaults(*this, DefaultSet::WindowFallback);
}

void SettingsKey::writeDialogFallbackDefaults() {
    writeDefaults(*this, DefaultSet::DialogFallback);
}

}  // namespace tavrel
