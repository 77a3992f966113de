#pragma once
// Every stored setting declared once: its name, the type the program reads it as, the
// rule its text must follow, what it means and its start-up default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// How the program reads a value: as a string or as a 32-bit number.
enum class SettingType { String, Number };

// What the text of a value must be for the program to read it as meant.
enum class SettingRule {
    AnyText,       // a file name or a path, taken as it is
    Integer,       // the integer text rule (TextToInteger), stored as a number
    Seconds,       // the integer text rule, 1 to 600, stored as a number
    ColorName,     // a name of the colour vocabulary, spelt as the vocabulary spells it
    RowSwitch,     // "True" or "False", as the row and heading switches are written
    ColumnSwitch,  // "true" or "false", as the file column switches are written
};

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
