#pragma once
// The one routine that reads the stored settings, for the main window, the preferences
// dialog and tavrel-check alike. It hands each value to its reader the moment it is read,
// so that a reader applies it at once and a failing read leaves what came before applied
// and nothing after it read.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/setting_values.h"
#include "settings/settings_store.h"

namespace tavrel {

// What a reader does with each value it wants, named by the value's declaration; a value
// no one takes is not read. Several takers of one value are handed it in the order they
// were added.
class StoredSettingsReader {
public:
    using TakeText = std::function<void(const std::string& text)>;
    using TakeNumber = std::function<void(std::int32_t value)>;
    using TakeNumbered = std::function<void(int number, const std::string& text)>;
    using TakeRowSwitch = std::function<void(int number, bool shown)>;

    void take(const TextSetting& setting, TakeText taker);
    // Setting::kWindowSize is handed brought into range (SettingsKey::readWindowSize),
    // Setting::kLocationTimeout defaulted when unusable (locationTimeoutSeconds).
    void take(const NumberSetting& setting, TakeNumber taker);
    // The text as stored, by number.
    void take(const NumberedTextSetting& settings, TakeNumbered taker);
    // The row switches by number; shown when the text is exactly Setting::kRowShown.
    void takeRowSwitches(const TakeRowSwitch& taker);

private:
    friend void readStoredSettings(SettingsKey& key, const StoredSettingsReader& reader);
    bool wants(const void* declaration) const;
    void hand(const TextSetting& setting, const std::string& text) const;
    void hand(const NumberSetting& setting, std::int32_t value) const;
    void hand(const NumberedTextSetting& settings, int number, const std::string& text) const;

    std::vector<std::pair<const TextSetting*, TakeText>> m_texts;
    std::vector<std::pair<const NumberSetting*, TakeNumber>> m_numbers;
    std::vector<std::pair<const NumberedTextSetting*, TakeNumbered>> m_numbered;
};

// Reads, in this order, the values the reader takes (named by their declarations in
// Setting::): kFileNames, kLocationPaths, kColorOld, kColorDefault, kColorHeading,
// kColorWarning, kHeading3D, kLaunched, kDaysTooOld, kWindowSize, kLocationTimeout,
// kRowSwitches, kColumnSwitches. Tests nothing for existence: each caller decides what a
// store without Setting::fileName(1) means. Never writes.
void readStoredSettings(SettingsKey& key, const StoredSettingsReader& reader);

}  // namespace tavrel
