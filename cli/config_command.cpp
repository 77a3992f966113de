/*
 * Runs one tavrel-config command against a settings store and returns its exit status.
 * runConfigCommand parses the arguments into a Command, picks the handler by the first word and
 * turns a std::exception into a message and kConfigFailed. Handlers check their operand count
 * before they touch a store; list, get and export open it read-only through openKey, while set,
 * unset and import first build their complete list of changes and then hand it to changeStore.
 * Backup and restore bypass both and work on the store as a whole. Stored text and error messages
 * pass through shownText or shownMessage before they are printed; export writes its bytes raw.
 */
#include "cli/config_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "cli/config_store.h"
#include "cli/escaping.h"
#include "cli/output_file.h"
#include "cli/reg_file.h"
#include "cli/store_text.h"
#include "cli/utf16_text.h"
#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "platform/little_endian.h"
#include "settings/setting_declarations.h"
#include "settings/settings_store.h"

namespace tavrel::cli {

namespace {

using RegistryType::kExpandString;
using RegistryType::kNumber;
using RegistryType::kString;
// Larger than any settings key could be; a bigger file is no export of it.
constexpr std::streamsize kMostFileBytes = std::streamsize{16} * 1024 * 1024;

// A command line that cannot be understood.
class UsageFailure final : public Error {
public:
    using Error::Error;
};

// The first word is the command and the rest are its operands, so a handler that wants one operand
// tests for two words. Without a settingsFile the machine's store is used.
struct Command {
    std::optional<std::string> settingsFile;
    std::vector<std::string> words;  // the command and its operands
};

// Takes --settings at any position before a --, even among the operands, and the last one given
// wins. Everything after -- is taken as it stands, which is how a value such as --settings can
// itself be stored.
Command parseCommand(const std::vector<std::string>& arguments) {
    Command command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--settings" || argument.rfind("--settings=", 0) == 0) {
            std::string file;
            if (argument == "--settings") {
                if (i + 1 >= arguments.size()) {
                    throw UsageFailure("--settings needs a value");
                }
                file = arguments[++i];
            } else {
                file = argument.substr(std::string("--settings=").size());
            }
            if (file.empty()) {
                throw UsageFailure("--settings needs a file name");
            }
            command.settingsFile = file;
        } else if (argument == "--") {
            command.words.insert(command.words.end(),
                                 arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 arguments.end());
            break;
        } else if (argument.size() > 1 && argument[0] == '-' && command.words.size() < 2 &&
                   argument != "--help" && argument != "-h" && argument != "--version" &&
                   argument != "-V") {
            // Values may start with "-" ("-1"), names and commands never do.
            throw UsageFailure("unknown option '" + argument + "'");
        } else {
            // A value that starts with a dash gets here once the command and a name stand before
            // it: in set NAME -1 there are two words by then. A lone - is a word too, which export
            // takes as standard output.
            command.words.push_back(argument);
        }
    }
    return command;
}

// Tells that the store, not the command line, was the obstacle: its message goes out without the
// hint at --help that a UsageFailure gets.
class StoreFailure final : public Error {
public:
    using Error::Error;
};

std::unique_ptr<RegistryKey> openKey(const Command& command, const ConfigEnvironment& env,
                                     bool readOnly) {
    std::string failure;
    auto key = openConfigKey(command.settingsFile, env.machineStore, readOnly, failure);
    if (!key) {
        throw StoreFailure("cannot open the settings store: " + failure);
    }
    return key;
}

// The store opened to be changed, telling with every refusal why the store refused.
SettingsKey openKeyToChange(const Command& command, const ConfigEnvironment& env) {
    std::string failure;
    auto key = openConfigKey(command.settingsFile, env.machineStore, false, failure);
    if (!key) {
        throw StoreFailure("cannot open the settings store: " + failure);
    }
    // A key together with a failure text means that the store opened for reading only. The text is
    // kept as the reason, to be shown when a write is then refused.
    const bool readOnly = !failure.empty();
    // Who may write is told only for the machine's store; for a file named with --settings it
    // stays empty.
    const std::string who = readOnly && !command.settingsFile ? env.machineStoreWriters : "";
    return SettingsKey(std::move(key), refusalExplanation(failure, who), readOnly);
}

