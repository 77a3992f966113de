/*
 * Carries typed settings to and from a SettingsKey and expands each numbered declaration into one
 * TextSetting per number. The accessors at the end each build their own table on first call,
 * asking the declaration for every name, default and meaning, and then return references into it.
 * Those references stay the same between calls, which the default sets rely on when they recognise
 * a setting by its address.
 */
#include "settings/setting_values.h"

#include <array>
#include <vector>

#include "settings/settings_store.h"

namespace tavrel {

template <typename T>
bool SettingValue<T>::exists(SettingsKey& key) const {
    return key.valueExists(std::string(name));
}

template <>
std::string SettingValue<std::string>::read(SettingsKey& key) const {
    return key.readString(std::string(name));
}
template <>
std::int32_t SettingValue<std::int32_t>::read(SettingsKey& key) const {
    return key.readInteger(std::string(name));
}

template <>
void SettingValue<std::string>::write(SettingsKey& key, const std::string& text) const {
    key.writeString(std::string(name), text);
}
template <>
void SettingValue<std::int32_t>::write(SettingsKey& key, const std::int32_t& value) const {
    key.writeInteger(std::string(name), value);
}

// Overwrites whatever is stored and ignores the optional flag; a caller that wants to keep a
// stored value must ask exists first.
template <typename T>
void SettingValue<T>::writeDefault(SettingsKey& key) const {
    write(key, T(startupDefault));
}

// The member templates are defined only here, so these instantiations supply them to other
// sources. They must follow the read and write specialisations above.
template struct SettingValue<std::string>;
template struct SettingValue<std::int32_t>;

// For kFileNames, 1 gives "FileName" and 2 gives "FileName2"; for kRowSwitches, 10 gives
// "UNC10Bar".
std::string NumberedTextSetting::nameOf(int number) const {
    if (number < 1 || number > count) {
        throw std::out_of_range(std::string(stem) + std::string(suffix) + ": number out of range");
    }
    const std::string shown = number == 1 && firstUnnumbered ? "" : std::to_string(number);
    return std::string(stem) + shown + std::string(suffix);
}

std::string NumberedTextSetting::defaultOfNumber(int number) const {
    return defaultOf != nullptr ? defaultOf(number) : std::string(sameDefault);
}

// Replaces only the first '#'. For row switch 8 the number shown is 10, because meant applies the
// crossing of 8 and 10.
std::string NumberedTextSetting::meaningOf(int number) const {
    std::string text(meaning);
    const auto at = text.find('#');
    if (at != std::string::npos) {
        text.replace(at, 1, std::to_string(meant != nullptr ? meant(number) : number));
    }
    return text;
}

}  // namespace tavrel

namespace tavrel::Setting {

namespace {

// The declarations of a numbered value one by one, made once, on first use: the texts
// they view are kept beside them.
class Numbered {
public:
    explicit Numbered(const NumberedTextSetting& declared) {
        for (int number = 1; number <= declared.count; ++number) {
            m_texts.push_back({declared.nameOf(number), declared.defaultOfNumber(number),
                               declared.meaningOf(number)});
        }
        // A second loop, because the settings view these strings: taking views while m_texts still
        // grows would leave them dangling once it reallocates. For the same reason a copy of this
        // object would view the original's texts.
        for (const Texts& t : m_texts) {
            m_settings.emplace_back(t.name, t.startupDefault, declared.rule, t.meaning);
        }
    }
    // Number 0 wraps to a huge index, so at() throws std::out_of_range below the range as well as
    // above it.
    const TextSetting& at(int number) const {
        return m_settings.at(static_cast<std::size_t>(number - 1));
    }

private:
    struct Texts {
        std::string name;
        std::string startupDefault;
        std::string meaning;
    };
    std::vector<Texts> m_texts;  // never resized after the views are taken
    std::vector<TextSetting> m_settings;
};

}  // namespace

std::string startupFileName(int fileSlot) {
    static constexpr std::array<const char*, kFileCount> kNames = {
        "\\pstudent.dbf", "\\student.dbf", "\\cstatus.dbf"};
    return kNames.at(static_cast<std::size_t>(fileSlot - 1));
}

// Slot 1 gives \\FS-NORTH\SYS\prod\prgdata, slot 7 \\FS-ARCHIVE\SYS\crsdata and slot 10
// \\WS-ADMIN01\c\prod\prgdata. The slot is not checked: outside 1 to 10 the server name is empty.
std::string startupLocationPath(int slot) {
    const std::string server = "\\\\" + defaultServerName(slot);
    if (slot == 10) {
        return server + "\\c\\prod\\prgdata";
    }
    return server + (slot == 7 ? "\\SYS\\crsdata" : "\\SYS\\prod\\prgdata");
}

const TextSetting& fileName(int fileSlot) {
    static const Numbered all(kFileNames);
    return all.at(fileSlot);
}

const TextSetting& locationPath(int slot) {
    static const Numbered all(kLocationPaths);
    return all.at(slot);
}

// Takes the number in the value's name, not a location: for the row of location 8, pass
// slotGovernedByRowSwitch(8), which is 10.
const TextSetting& rowSwitch(int valueNumber) {
    static const Numbered all(kRowSwitches);
    return all.at(valueNumber);
}

const TextSetting& columnSwitch(int fileSlot) {
    static const Numbered all(kColumnSwitches);
    return all.at(fileSlot);
}

}  // namespace tavrel::Setting
