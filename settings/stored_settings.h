#pragma once
// The one routine that reads the stored settings, for the main window, the preferences
// dialog and tavrel-check alike. It hands each value to its reader the moment it is read,
// so that a reader applies it at once and a failing read leaves what came before applied
// and nothing after it read.

#include <cstdint>
#include <string>

#include "settings/settings_store.h"

namespace tavrel {

// Which values a reader wants besides those every reader takes (the file names, the
// paths, the age threshold and the row switches).
struct StoredSettingsParts {
    bool appearance = false;       // the four colour names and the heading style
    bool launchCount = false;      // "Launched"
    bool windowSize = false;       // "WindowSize", brought into range
    bool locationTimeout = false;  // "LocationTimeout", defaulted when unusable
    bool columnSwitches = false;   // "FileNameCheckBox1" .. "FileNameCheckBox3"
};

enum class ColorSetting { Old, Default, Heading, Warning };

class StoredSettingsReader {
public:
    explicit StoredSettingsReader(StoredSettingsParts parts) : m_parts(parts) {}
    virtual ~StoredSettingsReader() = default;
    const StoredSettingsParts& parts() const { return m_parts; }

    virtual void fileName(int fileSlot, const std::string& name) = 0;
    virtual void locationPath(int slot, const std::string& path) = 0;
    virtual void color(ColorSetting, const std::string&) {}
    virtual void heading3D(const std::string&) {}
    virtual void launchCount(std::int32_t) {}
    virtual void daysTooOld(std::int32_t days) = 0;
    virtual void windowSize(std::int32_t) {}
    virtual void locationTimeout(int) {}
    // valueNumber is the n of "UNC<n>Bar"; shown when its text is exactly "True".
    virtual void rowSwitch(int valueNumber, bool shown) = 0;
    // The text as stored: the column switches decide themselves what it means.
    virtual void columnSwitch(int, const std::string&) {}

private:
    StoredSettingsParts m_parts;
};

// Reads, in this order: the three file names, the ten paths, [the colours "ColorOld",
// "ColorDefault", "ColorHeading", "ColorWarning" and "ColorHeading3D"], ["Launched"],
// "NumDayTooOld", ["WindowSize"], ["LocationTimeout"], "UNC1Bar" .. "UNC10Bar",
// ["FileNameCheckBox1" .. "FileNameCheckBox3"] -- the bracketed ones only when the
// reader wants them. Tests nothing for existence: each caller decides what a store
// without "FileName" means. Never writes.
void readStoredSettings(SettingsKey& key, StoredSettingsReader& reader);

}  // namespace tavrel