// Makes the changes on top of the first start's values, which are written first where the
// window has never started, as its first start writes them: the window then shows what
// was set from the first command on, and never writes its defaults over it.
void changeStore(const Command& command, const ConfigEnvironment& env,
                 const std::vector<RegistryChange>& changes, const std::string& refused) {
    // When the first start's values cannot be written, applyAll is not tried at all, so the
    // changes do not land on a store without them. The key's own reason, if it has one, follows
    // the caller's sentence on a line of its own, and shownMessage keeps that line break.
    SettingsKey key = openKeyToChange(command, env);
    bool done = true;
    try {
        key.writeFirstStartValuesWhenMissing();
    } catch (const RegistryError&) {
        done = false;
    }
    if (!done || !key.applyAll(changes)) {
        throw StoreFailure(key.refusal().empty() ? refused : refused + '\n' + key.refusal());
    }
}

// The cast keeps the bit pattern of negative numbers: -1 becomes ff ff ff ff, and 30 becomes 1e 00
// 00 00.
std::vector<std::uint8_t> numberBytes(std::int32_t value) {
    return littleEndian32Bytes(static_cast<std::uint32_t>(value));
}

std::string hexBytes(const std::vector<std::uint8_t>& data) {
    std::string text;
    // Room for a comma, two hex digits and the closing zero. The bytes 01 and ff give 01,ff; no
    // bytes give an empty text.
    char digits[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : ",%02x", data[i]);
        text += digits;
    }
    return text;
}

std::string typeName(std::uint32_t type) {
    switch (type) {
        case kString:
            return "string";
        case kExpandString:
            return "expandable-string";
        case kNumber:
            return "number";
        case RegistryType::kBinary:
            return "binary";
        default:
            return "type-" + std::to_string(type);
    }
}

// The value as the program would read it: the text of a string, the signed number;
// anything else as its bytes in hex.
std::string valueText(const RegistryValue& value) {
    if ((value.type == kString || value.type == kExpandString)) {
        return decodeRegistryString(value.data);
    }
    // A number stored with any other length than four bytes falls through to hex. The bytes ff ff
    // ff ff read as -1, not 4294967295, because the value is signed.
    if (value.type == kNumber && value.data.size() == 4) {
        return std::to_string(static_cast<std::int32_t>(littleEndian32Of(value.data)));
    }
    return hexBytes(value.data);
}

// A stored text (or a message quoting one) as a terminal may be given it, as tavrel-check
// shows stored texts: bytes that are not UTF-8 become U+FFFD, and controls (escape, bell,
// C1, line breaks, the bidirectional overrides) become "?", so a value cannot move the
// cursor, retitle the terminal or reverse what follows it.
std::string shownText(std::string_view text) {
    return printableLine(text);
}

// A message of the program's own, which may run over several lines (a refusal's reason
// and who may change the settings): each line shown as shownText shows it.
std::string shownMessage(std::string_view text) {
    std::string shown;
    for (;;) {
        const auto end = text.find('\n');
        // For the last line end is npos, and substr then takes all that is left. A text ending in
        // a line break keeps it, followed by an empty last line.
        shown += shownText(text.substr(0, end));
        if (end == std::string_view::npos) {
            return shown;
        }
        shown += '\n';
        text.remove_prefix(end + 1);
    }
}

// Every stored name: the declared settings in their order first, then the others.
std::vector<std::string> storedNames(RegistryKey& key) {
    auto names = key.valueNames();
    if (!names) {
        throw StoreFailure("the settings store refused to list its values");
    }
    std::vector<std::string> ordered;
    for (const SettingDeclaration& setting : settingDeclarations()) {
        // Stored names match declared ones whatever their ASCII case, yet the stored spelling is
        // what gets listed.
        const auto found = std::find_if(names->begin(), names->end(), [&](const std::string& n) {
            return equalsIgnoringAsciiCase(n, setting.name);
        });
        if (found != names->end()) {
            ordered.push_back(*found);
            // Taken out once placed, so that the append after the loop adds only names not yet
            // listed.
            names->erase(found);
        }
    }
    ordered.insert(ordered.end(), names->begin(), names->end());
    return ordered;
}

// Throws only for a refusal. A missing value is returned like a found one, so callers still have
// to test for Found before they use the type or the data.
RegistryValue queryFound(RegistryKey& key, const std::string& name) {
    RegistryValue value = key.query(name);
    if (value.status == RegistryValue::Status::Refused) {
        throw StoreFailure("the settings store refused to read '" + name + "'");
    }
    return value;
}

int listValues(const Command& command, const ConfigEnvironment& env, std::ostream& out) {
    if (command.words.size() != 1) {
        throw UsageFailure("list takes no operands");
    }
    const auto key = openKey(command, env, true);
    for (const std::string& name : storedNames(*key)) {
        const RegistryValue value = queryFound(*key, name);
        // A value removed between the listing and this query is left out instead of being shown
        // empty.
        if (value.status == RegistryValue::Status::Found) {
            out << shownText(name) << '\t' << typeName(value.type) << '\t'
                << shownText(valueText(value)) << '\n';
        }
    }
    return kConfigOk;
}

