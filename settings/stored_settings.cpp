/*
 * Makes one pass over an open settings key and pushes the values into the reader's callbacks,
 * looping over the numbered slots and using the reader's parts as switches for the optional
 * groups. A group that is switched off is not read at all, so a damaged value in it cannot stop
 * the pass.
 */
#include "settings/stored_settings.h"

#include "settings/location_timeout.h"
#include "settings/setting_values.h"

namespace tavrel {

void readStoredSettings(SettingsKey& key, StoredSettingsReader& reader) {
    const StoredSettingsParts& parts = reader.parts();
    for (int f = 1; f <= SettingNames::kFileCount; ++f) {
        reader.fileName(f, Setting::fileName(f).read(key));
    }
    for (int slot = 1; slot <= SettingNames::kLocationCount; ++slot) {
        reader.locationPath(slot, Setting::locationPath(slot).read(key));
    }
    if (parts.appearance) {
        reader.color(ColorSetting::Old, Setting::kColorOld.read(key));
        reader.color(ColorSetting::Default, Setting::kColorDefault.read(key));
        reader.color(ColorSetting::Heading, Setting::kColorHeading.read(key));
        reader.color(ColorSetting::Warning, Setting::kColorWarning.read(key));
        reader.heading3D(Setting::kHeading3D.read(key));
    }
    if (parts.launchCount) {
        reader.launchCount(Setting::kLaunched.read(key));
    }
    // A throw here leaves the paths and any wanted colours applied, while the row switches are
    // never reached.
    reader.daysTooOld(Setting::kDaysTooOld.read(key));
    if (parts.windowSize) {
        reader.windowSize(key.readWindowSize());
    }
    if (parts.locationTimeout) {
        reader.locationTimeout(locationTimeoutSeconds(key));
    }
    for (int n = 1; n <= SettingNames::kLocationCount; ++n) {
        // Any other text, the empty one included, reports the row as not shown.
        reader.rowSwitch(n, Setting::rowSwitch(n).read(key) == Setting::kRowShown);
    }
    if (parts.columnSwitches) {
        for (int f = 1; f <= SettingNames::kFileCount; ++f) {
            reader.columnSwitch(f, Setting::columnSwitch(f).read(key));
        }
    }
}

}  // namespace tavrel
