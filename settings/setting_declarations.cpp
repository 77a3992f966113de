/*
 * Flattens the typed setting constants into one list of plain text entries and checks a candidate
 * text against an entry's rule. The list is made on first use by walking Setting::forEachSetting,
 * and lookups hand out pointers into it, which is why it is never rebuilt. A check returns quietly
 * when the text fits and throws when it does not, so callers get the reason as a message, not as a
 * result code. Nothing here reads or writes the store.
 */
#include "settings/setting_declarations.h"

#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "platform/little_endian.h"
#include "settings/color_names.h"
#include "settings/integer_text.h"
#include "settings/setting_values.h"

namespace tavrel {

namespace {

template <typename T>
SettingDeclaration declarationOf(const SettingValue<T>& setting) {
    SettingDeclaration declared{
        std::string(setting.name),
        SettingValue<T>::kIsNumber ? SettingType::Number : SettingType::String, setting.rule,
        std::string(setting.meaning), std::nullopt};
    std::string defaultText;
    if constexpr (SettingValue<T>::kIsNumber) {
        defaultText = std::to_string(setting.startupDefault);
    } else {
        defaultText = std::string(setting.startupDefault);
    }
    // An optional setting keeps defaultText empty, since no start-up set writes it; its fallback
    // is told in the meaning instead. LocationTimeout ends in "(optional; default 20)".
    if (setting.optional) {
        declared.meaning += " (optional; default " + defaultText + ")";
    } else {
        declared.defaultText = std::move(defaultText);
    }
    return declared;
}

// The generic lambda is needed because the visit passes both text and number settings; the
// visiting order becomes the list order.
std::vector<SettingDeclaration> declare() {
    std::vector<SettingDeclaration> all;
    Setting::forEachSetting([&](const auto& setting) { all.push_back(declarationOf(setting)); });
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
        // The sixteen list colours come first in the vocabulary, so index 16 is the first system
        // colour and gets the longer separator.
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

// The pointer leads into the static list, so the caller must not free it and may keep it.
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
            // Called only for its exception; the number itself is dropped.
            TextToInteger(text);
            return;
        case SettingRule::Seconds: {
            const std::int32_t seconds = TextToInteger(text);
            // Both ends are allowed: "600" passes and "601" is refused. A text that is no number
            // has already thrown in TextToInteger.
            if (seconds < Setting::kMinSeconds || seconds > Setting::kMaxSeconds) {
                refuse("'" + text + "' is not a number of seconds from " +
                       std::to_string(Setting::kMinSeconds) + " to " +
                       std::to_string(Setting::kMaxSeconds));
            }
            return;
        }
        // Only an exact vocabulary name returns. The later steps just pick the most helpful
        // refusal, from near miss to no colour at all, and each path ends in refuse, which never
        // returns, so control cannot run on into the next case.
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
                    // Catches a name given without its prefix: "red" becomes "clred", which
                    // matches "clRed" when case is ignored.
                    if (equalsIgnoringAsciiCase("cl" + text, entry.name)) {
                        message += " (did you mean '" + std::string(entry.name) + "'?)";
                    }
                }
                refuse(message + "\n" + whatAColourMayBe());
            }
            // The text is a number here, as names in any case were refused above. ColorToName
            // answers with "$" and hex digits when the value has no name, so the first character
            // tells whether there is a name to suggest.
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
            if (text != Setting::kColumnSwitchOn && text != Setting::kColumnSwitchOff) {
                refuse("'" + text + "' is neither 'true' nor 'false'");
            }
            return;
    }
}

// The check runs first so that a Seconds text out of range is refused before it is converted. It
// does not look at the setting's type: for an AnyText setting the check passes everything, and
// only TextToInteger can refuse.
std::int32_t settingNumber(const SettingDeclaration& setting, const std::string& text) {
    checkSettingText(setting, text);
    return TextToInteger(text);
}

}  // namespace tavrel