int getValue(const Command& command, const ConfigEnvironment& env, std::ostream& out,
             std::ostream& err) {
    if (command.words.size() != 2) {
        throw UsageFailure("get takes one name");
    }
    // The name is not held against the declared settings, so a stored value that the program does
    // not declare can be read as well. A value that is not stored is an answer with its own
    // status, kConfigNotStored, and not a failure.
    const std::string& name = command.words[1];
    const auto key = openKey(command, env, true);
    const RegistryValue value = queryFound(*key, name);
    if (value.status != RegistryValue::Status::Found) {
        err << "tavrel-config: '" << shownText(name) << "' is not stored\n";
        return kConfigNotStored;
    }
    out << shownText(valueText(value)) << '\n';
    return kConfigOk;
}

int listNames(const Command& command, std::ostream& out) {
    if (command.words.size() != 1) {
        throw UsageFailure("names takes no operands");
    }
    for (const SettingDeclaration& setting : settingDeclarations()) {
        // setw holds for the next item only and pads without cutting, so a longer name pushes the
        // rest of its row to the right. No store is opened, so the command works where none can
        // be.
        out << std::left << std::setw(18) << setting.name << ' ' << std::setw(7)
            << (setting.type == SettingType::Number ? "number" : "string") << ' ' << std::setw(30)
            << setting.defaultText.value_or("(none)") << ' ' << setting.meaning << '\n';
    }
    return kConfigOk;
}

// Only set insists on a declared name. unset takes names as given, and import passes undeclared
// values on without judging their content.
const SettingDeclaration& declared(const std::string& name) {
    const SettingDeclaration* setting = findSettingDeclaration(name);
    if (setting == nullptr) {
        throw Error("'" + name +
                    "' is no setting of the program ('tavrel-config names' lists them)");
    }
    return *setting;
}

// The change that stores text as the program itself stores the setting.
RegistryChange changeFor(const SettingDeclaration& setting, const std::string& text) {
    if (!utf16FromUtf8(text)) {
        throw Error("the value of '" + setting.name + "' is not UTF-8 text");
    }
    if (setting.type == SettingType::Number) {
        // The change carries the declared spelling of the name, not the one typed. settingNumber
        // reads the text, and numberBytes makes the four bytes that valueText can read back.
        return {setting.name, false, kNumber, numberBytes(settingNumber(setting, text))};
    }
    checkSettingText(setting, text);
    return {setting.name, false, kString, encodeRegistryString(text)};
}

int setValues(const Command& command, const ConfigEnvironment& env) {
    // The command and its pairs make an odd count: set A 1 B 2 is five words, while four would
    // leave a name without its value.
    if (command.words.size() < 3 || command.words.size() % 2 == 0) {
        throw UsageFailure("set takes a name and a value, or several pairs");
    }
    // All pairs are converted before the store is opened, so a bad value in the last pair stops
    // the command with nothing changed.
    std::vector<RegistryChange> changes;
    for (std::size_t i = 1; i + 1 < command.words.size(); i += 2) {
        const std::string& name = command.words[i];
        try {
            changes.push_back(changeFor(declared(name), command.words[i + 1]));
        } catch (const Error& refused) {
            throw Error(name + ": " + refused.what());
        }
    }
    changeStore(command, env, changes,
                "the settings store refused the change; nothing was written");
    return kConfigOk;
}

int unsetValues(const Command& command, const ConfigEnvironment& env) {
    if (command.words.size() < 2) {
        throw UsageFailure("unset takes one name or more");
    }
    std::vector<RegistryChange> changes;
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        changes.push_back({command.words[i], true, 0, {}});
    }
    changeStore(command, env, changes,
                "the settings store refused the change; nothing was removed");
    return kConfigOk;
}

// One stored value as a registry file holds it.
RegFileValue fileValue(const std::string& name, const RegistryValue& value) {
    // Either text or bytes is filled, depending on the type. importChange chooses between them by
    // the same isTextType test, so the two must stay in step.
    RegFileValue entry;
    entry.name = name;
    entry.type = value.type;
    if (isTextType(value.type)) {
        // Text the store cannot decode is exported all the same, in hex form, with every
        // byte as it is stored: an import puts the same bytes back.
        auto text = storeTextToUtf16(value.data);
        entry.asHex = !text;
        entry.text = text ? std::move(*text) : storeBytesAsUtf16(value.data);
    } else {
        entry.bytes = value.data;
    }
    return entry;
}

