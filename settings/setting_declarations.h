#pragma once
// The declared settings (setting_values.h) as one list of like entries, in their order,
// for tools that take any setting by its name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/setting_values.h"

namespace tavrel {

// How the program reads a value: as a string or as a 32-bit number.
enum class SettingType { String, Number };

struct SettingDeclaration {
    std::string name;
    SettingType type = SettingType::String;
    SettingRule rule = SettingRule::AnyText;
    std::string meaning;
    // The start-up default as its text ("2" for a number); nothing when there is none.
    std::optional<std::string> defaultText;
};

// All of them, in the order the default sets write them; the values the start-up
// bookkeeping keeps and the optional ones come last.
const std::vector<SettingDeclaration>& settingDeclarations();

// The declaration of a name compared without regard to ASCII case, as the store compares
// names; nullptr for a name the program does not read.
const SettingDeclaration* findSettingDeclaration(std::string_view name);

// Whether the program reads the text as the setting means it. Throws Error with the
// program's own message when it does not ("'x' is not a valid integer value").
void checkSettingText(const SettingDeclaration& setting, const std::string& text);

// The number a Number setting's text stores; checks it first as checkSettingText does.
std::int32_t settingNumber(const SettingDeclaration& setting, const std::string& text);

}  // namespace tavrel
