#include "settings/setting_declarations.h"

#include <map>

#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "platform/little_endian.h"
#include "settings/color_names.h"
#include "settings/integer_text.h"
#include "settings/location_timeout.h"
#include "settings/setting_names.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"

namespace tavrel {

namespace {

// A key that only remembers what is written to it, in order, so the declarations take
// their defaults from the one routine that writes them.
class CapturingKey final : public RegistryKey {
public:
    RegistryValue query(std::string_view) override { return {}; }
    std::vector<std::pair<std::string, std::string>> m_written;

protected:
    bool writeValue(std::string_view name, std::uint32_t type,
                    const std::vector<std::uint8_t>& data) override {
        std::string text;
        if (type == RegistryType::kNumber) {
            text = std::to_string(static_cast<std::int32_t>(littleEndian32Of(data)));
        } else {
            text = decodeRegistryString(data);
        }
        m_written.emplace_back(std::string(name), std::move(text));
        return true;
    }
};

std::vector<std::pair<std::string, std::string>> startupDefaults() {
    auto capturing = std::make_unique<CapturingKey>();
    CapturingKey& written = *capturing;
    SettingsKey key(std::move(capturing));
    key.writeStartupDefaults();
    return written.m_written;
}

struct Shape {
    SettingType type;
    SettingRule rule;
    std::string meaning;
};

// The type, rule and meaning of each name the default sets write.
Shape shapeOf(const std::string& name) {
    using T = SettingType;
    using R = SettingRule;
    for (int f = 1; f <= SettingNames::kFileCount; ++f) {
        const std::string number = std::to_string(f);
        if (name == SettingNames::fileName(f)) {
            return {T::String, R::AnyText,
                    "file " + number + ", appended to each location (usually starts with \\)"};
        }
        if (name == SettingNames::columnSwitch(f)) {
            return {T::String, R::ColumnSwitch, "whether file column " + number + " is checked"};
        }
    }
    for (int slot = 1; slot <= SettingNames::kLocationCount; ++slot) {
        const std::string number = std::to_string(slot);
        if (name == SettingNames::locationPath(slot)) {
            return {T::String, R::AnyText, "the directory of location " + number};
        }
        if (name == SettingNames::locationVisibility(slot)) {
            // The rows of locations 8 and 10 are governed crosswise.
            const int governed = slot == 8 ? 10 : slot == 10 ? 8 : slot;
            return {T::String, R::RowSwitch,
                    "whether the row of location " + std::to_string(governed) + " is shown"};
        }
    }
    static const std::map<std::string, Shape> others = {
        {std::string(Setting::kLaunched.name),
         {T::Number, R::Integer, "how many times the program has started"}},
        {std::string(Setting::kColorOld.name),
         {T::String, R::ColorName, "background of the date of an old file"}},
        {std::string(Setting::kColorDefault.name),
         {T::String, R::ColorName, "text colour of the paths and sizes"}},
        {std::string(Setting::kColorHeading.name),
         {T::String, R::ColorName, "text colour of the headings"}},
        {std::string(Setting::kColorWarning.name),
         {T::String, R::ColorName, "text colour of a status in a date cell"}},
        {std::string(Setting::kHeading3D.name),
         {T::String, R::RowSwitch, "whether the headings are drawn raised"}},
        {std::string(Setting::kDaysTooOld.name),
         {T::Number, R::Integer, "a file older than this many days is old"}},
        {std::string(Setting::kWindowSize.name),
         {T::Number, R::Integer, "height of the rows in pixels (34 a row, plus 2)"}},
    };
    return others.at(name);
}

std::vector<SettingDeclaration> declare() {
    std::vector<SettingDeclaration> all;
    for (auto& [name, text] : startupDefaults()) {
        Shape shape = shapeOf(name);
        all.push_back({name, shape.type, shape.rule, std::move(shape.meaning), std::move(text)});
    }
    all.push_back({std::string(Setting::kBuild.name), SettingType::Number, SettingRule::Integer,
                   "build marker, kept at 1 or more by every start",
                   std::to_string(Setting::kBuild.startupDefault)});
    all.push_back({std::string(Setting::kLocationTimeoutName), SettingType::Number,
                   SettingRule::Seconds,
                   "seconds a check waits for a location or file (optional; "
                   "default " +
                       std::to_string(kDefaultLocationTimeoutSeconds) + ")",
                   std::nullopt});
    return all;
}

[[noreturn]] void refuse(const std::string& message) {
    throw Error(message);
}

// What a colour setting may hold, for a text that is no colour: the program's names, in
// the order the program lists them.
std::string whatAColourMayBe() {
    std::string text = "A colour is one of the program's names, spelt as here:";
    const auto& vocabulary = ColorVocabulary();
    const std::size_t listed = ColorNameTable().size();
    // The last name is the one for no colour at all.
    for (std::size_t i = 0; i + 1 < vocabulary.size(); ++i) {
        text += i == 0 ? " " : i == listed ? "; or a system colour: " : ", ";
        text += vocabulary[i].name;
    }
    return text + "; or " + vocabulary.back().name + ", no colour.";
}

}  // namespace

const std::vector<SettingDeclaration>& settingDeclarations() {
    static const std::vector<SettingDeclaration> all = declare();
    return all;
}

const SettingDeclaration* findSettingDeclaration(std::string_view name) {
    for (const SettingDeclaration& setting : settingDeclarations()) {
        if (equalsIgnoringAsciiCase(setting.name, name)) {
            return &setting;
        }
    }
    return nullptr;
}

void checkSettingText(const SettingDeclaration& setting, const std::string& text) {
    switch (setting.rule) {
        case SettingRule::AnyText:
            return;
        case SettingRule::Integer:
            TextToInteger(text);
            return;
        case SettingRule::Seconds: {
            const std::int32_t seconds = TextToInteger(text);
            if (seconds < kMinLocationTimeoutSeconds || seconds > kMaxLocationTimeoutSeconds) {
                refuse("'" + text + "' is not a number of seconds from " +
                       std::to_string(kMinLocationTimeoutSeconds) + " to " +
                       std::to_string(kMaxLocationTimeoutSeconds));
            }
            return;
        }
        case SettingRule::ColorName: {
            for (const ColorVocabularyEntry& entry : ColorVocabulary()) {
                if (text == entry.name) {
                    return;
                }
            }
            // The window would take a name in another case or a number, but the dialog
            // would show neither; the program itself never writes them.
            for (const ColorVocabularyEntry& entry : ColorVocabulary()) {
                if (equalsIgnoringAsciiCase(text, entry.name)) {
                    refuse("'" + text + "' is not spelt as the program writes it: '" + entry.name +
                           "'");
                }
            }
            // The program's own message for a text that is no colour at all, then what a
            // colour may be.
            ColorValue value = 0;
            try {
                value = NameToColor(text);
            } catch (const ConvertError& notAColour) {
                std::string message = notAColour.what();
                for (const ColorVocabularyEntry& entry : ColorVocabulary()) {
                    if (equalsIgnoringAsciiCase("cl" + text, entry.name)) {
                        message += " (did you mean '" + std::string(entry.name) + "'?)";
                    }
                }
                refuse(message + "\n" + whatAColourMayBe());
            }
            const std::string name = ColorToName(value);
            refuse("'" + text + "' is a colour number, not a colour name" +
                   (name.front() == '$' ? std::string(" (clBlack, clRed, ... clWhite)")
                                        : "; use '" + name + "'"));
        }
        case SettingRule::RowSwitch:
            if (text != Setting::kRowShown && text != Setting::kRowHidden) {
                refuse("'" + text + "' is neither 'True' nor 'False'");
            }
            return;
        case SettingRule::ColumnSwitch:
            if (text != Setting::kColumnOn && text != Setting::kColumnOff) {
                refuse("'" + text + "' is neither 'true' nor 'false'");
            }
            return;
    }
}

std::int32_t settingNumber(const SettingDeclaration& setting, const std::string& text) {
    checkSettingText(setting, text);
    return TextToInteger(text);
}

}  // namespace tavrel