int exportKey(const Command& command, const ConfigEnvironment& env, std::ostream& out) {
    if (command.words.size() > 2) {
        throw UsageFailure("export takes at most one file");
    }
    const auto key = openKey(command, env, true);
    // The whole file is built in memory first, so a value that cannot be read stops the export
    // before a byte is written.
    RegFileKey fileKey;
    fileKey.path = settingsKeyFileName();
    for (const std::string& name : storedNames(*key)) {
        const RegistryValue value = queryFound(*key, name);
        if (value.status == RegistryValue::Status::Found) {
            fileKey.values.push_back(fileValue(name, value));
        }
    }
    const std::string bytes = writeRegFile({fileKey});
    if (command.words.size() == 2 && command.words[1] != "-") {
        // Whole or not at all: an earlier export at the name stays until this one is
        // complete on disk.
        replaceFileContents(command.words[1], bytes);
    } else {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return kConfigOk;
}

std::string readFile(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw Error("cannot read " + file);
    }
    std::string bytes;
    // Asks for one byte more than allowed, to tell a file of exactly 16 MiB, which passes, from a
    // longer one. Reading a shorter file hits the end, which sets eof and fail but not bad; gcount
    // then gives the true length.
    bytes.resize(static_cast<std::size_t>(kMostFileBytes) + 1);
    stream.read(bytes.data(), kMostFileBytes + 1);
    if (stream.bad()) {
        throw Error("cannot read " + file);
    }
    if (stream.gcount() > kMostFileBytes) {
        throw Error(file + " is too large to be settings");
    }
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return bytes;
}

// The text a string value holds as the program reads it: up to its first zero.
std::string programText(const RegFileValue& value) {
    // Without a zero, end is npos and the whole text counts. A text of 12, a zero and ab is judged
    // as 12, though importChange still stores all of it. Text that cannot be converted is judged
    // as empty.
    const std::size_t end = value.text.find(u'\0');
    const auto text = utf8FromUtf16(std::u16string_view(value.text).substr(0, end));
    return text ? *text : std::string();
}

// A value of the file as a change of the store, checked as the program reads it.
RegistryChange importChange(const RegFileValue& value) {
    RegistryChange change{value.name, value.remove, value.type, {}};
    // A removal carries no data to judge, so it is passed on for declared and undeclared names
    // alike.
    if (value.remove) {
        return change;
    }
    if (const SettingDeclaration* setting = findSettingDeclaration(value.name)) {
        if (setting->type == SettingType::Number) {
            if (value.type != kNumber || value.bytes.size() != 4) {
                throw RegFileError(value.line, "'" + value.name +
                                                   "' must be a dword: the program reads it as a "
                                                   "number");
            }
            // Wrapped as a stored value so that valueText yields the signed decimal text to be
            // checked: the bytes 1e 00 00 00 are judged as 30.
            RegistryValue asStored{RegistryValue::Status::Found, value.type, value.bytes};
            checkSettingText(*setting, valueText(asStored));
        } else {
            if (value.type != kString && value.type != kExpandString) {
                throw RegFileError(value.line, "'" + value.name +
                                                   "' must be a string: the program reads it as "
                                                   "text");
            }
            try {
                checkSettingText(*setting, programText(value));
            } catch (const Error& refused) {
                throw RegFileError(value.line, value.name + ": " + refused.what());
            }
        }
    }
    if (isTextType(value.type)) {
        auto data = utf16ToStoreText(value.text);
        if (!data) {
            throw RegFileError(value.line, "the text of '" + value.name +
                                               "' cannot be stored (an unpaired surrogate)");
        }
        change.data = std::move(*data);
    } else {
        change.data = value.bytes;
    }
    return change;
}

int importKey(const Command& command, const ConfigEnvironment& env) {
    if (command.words.size() != 2) {
        throw UsageFailure("import takes one file");
    }
    const std::string& file = command.words[1];
    std::vector<RegistryChange> changes;
    // The keys and values of the file are read and checked in this block, ahead of changeStore, so
    // after one bad entry the store is not even opened. The catch puts the file's name before the
    // reason; failures of the store itself come later and go without it.
    try {
        for (const RegFileKey& key : readRegFile(readFile(file))) {
            // Export writes this same key path, so an exported file is accepted back; the
            // comparison ignores ASCII case.
            if (!equalsIgnoringAsciiCase(key.path, settingsKeyFileName())) {
                throw RegFileError(key.line,
                                   "the key " + key.path + " is not " + settingsKeyFileName());
            }
            if (key.remove) {
                throw RegFileError(key.line, "removing the whole key is not supported");
            }
            for (const RegFileValue& value : key.values) {
                changes.push_back(importChange(value));
            }
        }
    } catch (const Error& unreadable) {
        throw Error(file + ": " + unreadable.what() + "; nothing was written");
    }
    changeStore(command, env, changes,
                "the settings store refused the import; nothing was written");
    return kConfigOk;
}

