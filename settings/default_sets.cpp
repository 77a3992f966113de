// The three sets of default values. Each writes only its own values, one write per
// value, in the one fixed order all three share; the start-up set writes only the values
// that are not stored.

#include <array>
#include <optional>
#include <string>
#include <type_traits>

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

template <typename A, typename B>
bool same(const A& a, const B& b) {
    return static_cast<const void*>(&a) == static_cast<const void*>(&b);
}

// What a set writes for a setting in place of its start-up default; nothing when the set
// does not write the setting at all.
template <typename T>
std::optional<T> valueInSet(const SettingValue<T>& setting, DefaultSet set) {
    if (set == DefaultSet::Startup) {
        return T(setting.startupDefault);
    }
    // The fallbacks head in red where the start-up set heads in silver, leave the height
    // alone, and the dialog's names another server for slot 8 and leaves the columns.
    if constexpr (std::is_same_v<T, std::string>) {
        if (same(setting, Setting::kColorHeading)) {
            return std::string("clRed");
        }
        if (set == DefaultSet::DialogFallback) {
            if (setting.rule == SettingRule::ColumnSwitch) {
                return std::nullopt;
            }
            if (same(setting, Setting::locationPath(8))) {
                return "\\\\" + defaultDialogServerNameOfSlot8() + "\\SYS\\prod\\prgdata";
            }
        }
    }
    if (same(setting, Setting::kWindowSize)) {
        return std::nullopt;
    }
    return T(setting.startupDefault);
}

// The start-up set fills in what is missing and keeps what is stored; the fallbacks
// write every value of theirs.
void writeDefaults(SettingsKey& key, DefaultSet set) {
    Setting::forEachDefaultedSetting([&](const auto& setting) {
        const auto value = valueInSet(setting, set);
        if (value && (set != DefaultSet::Startup || !setting.exists(key))) {
            setting.write(key, *value);
        }
    });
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
