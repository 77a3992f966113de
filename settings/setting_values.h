#pragma once
// Every stored setting declared once, in one line: its stored name, its start-up default
// (whose type is the type the program reads it as), the rule its text must follow and what
// it means. The values that come once per location or file are declared once for all their
// numbers. Everything else is derived from these declarations: the default sets, the
// reader, tavrel-config's table and every per-number name.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavrel {

class SettingsKey;

// What the text of a value must be for the program to read it as meant.
enum class SettingRule {
    AnyText,       // a file name or a path, taken as it is
    Integer,       // the integer text rule (TextToInteger), stored as a number
    Seconds,       // the integer text rule, kMinSeconds to kMaxSeconds, stored as a number
    ColorName,     // a name of the colour vocabulary, spelt as the vocabulary spells it
    RowSwitch,     // "True" or "False", as the row and heading switches are written
    ColumnSwitch,  // "true" or "false", as the file column switches are written
};

// Whether the rule is one of numbers (stored as numbers) rather than one of texts.
constexpr bool ruleReadsANumber(SettingRule rule) {
    return rule == SettingRule::Integer || rule == SettingRule::Seconds;
}

// A value the program never writes: read when stored, otherwise the given value holds.
template <typename D>
struct Optional {
    D value;
};

// One stored value read as T (std::string or std::int32_t). The declarations are constants,
// made before anything runs; a rule that does not fit the type fails the build.
template <typename T>
struct SettingValue {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, std::int32_t>,
                  "a setting is a string or a 32-bit number");
    // Texts are views of static texts so that a declaration is a constant.
    using Default = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;
    static constexpr bool kIsNumber = std::is_same_v<T, std::int32_t>;

    std::string_view name;
    Default startupDefault{};
    SettingRule rule = SettingRule::AnyText;
    std::string_view meaning;
    bool optional = false;  // never written: startupDefault is what holds while missing

    constexpr SettingValue(std::string_view name, Default startupDefault, SettingRule rule,
                           std::string_view meaning)
        : name(name), startupDefault(startupDefault), rule(rule), meaning(meaning) {
        requireFittingRule();
    }
    constexpr SettingValue(std::string_view name, Optional<Default> fallback, SettingRule rule,
                           std::string_view meaning)
        : name(name), startupDefault(fallback.value), rule(rule), meaning(meaning), optional(true) {
        requireFittingRule();
    }

    bool exists(SettingsKey& key) const;
    T read(SettingsKey& key) const;
    void write(SettingsKey& key, const T& value) const;
    void writeDefault(SettingsKey& key) const;

private:
    constexpr void requireFittingRule() const {
        if (ruleReadsANumber(rule) != kIsNumber) {
            throw std::logic_error("the rule does not fit the type of the setting");
        }
    }
};

using TextSetting = SettingValue<std::string>;
using NumberSetting = SettingValue<std::int32_t>;

// Text values that come once per number, 1 to count, named stem + number + suffix (the
// first one without its number where firstUnnumbered); '#' in the meaning stands for the
// number meant. The default is either the same text for every number or made by number.
struct NumberedTextSetting {
    std::string_view stem;
    std::string_view suffix;
    int count = 0;
    bool firstUnnumbered = false;
    std::string_view sameDefault;
    std::string (*defaultOf)(int number) = nullptr;  // when set, instead of sameDefault
    SettingRule rule = SettingRule::AnyText;
    std::string_view meaning;
    int (*meant)(int number) = nullptr;  // the number '#' shows, when not the value's own

    std::string nameOf(int number) const;  // throws std::out_of_range outside 1..count
    std::string defaultOfNumber(int number) const;
    std::string meaningOf(int number) const;
};

