/*
 * Connects the declared settings to the store: the structs pass their name on to the SettingsKey
 * they are given and hold no stored value themselves. The numbered settings come from four
 * functions, each with one static Numbered made on its first successful call. That object owns the
 * texts and hands out settings that view them, so the returned references stay good until the
 * statics are destroyed at exit.
 */
#include "settings/setting_values.h"

#include <array>
#include <vector>

#include "settings/settings_store.h"

namespace tavrel {

bool TextSetting::exists(SettingsKey& key) const {
    return key.valueExists(std::string(name));
}
std::string TextSetting::read(SettingsKey& key) const {
    return key.readString(std::string(name));
}
void TextSetting::write(SettingsKey& key, const std::string& text) const {
    key.writeString(std::string(name), text);
}
void TextSetting::writeDefault(SettingsKey& key) const {
    write(key, std::string(startupDefault));
}

bool NumberSetting::exists(SettingsKey& key) const {
    return key.valueExists(std::string(name));
}
std::int32_t NumberSetting::read(SettingsKey& key) const {
    return key.readInteger(std::string(name));
}
void NumberSetting::write(SettingsKey& key, std::int32_t value) const {
    key.writeInteger(std::string(name), value);
}
void NumberSetting::writeDefault(SettingsKey& key) const {
    write(key, startupDefault);
}

}  // namespace tavrel

namespace tavrel::Setting {

namespace {

// The texts the numbered declarations view, made once, on first use.
struct Texts {
    std::string name;
    std::string startupDefault;
};

class Numbered {
public:
    explicit Numbered(std::vector<Texts> texts) : m_texts(std::move(texts)) {
        for (const Texts& t : m_texts) {
            // Both views point into the strings of m_texts, so those must not change after this
            // loop. A copied Numbered would still view the original's strings.
            m_settings.push_back({t.name, t.startupDefault});
        }
    }
    const TextSetting& at(int number) const {
        // Number 1 is index 0. Number 0 wraps round to a huge index, so it too ends in
        // std::out_of_range.
        return m_settings.at(static_cast<std::size_t>(number - 1));
    }

private:
    std::vector<Texts> m_texts;  // never resized after the views are taken
    std::vector<TextSetting> m_settings;
};

template <typename Make>
std::vector<Texts> numbered(int count, Make make) {
    std::vector<Texts> texts;
    for (int number = 1; number <= count; ++number) {
        texts.push_back(make(number));
    }
    return texts;
}

std::string startupLocation(int slot) {
    const std::string server = "\\\\" + defaultServerName(slot);
    // Two slots have a path of their own: 10 goes through \c, and 7 ends in \SYS\crsdata.
    if (slot == 10) {
        return server + "\\c\\prod\\prgdata";
    }
    return server + (slot == 7 ? "\\SYS\\crsdata" : "\\SYS\\prod\\prgdata");
}

}  // namespace

const TextSetting& fileName(int fileSlot) {
    // Each begins with a backslash because it is appended directly to a location's directory.
    static constexpr std::array<const char*, SettingNames::kFileCount> kDefaults = {
        "\\pstudent.dbf", "\\student.dbf", "\\cstatus.dbf"};
    static const Numbered all(numbered(SettingNames::kFileCount, [](int f) {
        return Texts{SettingNames::fileName(f), kDefaults[static_cast<std::size_t>(f - 1)]};
    }));
    return all.at(fileSlot);
}

const TextSetting& locationPath(int slot) {
    static const Numbered all(numbered(SettingNames::kLocationCount, [](int n) {
        return Texts{SettingNames::locationPath(n), startupLocation(n)};
    }));
    return all.at(slot);
}

const TextSetting& rowSwitch(int valueNumber) {
    static const Numbered all(numbered(SettingNames::kLocationCount, [](int n) {
        // The number is the one in the value's name, so the row of location 8 is governed by
        // rowSwitch(10).
        return Texts{SettingNames::locationVisibility(n), kRowShown};
    }));
    return all.at(valueNumber);
}

const TextSetting& columnSwitch(int fileSlot) {
    static const Numbered all(numbered(SettingNames::kFileCount, [](int f) {
        // Lower-case "true", which is not interchangeable with the "True" of the row switches.
        return Texts{SettingNames::columnSwitch(f), kColumnOn};
    }));
    return all.at(fileSlot);
}

}  // namespace tavrel::Setting
