// The three sets of default values. Each writes only its own values, one write per
// value, in the one fixed order all three share.

#include <array>
#include <string>

#include "settings/setting_names.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"

namespace tavrel {

namespace {

constexpr std::array<const char*, 9> kServerNames = {"FS-NORTH",   "FS-SOUTH",   "FS-EAST",
                                                     "FS-WEST",    "FS-CENTRAL", "FS-HARBOUR",
                                                     "FS-ARCHIVE", "FS-LIBRARY", "FS-ANNEX"};

// The set decides four things: the server of location 8, the heading colour, and whether the
// window size and the column switches are written at all.
enum class DefaultSet { Startup, WindowFallback, DialogFallback };

std::string defaultLocation(int slot, DefaultSet set) {
    // Location 8 is the one path that differs between the sets: the dialog fallback puts it on
    // FS-BACKUP, the other two on FS-LIBRARY, the eighth of kServerNames.
    if (slot == 8 && set == DefaultSet::DialogFallback) {
        return "\\\\" + defaultDialogServerNameOfSlot8() + "\\SYS\\prod\\prgdata";
    }
    return std::string(Setting::locationPath(slot).startupDefault);
}

// The order shows elsewhere: the setting declarations capture the start-up writes and list the
// settings in this sequence. A value added to the start-up set also needs an entry in shapeOf,
// which throws for a name it does not know.
void writeDefaults(SettingsKey& key, DefaultSet set) {
    Setting::kLaunched.writeDefault(key);
    for (int file = 1; file <= SettingNames::kFileCount; ++file) {
        Setting::fileName(file).writeDefault(key);
    }
    for (int slot = 1; slot <= SettingNames::kLocationCount; ++slot) {
        Setting::locationPath(slot).write(key, defaultLocation(slot, set));
    }
    Setting::kColorOld.writeDefault(key);
    Setting::kColorDefault.writeDefault(key);
    // The fallbacks head in red where the start-up set heads in silver.
    if (set == DefaultSet::Startup) {
        Setting::kColorHeading.writeDefault(key);
    } else {
        Setting::kColorHeading.write(key, "clRed");
    }
    Setting::kColorWarning.writeDefault(key);
    Setting::kHeading3D.writeDefault(key);
    Setting::kDaysTooOld.writeDefault(key);
    // The fallbacks leave a stored WindowSize as it was.
    if (set == DefaultSet::Startup) {
        Setting::kWindowSize.writeDefault(key);
    }
    // Likewise the dialog fallback leaves the column switches untouched.
    if (set != DefaultSet::DialogFallback) {
        for (int column = 1; column <= SettingNames::kFileCount; ++column) {
            Setting::columnSwitch(column).writeDefault(key);
        }
    }
    // Counts by the number in the value's name, not by the location governed. All ten get the same
    // text, so the crossing of 8 and 10 makes no difference here.
    for (int number = 1; number <= SettingNames::kLocationCount; ++number) {
        Setting::rowSwitch(number).writeDefault(key);
    }
}

}  // namespace

std::string defaultServerName(int slot) {
    // Slots count from 1, the array from 0. A slot outside 1 to 10 gives an empty name, not an
    // exception.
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
