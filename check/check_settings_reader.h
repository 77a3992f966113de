#pragma once
// Reads the settings the checks use into a CheckSettings through the one settings reader;
// the main window and tavrel-check each add what they do with the switches.

#include "check/slots.h"
#include "settings/stored_settings.h"

namespace tavrel {

class CheckSettingsReader : public StoredSettingsReader {
public:
    CheckSettingsReader(CheckSettings& settings, StoredSettingsParts parts)
        : StoredSettingsReader(parts), m_settings(settings) {}

    void fileName(int fileSlot, const std::string& name) override;
    void locationPath(int slot, const std::string& path) override;
    void daysTooOld(std::int32_t days) override;
    void locationTimeout(int seconds) override;

protected:
    CheckSettings& m_settings;
};

}  // namespace tavrel