namespace Setting {

inline constexpr int kLocationCount = 10;
inline constexpr int kFileCount = 3;

// The texts the switches are written with and read as, compared exactly.
inline constexpr const char* kRowShown = "True";
inline constexpr const char* kRowHidden = "False";
inline constexpr const char* kColumnSwitchOn = "true";
inline constexpr const char* kColumnSwitchOff = "false";

// The range of a Seconds value.
inline constexpr int kMinSeconds = 1;
inline constexpr int kMaxSeconds = 600;

// The row switch "UNC<n>Bar" governs the row of location n, but 8 and 10 are crossed:
// stored settings rely on it. The crossing is its own inverse: the switch of location n's
// row is number slotGovernedByRowSwitch(n).
constexpr int slotGovernedByRowSwitch(int number) {
    return number == 8 ? 10 : number == 10 ? 8 : number;
}

// The start-up defaults that differ by number: "\\pstudent.dbf", "\\student.dbf",
// "\\cstatus.dbf"; "\\\\<server>\\SYS\\prod\\prgdata" with the site's default servers (see
// settings_store.h).
std::string startupFileName(int fileSlot);
std::string startupLocationPath(int slot);

// clang-format off
inline constexpr NumberSetting kLaunched{"Launched", 1, SettingRule::Integer, "how many times the program has started"};
inline constexpr NumberedTextSetting kFileNames{"FileName", "", kFileCount, true, "", startupFileName, SettingRule::AnyText, "file #, appended to each location (usually starts with \\)"};
inline constexpr NumberedTextSetting kLocationPaths{"UNC", "", kLocationCount, false, "", startupLocationPath, SettingRule::AnyText, "the directory of location #"};
inline constexpr TextSetting kColorOld{"ColorOld", "clOlive", SettingRule::ColorName, "background of the date of an old file"};
inline constexpr TextSetting kColorDefault{"ColorDefault", "clBlue", SettingRule::ColorName, "text colour of the paths and sizes"};
inline constexpr TextSetting kColorHeading{"ColorHeading", "clSilver", SettingRule::ColorName, "text colour of the headings"};
inline constexpr TextSetting kColorWarning{"ColorWarning", "clRed", SettingRule::ColorName, "text colour of a status in a date cell"};
inline constexpr TextSetting kHeading3D{"ColorHeading3D", kRowShown, SettingRule::RowSwitch, "whether the headings are drawn raised"};
inline constexpr NumberSetting kDaysTooOld{"NumDayTooOld", 2, SettingRule::Integer, "a file older than this many days is old"};
inline constexpr NumberSetting kWindowSize{"WindowSize", 342, SettingRule::Integer, "height of the rows in pixels (34 a row, plus 2)"};
inline constexpr NumberedTextSetting kColumnSwitches{"FileNameCheckBox", "", kFileCount, false, kColumnSwitchOn, nullptr, SettingRule::ColumnSwitch, "whether file column # is checked"};
inline constexpr NumberedTextSetting kRowSwitches{"UNC", "Bar", kLocationCount, false, kRowShown, nullptr, SettingRule::RowSwitch, "whether the row of location # is shown", slotGovernedByRowSwitch};
inline constexpr NumberSetting kBuild{"Build", 1, SettingRule::Integer, "build marker, kept at 1 or more by every start"};
inline constexpr NumberSetting kLocationTimeout{"LocationTimeout", Optional<std::int32_t>{20}, SettingRule::Seconds, "seconds a check waits for a location or file"};
// clang-format on
static_assert(!ruleReadsANumber(kFileNames.rule) && !ruleReadsANumber(kLocationPaths.rule) &&
                  !ruleReadsANumber(kColumnSwitches.rule) && !ruleReadsANumber(kRowSwitches.rule),
              "the numbered values are texts");

// The numbered values one by one; each throws std::out_of_range outside its numbers.
const TextSetting& fileName(int fileSlot);      // "FileName", "FileName2", "FileName3"
const TextSetting& locationPath(int slot);      // "UNC1" .. "UNC10"
const TextSetting& rowSwitch(int valueNumber);  // "UNC1Bar" .. "UNC10Bar"
const TextSetting& columnSwitch(int fileSlot);  // "FileNameCheckBox1" .. "FileNameCheckBox3"

// The values the start-up defaults write, in the order every default set writes them.
template <typename Visit>
void forEachDefaultedSetting(Visit&& visit) {
    visit(kLaunched);
    for (int f = 1; f <= kFileCount; ++f) {
        visit(fileName(f));
    }
    for (int slot = 1; slot <= kLocationCount; ++slot) {
        visit(locationPath(slot));
    }
    visit(kColorOld);
    visit(kColorDefault);
    visit(kColorHeading);
    visit(kColorWarning);
    visit(kHeading3D);
    visit(kDaysTooOld);
    visit(kWindowSize);
    for (int f = 1; f <= kFileCount; ++f) {
        visit(columnSwitch(f));
    }
    for (int n = 1; n <= kLocationCount; ++n) {
        visit(rowSwitch(n));
    }
}

// Every setting: the defaulted ones, then the one the start-up bookkeeping keeps and the
// optional one.
template <typename Visit>
void forEachSetting(Visit&& visit) {
    forEachDefaultedSetting(visit);
    visit(kBuild);
    visit(kLocationTimeout);
}

}  // namespace Setting

}  // namespace tavrel