int backupStore(const Command& command, const ConfigEnvironment& env) {
    if (command.words.size() != 2) {
        throw UsageFailure("backup takes one file");
    }
    std::string failure;
    // openKey is not used here: backupConfigStore gets the same choice between a named file and
    // the machine's store, and its failure text becomes the message when it returns false.
    if (!backupConfigStore(command.settingsFile, env.machineStore, command.words[1], failure)) {
        throw StoreFailure("no backup was made: " + failure);
    }
    return kConfigOk;
}

int restoreStore(const Command& command, const ConfigEnvironment& env) {
    if (command.words.size() != 2) {
        throw UsageFailure("restore takes one file");
    }
    std::string failure;
    // Goes round changeStore, so the first start's values are not written beforehand.
    if (!restoreConfigStore(command.settingsFile, env.machineStore, command.words[1], failure)) {
        throw StoreFailure("nothing was restored: " + failure);
    }
    return kConfigOk;
}

}  // namespace

// The exit statuses at the end stand for kConfigOk, kConfigNotStored and kConfigFailed. A new
// command needs its lines here as well as a branch in runConfigCommand.
std::string configUsageText() {
    return "Usage: tavrel-config [--settings FILE] COMMAND\n"
           "\n"
           "Reads and changes the Tavrel settings without a window.\n"
           "\n"
           "  list                      every stored value: NAME, type, value\n"
           "  get NAME                  one value (exit 1 when it is not stored)\n"
           "  set NAME VALUE [NAME VALUE ...]\n"
           "                            store values, checked as the program reads them;\n"
           "                            all of them or, when one is refused, none\n"
           "  unset NAME [NAME ...]     remove values\n"
           "  names                     the settings with their types, defaults and meanings\n"
           "  export [FILE]             the settings as a Windows registry file (standard\n"
           "                            output without FILE)\n"
           "  import FILE               apply a registry file, all of it or nothing\n"
           "  backup FILE               copy the whole store to a new database file, while\n"
           "                            it is in use (Linux)\n"
           "  restore FILE              make the store's values those of a backup, all of\n"
           "                            them or, when the backup is refused, none (Linux)\n"
           "\n"
           "  --settings FILE           work on this store instead of the machine's (on\n"
           "                            Windows a registry root: "
           "HKEY_CURRENT_USER\\Software\\Test)\n"
           "  -h, --help                show this help\n"
           "  -V, --version             show the version\n"
           "\n"
           "Exit status: 0 done, 1 get found no value, 2 refused or failed.\n";
}

int runConfigCommand(const std::vector<std::string>& arguments, const ConfigEnvironment& env,
                     std::ostream& out, std::ostream& err) {
    try {
        const Command command = parseCommand(arguments);
        if (command.words.empty()) {
            throw UsageFailure("no command given");
        }
        const std::string& verb = command.words[0];
        // parseCommand lets the help and version options through as words, and they count only in
        // first place: list --help is refused as list with an operand.
        if (verb == "--help" || verb == "-h" || verb == "help") {
            out << configUsageText();
            return kConfigOk;
        }
        if (verb == "--version" || verb == "-V") {
            out << "tavrel-config " << TAVREL_VERSION << '\n';
            return kConfigOk;
        }
        if (verb == "list") {
            return listValues(command, env, out);
        }
        if (verb == "get") {
            return getValue(command, env, out, err);
        }
        if (verb == "set") {
            return setValues(command, env);
        }
        if (verb == "unset") {
            return unsetValues(command, env);
        }
        if (verb == "names") {
            return listNames(command, out);
        }
        if (verb == "export") {
            return exportKey(command, env, out);
        }
        if (verb == "import") {
            return importKey(command, env);
        }
        if (verb == "backup") {
            return backupStore(command, env);
        }
        if (verb == "restore") {
            return restoreStore(command, env);
        }
        throw UsageFailure("unknown command '" + verb + "'");
    } catch (const UsageFailure& failure) {
        // UsageFailure has to be caught ahead of std::exception, whose handler would otherwise
        // take it and leave out the hint at the help.
        err << "tavrel-config: " << shownMessage(failure.what())
            << "\nTry 'tavrel-config --help'.\n";
    } catch (const std::exception& failure) {
        err << "tavrel-config: " << shownMessage(failure.what()) << '\n';
    }
    return kConfigFailed;
}

}  // namespace tavrel::cli
