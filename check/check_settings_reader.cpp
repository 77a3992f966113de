/*
 * Copies each setting it is given into the caller's CheckSettings; slots count from 1, so slot 1
 * goes to index 0, and at() throws for a slot outside the array.
 */
#include "check/check_settings_reader.h"

namespace tavrel {

void CheckSettingsReader::fileName(int fileSlot, const std::string& name) {
    m_settings.fileNames.at(static_cast<std::size_t>(fileSlot - 1)) = name;
}

void CheckSettingsReader::locationPath(int slot, const std::string& path) {
    m_settings.paths.at(static_cast<std::size_t>(slot - 1)) = path;
}

void CheckSettingsReader::daysTooOld(std::int32_t days) {
    m_settings.daysTooOld = days;
}

void CheckSettingsReader::locationTimeout(int seconds) {
    m_settings.locationTimeoutSeconds = seconds;
}

}  // namespace tavrel
