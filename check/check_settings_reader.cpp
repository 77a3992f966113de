/*
 * Gives the reader a callback per setting that writes the value into settings, held by reference,
 * so settings must outlive the reader's use of them.
 */
#include "check/check_settings_reader.h"

namespace tavrel {

void takeCheckSettings(StoredSettingsReader& reader, CheckSettings& settings) {
    reader.take(Setting::kFileNames, [&settings](int fileSlot, const std::string& name) {
        // Slots count from 1, the array from 0; at() throws for a slot outside it.
        settings.fileNames.at(static_cast<std::size_t>(fileSlot - 1)) = name;
    });
    reader.take(Setting::kLocationPaths, [&settings](int slot, const std::string& path) {
        settings.paths.at(static_cast<std::size_t>(slot - 1)) = path;
    });
    reader.take(Setting::kDaysTooOld,
                [&settings](std::int32_t days) { settings.daysTooOld = days; });
    reader.take(Setting::kLocationTimeout,
                [&settings](std::int32_t seconds) { settings.locationTimeoutSeconds = seconds; });
}

}  // namespace tavrel
