// The three sets of default values. Each writes only its own values, one write per
// value, in the one fixed order all three share; the start-up set writes only the values
// that are not stored.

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

enum class DefaultSet { Startup, WindowFallback, DialogFallback };

std::string defaultLocation(int slot, DefaultSet set) {
    if (slot == 8 && set == DefaultSet::DialogFallback) {
        return "\\\\" + defaultDialogServerNameOfSlot8() + "\\SYS\\prod\\prgdata";
    }
    return std::string(Setting::locationPath(slot).startupDefault);
}

// The start-up set fills in what is missing and keeps what is stored; the fallbacks
// write every value of theirs.
void writeDefaults(SettingsKey& key, DefaultSet set) {
    const bool keepStored = set == DefaultSet::Startup;
    const auto missing = [&](const auto& setting) { return !keepStored || !setting.exists(key); };
    const auto writeDefault = [&](const auto& setting) {
        if (missing(setting)) {
            setting.writeDefault(key);
        }
    };
    writeDefault(Setting::kLaunched);
    for (int file = 1; file <= SettingNames::kFileCount; ++file) {
        writeDefault(Setting::fileName(file));
    }
    for (int slot = 1; slot <= SettingNames::kLocationCount; ++slot) {
        if (missing(Setting::locationPath(slot))) {
            Setting::locationPath(slot).write(key, defaultLocation(slot, set));
        }
    }
    writeDefault(Setting::kColorOld);
    writeDefault(Setting::kColorDefault);
    // The fallbacks head in red where the start-up set heads in silver.
    if (set == DefaultSet::Startup) {
        writeDefault(Setting::kColorHeading);
    } else {
        Setting::kColorHeading.write(key, "clRed");
    }
    writeDefault(Setting::kColorWarning);
    writeDefault(Setting::kHeading3D);
    writeDefault(Setting::kDaysTooOld);
    if (set == DefaultSet::Startup) {
        writeDefault(Setting::kWindowSize);
    }
    if (set != DefaultSet::DialogFallback) {
        for (int column = 1; column <= SettingNames::kFileCount; ++column) {
            writeDefault(Setting::columnSwitch(column));
        }
    }
    for (int number = 1; number <= SettingNames::kLocationCount; ++number) {
        writeDefault(Setting::rowSwitch(number));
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
