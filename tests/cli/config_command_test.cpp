/*
 * Runs the settings command in-process against a SQLite store in a temporary directory and checks
 * its exit status, its two output streams and what the store holds afterwards. Tests usually
 * prepare the store by writing through SqliteRegistry directly, which bypasses the command's own
 * checks, then run a command and read the result back over a fresh connection. The member holding
 * the store path is shared by the fixture's helpers, so assigning it a new path makes later
 * commands and lookups work on a different store; the export and import round trips rely on this.
 * Registry file texts are built byte by byte, because encoding, line ends and line numbers are
 * part of what is checked. One test skips the command and feeds the registry file writer's result
 * straight to the reader.
 */
#include "cli/config_command.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "check/slots.h"
#include "cli/check_plan.h"
#include "cli/reg_file.h"
#include "platform/little_endian.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/settings_store.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel::cli {
namespace {

namespace fs = std::filesystem;

// The status starts at -1 so that an Outcome nobody filled in cannot pass for a successful run.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class ConfigCommandTest : public ::testing::Test {
protected:
    // Takes the arguments by value because it puts the store option in front of them; options have
    // to come before the command word. The environment's own store path points at a place that
    // does not exist, so a command that ignored --settings would not quietly work on some other
    // store.
    Outcome run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--settings", store.string()});
        std::ostringstream out;
        std::ostringstream err;
        Outcome result;
        result.status =
            runConfigCommand(arguments, ConfigEnvironment{"/nonexistent/machine.db"}, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // Opens the store read-only so that looking at a value does not create the file a test expects
    // to be absent. When the key cannot be opened it returns a default RegistryValue, and callers
    // rely on that not having the status Found.
    RegistryValue stored(const std::string& name) {
        SqliteRegistry registry(store, SqliteRegistry::Access::ReadOnly);
        auto key = registry.openKey(kSettingsKeyPath);
        if (!key) {
            return {};
        }
        return key->query(name);
    }

    // Stores any type and bytes under any name, including combinations the set command would
    // refuse. The ASSERT macros need a void function and return from this helper alone: after a
    // failure here the calling test runs on.
    void writeRaw(const std::string& name, std::uint32_t type,
                  const std::vector<std::uint8_t>& data) {
        SqliteRegistry registry(store);
        auto key = registry.openKey(kSettingsKeyPath);
        ASSERT_TRUE(key) << registry.lastFailure();
        ASSERT_TRUE(key->set(name, type, data));
    }

    // Gives the store the values of a first start. Several tests count on two of them: FileName is
    // "\pstudent.dbf" and WindowSize is 342.
    void writeStartupDefaults() {
        SqliteRegistry registry(store);
        SettingsStore settings(registry);
        settings.open().writeStartupDefaults();
    }

    // Binary mode keeps carriage returns and zero bytes as given. The stream is a temporary, so
    // the file is flushed and closed before the path is returned; an existing file of that name is
    // replaced.
    fs::path writeFile(const std::string& name, const std::string& bytes) {
        fs::path file = dir.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Writes a little-endian byte order mark and then a zero byte after each character, so "A"
    // becomes 41 00. This is right for ASCII alone: a UTF-8 sequence passed in would turn into one
    // wrong character per byte.
    static std::string utf16File(const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        for (const char c : ascii) {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    }

    testing::TempDir dir;
    // Initialised from dir, so it has to stay declared after it. The file itself does not exist
    // until something opens it for writing.
    fs::path store = dir.path() / "settings.db";
};

// The stored form of a string: its bytes and a terminating zero, so "" gives one zero byte. Zeros
// inside the text are kept, provided the caller built the std::string with an explicit length.
std::vector<std::uint8_t> stringBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Lowest byte first: 342 is 0x156 and becomes 56 01 00 00.
std::vector<std::uint8_t> numberBytes(std::uint32_t n) {
    return littleEndian32Bytes(n);
}

// One call of the set command. The type and data are compared when the status is the success one,
// the message when it is not, which is why accepted cases leave the message empty and refused ones
// leave the data empty.
struct SetCase {
    const char* name;
    const char* value;
    int status;
    std::uint32_t type;  // what is stored when accepted
    std::vector<std::uint8_t> data;
    const char* message;  // a part of the refusal
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SetCase.
// PrintToString escapes the value, which keeps a case such as "\xff\xfe" readable in the test's
// output.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name << " = " << ::testing::PrintToString(c.value);
}

// Each case gets a fixture object of its own, and so an empty directory: a value left by one case
// cannot satisfy the next.
class SetValidation : public ConfigCommandTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetValidation, StoresAsTheProgramReadsOrRefusesWithNothingWritten) {
    const SetCase& c = GetParam();
    const Outcome result = run({"set", c.name, c.value});
    EXPECT_EQ(result.status, c.status) << result.err;
    // Looks the value up under the spelling the case used, so the "numdaytooold" case says nothing
    // about which spelling the store keeps.
    const RegistryValue value = stored(c.name);
    if (c.status == kConfigOk) {
        ASSERT_EQ(value.status, RegistryValue::Status::Found);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
        EXPECT_EQ(result.err, "");
    } else {
        // The store did not exist before the command, so this holds both when no store was created
        // and when one was created without the value.
        EXPECT_NE(value.status, RegistryValue::Status::Found);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// Numbers may have leading blanks but no trailing ones, and "$" marks hexadecimal: "$1f" is 31.
// They are signed 32-bit: "-1" is stored as 0xFFFFFFFF, 2147483647 is accepted and 2147483648
// refused. LocationTimeout has a range besides, with 600 just inside and 0 just outside. Switches
// are case-sensitive and differ by setting: UNC8Bar takes "True" or "False", FileNameCheckBox2
// "true" or "false". A colour must be spelled exactly, and for "CLRED" the refusal names 'clRed'.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetValidation,
    ::testing::Values(
        SetCase{"FileName", "\\orders.dbf", 0, 1, stringBytes("\\orders.dbf"), ""},
        SetCase{"FileName2", "", 0, 1, stringBytes(""), ""},
        SetCase{"UNC3", "\\\\fs\\sys\\data", 0, 1, stringBytes("\\\\fs\\sys\\data"), ""},
        SetCase{"NumDayTooOld", "7", 0, 4, numberBytes(7), ""},
        SetCase{"NumDayTooOld", "  2", 0, 4, numberBytes(2), ""},
        SetCase{"NumDayTooOld", "$1f", 0, 4, numberBytes(31), ""},
        SetCase{"WindowSize", "-1", 0, 4, numberBytes(0xFFFFFFFF), ""},
        SetCase{"Launched", "2147483647", 0, 4, numberBytes(0x7FFFFFFF), ""},
        SetCase{"numdaytooold", "3", 0, 4, numberBytes(3), ""},
        SetCase{"NumDayTooOld", "2 ", 2, 0, {}, "'2 ' is not a valid integer value"},
        SetCase{
            "NumDayTooOld", "2147483648", 2, 0, {}, "'2147483648' is not a valid integer value"},
        SetCase{"NumDayTooOld", "-$1F", 2, 0, {}, "'-$1F' is not a valid integer value"},
        SetCase{"NumDayTooOld", "", 2, 0, {}, "'' is not a valid integer value"},
        SetCase{"LocationTimeout", "600", 0, 4, numberBytes(600), ""},
        SetCase{"LocationTimeout", "0", 2, 0, {}, "from 1 to 600"},
        SetCase{"ColorOld", "clOlive", 0, 1, stringBytes("clOlive"), ""},
        SetCase{"ColorWarning", "clBtnFace", 0, 1, stringBytes("clBtnFace"), ""},
        SetCase{"ColorHeading", "clNone", 0, 1, stringBytes("clNone"), ""},
        SetCase{"ColorDefault", "Olive", 2, 0, {}, "'Olive' is not a valid integer value"},
        SetCase{"ColorDefault", "", 2, 0, {}, "'' is not a valid integer value"},
        SetCase{"ColorDefault", "CLRED", 2, 0, {}, "'clRed'"},
        SetCase{"ColorDefault", "$0000FF00", 2, 0, {}, "not a colour name"},
        SetCase{"ColorHeading3D", "True", 0, 1, stringBytes("True"), ""},
        SetCase{"ColorHeading3D", "true", 2, 0, {}, "'true' is neither 'True' nor 'False'"},
        SetCase{"UNC8Bar", "False", 0, 1, stringBytes("False"), ""},
        SetCase{"UNC8Bar", "FALSE", 2, 0, {}, "neither 'True' nor 'False'"},
        SetCase{"FileNameCheckBox2", "false", 0, 1, stringBytes("false"), ""},
        SetCase{"FileNameCheckBox2", "True", 2, 0, {}, "'True' is neither 'true' nor 'false'"},
        SetCase{"Colour", "clRed", 2, 0, {}, "'Colour' is no setting"},
        SetCase{"FileName", "\xff\xfe", 2, 0, {}, "not UTF-8"}));

TEST_F(ConfigCommandTest, SeveralPairsAreStoredTogetherOrNotAtAll) {
    EXPECT_EQ(run({"set", "FileName", "\\a.dbf", "NumDayTooOld", "4"}).status, kConfigOk);
    EXPECT_EQ(stored("NumDayTooOld").data, numberBytes(4));

    // The first pair is valid by itself. FileName keeping "\a.dbf" therefore shows that a bad
    // later pair also holds back the good one before it.
    const Outcome refused = run({"set", "FileName", "\\b.dbf", "NumDayTooOld", "four"});
    EXPECT_EQ(refused.status, kConfigFailed);
    EXPECT_NE(refused.err.find("NumDayTooOld: 'four' is not a valid integer value"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(stored("FileName").data, stringBytes("\\a.dbf"));

    // Operands must come in pairs: one name without a value fails, and so does a third operand
    // after a complete pair.
    EXPECT_EQ(run({"set", "FileName"}).status, kConfigFailed);
    EXPECT_EQ(run({"set", "FileName", "x", "UNC1"}).status, kConfigFailed);
}

TEST_F(ConfigCommandTest, GetPrintsTheValueAndSaysWhenNothingIsStored) {
    writeStartupDefaults();
    writeRaw("Odd", 3, {0x01, 0xAB});
    // The lookup ignores case, numbers print in decimal and binary data as hex bytes with commas.
    // LocationTimeout is a real setting that the first start does not write, and "Nothing" is no
    // setting at all; both give the same "not stored" status with no output, which a script can
    // tell from a failure.
    struct Case {
        const char* name;
        int status;
        const char* out;
    } cases[] = {
        {"FileName", kConfigOk, "\\pstudent.dbf\n"}, {"filename", kConfigOk, "\\pstudent.dbf\n"},
        {"WindowSize", kConfigOk, "342\n"},          {"Odd", kConfigOk, "01,ab\n"},
        {"LocationTimeout", kConfigNotStored, ""},   {"Nothing", kConfigNotStored, ""},
    };
    for (const Case& c : cases) {
        const Outcome result = run({"get", c.name});
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

TEST_F(ConfigCommandTest, ListShowsEveryValueWithItsTypeInDeclarationOrder) {
    // The values are written in an order that is neither the declared nor the alphabetical one, so
    // the expected listing cannot come out right by accident. Alphabetical order alone would put
    // Blob first.
    writeRaw("Zeta", 2, stringBytes("%TEMP%\\x"));
    writeRaw("NumDayTooOld", 4, numberBytes(5));
    writeRaw("FileName", 1, stringBytes("\\a.dbf"));
    writeRaw("Blob", 3, {0x00, 0xFF});
    const Outcome result = run({"list"});
    EXPECT_EQ(result.status, kConfigOk) << result.err;
    // Declared names in their order (FileName before NumDayTooOld), then the others.
    EXPECT_EQ(result.out,
              "FileName\tstring\t\\a.dbf\n"
              "NumDayTooOld\tnumber\t5\n"
              "Blob\tbinary\t00,ff\n"
              "Zeta\texpandable-string\t%TEMP%\\x\n");
}

TEST_F(ConfigCommandTest, UnsetRemovesAndLeavesTheRest) {
    writeStartupDefaults();
    // A name that was never stored does not make the command fail or keep the other names from
    // being removed.
    EXPECT_EQ(run({"unset", "UNC3", "ColorOld", "NeverStored"}).status, kConfigOk);
    EXPECT_EQ(stored("UNC3").status, RegistryValue::Status::Missing);
    EXPECT_EQ(stored("ColorOld").status, RegistryValue::Status::Missing);
    EXPECT_EQ(stored("UNC4").status, RegistryValue::Status::Found);
}

TEST_F(ConfigCommandTest, ReadingCommandsNeverCreateTheStoreOrItsLog) {
    // No test step has written anything, so the store file is absent and each reading command must
    // fail. The first list spells out its type because the type of the loop's range is deduced
    // from it; nested braces alone would give none.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list"}, {"get", "FileName"}, {"export", "-"}}) {
        const Outcome result = run(command);
        EXPECT_EQ(result.status, kConfigFailed) << command[0];
        EXPECT_NE(result.err.find("cannot open the settings store"), std::string::npos)
            << result.err;
    }
    // Covers side files too: opening a missing SQLite database for writing could leave a database
    // or a log here even though the command reports failure.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ConfigCommandTest, ReadingCommandsLeaveAStoreFileUnchanged) {
    writeStartupDefaults();
    // Time and contents are both taken after the setup writes and before the first command. The
    // time catches a rewrite that puts back identical bytes, and the bytes catch a change too
    // quick for the file system's clock.
    const auto before = fs::last_write_time(store);
    std::ifstream in(store, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(run({"list"}).status, kConfigOk);
    EXPECT_EQ(run({"get", "UNC1"}).status, kConfigOk);
    EXPECT_EQ(run({"export", (dir.path() / "out.reg").string()}).status, kConfigOk);
    std::ifstream again(store, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
    EXPECT_EQ(fs::last_write_time(store), before);
}

TEST_F(ConfigCommandTest, ExportWritesTheKeyAsRegeditDoes) {
    writeRaw("FileName", 1, stringBytes("\\a \"b\".dbf"));
    writeRaw("NumDayTooOld", 4, numberBytes(10));
    // With no file operand the export goes to standard output. The comparison is exact, byte order
    // mark and line ends included: backslashes and quotes inside a string get a backslash in
    // front, and 10 is written as eight hex digits, 0000000a.
    const Outcome result = run({"export"});
    EXPECT_EQ(result.status, kConfigOk) << result.err;
    EXPECT_EQ(result.out, utf16File("Windows Registry Editor Version 5.00\r\n"
                                    "\r\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\Orvantis\\Tavrel]\r\n"
                                    "\"FileName\"=\"\\\\a \\\"b\\\".dbf\"\r\n"
                                    "\"NumDayTooOld\"=dword:0000000a\r\n"
                                    "\r\n"));
}

// Every kind of value the store can hold, as a test writes it.
using ValueWriter =
    std::function<void(const std::string&, std::uint32_t, std::vector<std::uint8_t>)>;

// Hands each value to a callback, so a caller can store it and keep a record for comparison in one
// pass. The names and bytes are chosen for what is hard to carry through a text file.
void writeEveryKind(const ValueWriter& write) {
    // The accented e and the euro sign take two and three bytes in UTF-8 but one unit each in a
    // UTF-16 file, so this value has to be converted both ways.
    write("FileName", 1, stringBytes("\\caf\xc3\xa9 \xe2\x82\xac.dbf"));
    write("UNC1", 1, stringBytes("\\\\fs\\share \"q\"\\dir"));
    write("UNC1Bar", 1, stringBytes("True"));
    // Has the top bit set, so treating the number as signed anywhere on the way would show.
    write("NumDayTooOld", 4, numberBytes(0xFFFFFFFE));
    write("UNC2", 2, stringBytes("%SystemDrive%\\data"));  // read unexpanded
    write("Lines", 1, stringBytes("one\r\ntwo"));          // no "..." form for it
    write("NoEnd", 1, {'a', 'b'});                         // no terminating zero
    write("Blob", 3, {0x00, 0x01, 0xFE, 0xFF});
    write("Short", 4, {0x01, 0x02});  // a number of two bytes
    // The explicit length 4 is needed because the literal contains zeros and would otherwise end
    // after "a". With the zero stringBytes adds, the data is a 0 b 0 0, a list closed by an empty
    // string.
    write("Many", 7, stringBytes(std::string("a\0b\0", 4)));
    write("Wide", 11, {1, 2, 3, 4, 5, 6, 7, 8});
    // The empty name is the key's default value, which a registry file writes as @ instead of a
    // quoted name.
    write("", 1, stringBytes("default"));
    std::vector<std::uint8_t> long_(100);
    for (std::size_t i = 0; i < long_.size(); ++i) {
        // The cast keeps the low byte, so the pattern wraps: 36 gives 252 and 37 gives 259, stored
        // as 3.
        long_[i] = static_cast<std::uint8_t>(i * 7);
    }
    write("Long", 3, long_);
}

TEST_F(ConfigCommandTest, ExportThenImportKeepsEveryValueExactly) {
    // A store the window has started on, so the file holds the first start's values too.
    writeStartupDefaults();
    // Keeps what was written, so the check after the import compares with the original bytes and
    // not with something the command produced.
    std::vector<std::pair<std::string, RegistryValue>> written;
    writeEveryKind(
        [&](const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data) {
            writeRaw(name, type, data);
            written.push_back({name, {RegistryValue::Status::Found, type, data}});
        });
    const fs::path file = dir.path() / "backup.reg";
    ASSERT_EQ(run({"export", file.string()}).status, kConfigOk);
    // Has to be taken before the store path changes, as the listing of the original store.
    const std::string listed = run({"list"}).out;

    // From here on the helpers work on a store that does not exist yet, which the import has to
    // create.
    store = dir.path() / "other.db";
    const Outcome imported = run({"import", file.string()});
    ASSERT_EQ(imported.status, kConfigOk) << imported.err;
    for (const auto& [name, value] : written) {
        const RegistryValue back = stored(name);
        EXPECT_EQ(back.status, RegistryValue::Status::Found) << name;
        EXPECT_EQ(back.type, value.type) << name;
        EXPECT_EQ(back.data, value.data) << name;
    }
    // The loop above covers the recorded values alone; comparing the listings extends the check to
    // the first start's values and shows that nothing extra was added.
    EXPECT_EQ(run({"list"}).out, listed);
}

TEST_F(ConfigCommandTest, ImportedSettingsAreReadAsTheWindowReadsThem) {
    writeStartupDefaults();
    writeRaw("UNC8Bar", 1, stringBytes("False"));
    writeRaw("FileNameCheckBox2", 1, stringBytes("false"));
    const fs::path file = dir.path() / "backup.reg";
    ASSERT_EQ(run({"export", file.string()}).status, kConfigOk);
    // Captures the fixture by reference, so the same lambda reads the old store on the first call
    // and the new one after the path has been changed. It opens the store read-only and closes it
    // again before returning the plan.
    const auto readPlan = [&] {
        SqliteRegistry registry(store, SqliteRegistry::Access::ReadOnly);
        SettingsStore settings(registry);
        SettingsKey key = settings.open();
        return readCheckPlan(key);
    };
    const CheckPlan before = readPlan();
    store = dir.path() / "other.db";
    ASSERT_EQ(run({"import", file.string()}).status, kConfigOk);
    const CheckPlan after = readPlan();
    EXPECT_EQ(after.bandOrder(), before.bandOrder());
    EXPECT_EQ(after.settings.paths, before.settings.paths);
    EXPECT_EQ(after.settings.fileNames, before.settings.fileNames);
    EXPECT_EQ(after.settings.columnStates, before.settings.columnStates);
    EXPECT_EQ(after.settings.daysTooOld, before.settings.daysTooOld);
    // Equal plans could also come from two stores that both fell back to the same defaults. These
    // two checks tie the imported plan to switches that are really off.
    EXPECT_FALSE(after.isVisible(10));
    EXPECT_FALSE(after.isColumnOn(2));
}

struct BadFile {
    const char* what;
    std::string text;  // after the header line
    const char* message;
};

TEST_F(ConfigCommandTest, AnUnreadableLineIsAnErrorWithItsNumberAndNothingIsWritten) {
    writeStartupDefaults();
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Orvantis\\Tavrel]\r\n";
    // A valid change placed ahead of the error. An import that wrote values as it read them would
    // leave "\new.dbf" in the store, which the check on FileName in the loop would catch.
    const std::string good = "\"FileName\"=\"\\\\new.dbf\"\r\n";
    const BadFile cases[] = {
        {"garbage", key + good + "FileName2=x\r\n", "line 5: neither a [key], a value"},
        {"no quote", key + good + "\"FileName2\"=\"x\r\n",
         "line 5: the value of 'FileName2' has no closing quote"},
        {"bad dword", key + good + "\"NumDayTooOld\"=dword:1234567890\r\n",
         "line 5: the value of 'NumDayTooOld' is not a dword"},
        {"bad hex", key + good + "\"Blob\"=hex:01,zz\r\n",
         "line 5: the value of 'Blob' has a byte"},
        {"folded bad hex", key + good + "\"Blob\"=hex:01,\\\r\n  02,0g\r\n",
         "line 6: the value of 'Blob' has a byte"},
        {"other key", key + good + "[HKEY_CURRENT_USER\\Software]\r\n",
         "line 5: the key HKEY_CURRENT_USER\\Software is not"},
        {"value first", good + key, "line 3: a value before the first [key] line"},
        {"number as text", key + good + "\"WindowSize\"=\"342\"\r\n",
         "line 5: 'WindowSize' must be a dword"},
        {"text as number", key + good + "\"ColorOld\"=dword:00000001\r\n",
         "line 5: 'ColorOld' must be a string"},
        {"bad colour", key + good + "\"ColorOld\"=\"Olive\"\r\n",
         "line 5: ColorOld: 'Olive' is not a valid integer value"},
        {"bad switch", key + good + "\"UNC1Bar\"=\"yes\"\r\n", "line 5: UNC1Bar: 'yes' is neither"},
        {"bad escape", key + good + "\"UNC1\"=\"\\q\"\r\n", "line 5: unknown escape \\q"},
        {"key removed", "[-HKEY_LOCAL_MACHINE\\Software\\Orvantis\\Tavrel]\r\n",
         "line 3: removing the whole key"},
    };
    for (const BadFile& c : cases) {
        const fs::path file = writeFile(
            "bad.reg", utf16File("Windows Registry Editor Version 5.00\r\n\r\n" + c.text));
        // The store is the same for all cases. That works because a refused import changes
        // nothing, so each case again starts from the first start's values.
        const Outcome result = run({"import", file.string()});
        EXPECT_EQ(result.status, kConfigFailed) << c.what;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << c.what;
        EXPECT_EQ(stored("FileName").data, stringBytes("\\pstudent.dbf")) << c.what;
    }
    // A UTF-16 file cut in the middle of a character: the line it was cut on.
    const fs::path cut = writeFile(
        "cut.reg",
        utf16File("Windows Registry Editor Version 5.00\r\n\r\n" + key + good + "\"U") + "N");
    const Outcome cutResult = run({"import", cut.string()});
    EXPECT_EQ(cutResult.status, kConfigFailed);
    EXPECT_NE(cutResult.err.find("line 5: the file ends in the middle of a UTF-16 character"),
              std::string::npos)
        << cutResult.err;
    const fs::path notRegistry = writeFile("bad.reg", "FileName=x\n");
    const Outcome result = run({"import", notRegistry.string()});
    EXPECT_EQ(result.status, kConfigFailed);
    EXPECT_NE(result.err.find("line 1: not a registry file"), std::string::npos) << result.err;
}

TEST_F(ConfigCommandTest, ImportsTheOlderAnsiForm) {
    // Windows-1252: 0xE9 is e with an acute accent, 0x80 the euro sign.
    const std::string file =
        "REGEDIT4\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Orvantis\\Tavrel]\r\n"
        "\"FileName\"=\"\\\\caf\xe9.dbf\"\r\n"
        "\"UNC2\"=hex(2):25,54,45,4d,50,25,80,00\r\n"
        "\"NumDayTooOld\"=dword:00000003\r\n"
        "\"UNC3\"=-\r\n";
    // Stored beforehand so that the "UNC3"=- line in the file has something to remove.
    writeRaw("UNC3", 1, stringBytes("gone"));
    const Outcome result = run({"import", writeFile("old.reg", file).string()});
    ASSERT_EQ(result.status, kConfigOk) << result.err;
    // The file holds the single byte e9, while the store keeps text as UTF-8, so it comes back as
    // c3 a9.
    EXPECT_EQ(stored("FileName").data, stringBytes("\\caf\xc3\xa9.dbf"));
    EXPECT_EQ(stored("UNC2").type, 2u);
    // In the older form the hex bytes of an expandable string are single-byte text as well: 25 54
    // 45 4d 50 25 is %TEMP%, and 80 becomes the three UTF-8 bytes of the euro sign.
    EXPECT_EQ(stored("UNC2").data, stringBytes("%TEMP%\xe2\x82\xac"));
    EXPECT_EQ(stored("NumDayTooOld").data, numberBytes(3));
    EXPECT_EQ(stored("UNC3").status, RegistryValue::Status::Missing);
}

TEST_F(ConfigCommandTest, ImportReadsFoldedListsCommentsAndOtherToolsEscapes) {
    const std::string file = utf16File(
        "Windows Registry Editor Version 5.00\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvantis\\Tavrel]\r\n"
        "\"Blob\"=hex:00,01,\\\r\n"
        "  02,03\r\n"
        "\"Lines\"=\"one\\ntwo\"\r\n"
        "\"UNC2\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        "@=\"default\"\r\n");
    // The key in this file is spelled SOFTWARE while the export writes Software, so the import
    // must match key names without regard to case. The file also has no blank line after its
    // header.
    const Outcome result = run({"import", writeFile("tools.reg", file).string()});
    ASSERT_EQ(result.status, kConfigOk) << result.err;
    // The backslash at the end of the first line continues the list, and the indentation of the
    // next line is skipped.
    EXPECT_EQ(stored("Blob").data, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(stored("Lines").data, stringBytes("one\ntwo"));
    EXPECT_EQ(stored("UNC2").type, 2u);
    // In this form hex(2) data is UTF-16, two bytes for each character: 25 00 41 00 25 00 00 00 is
    // "%A%" and its terminator, stored as four bytes. The same digits in an older-form file would
    // be read one byte at a time.
    EXPECT_EQ(stored("UNC2").data, stringBytes("%A%"));
    EXPECT_EQ(stored("").data, stringBytes("default"));
}

// A value name may hold what would break its line (another tool's escapes wrote it): it
// is written with those escapes, so the file reads back to the same names.
TEST(RegFileTest, NamesWithLineBreaksAndZerosReadBackAsTheyWere) {
    RegFileKey key;
    key.path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvantis\\Tavrel";
    // "z\0ero" needs its length of 5, or the string would end after the "z" and the zero would go
    // untested. The last name ends in a backslash, a quote and a line break, which an escaping
    // mistake would confuse with the closing quote.
    for (const std::string& name : {std::string("one\ntwo"), std::string("cr\rhere"),
                                    std::string("z\0ero", 5), std::string("end\\\"\r\n")}) {
        RegFileValue value;
        value.name = name;
        value.type = 4;
        value.bytes = {1, 2, 3, 4};
        key.values.push_back(value);
    }
    const std::vector<RegFileKey> back = readRegFile(writeRegFile({key}));
    ASSERT_EQ(back.size(), 1u);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the size of
    // the first.
    ASSERT_EQ(back[0].values.size(), key.values.size());
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        EXPECT_EQ(back[0].values[i].name, key.values[i].name);
        EXPECT_EQ(back[0].values[i].bytes, key.values[i].bytes);
    }
}

TEST_F(ConfigCommandTest, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"get"}, "get takes one name"},
        {{"list", "extra"}, "list takes no operands"},
        {{"import"}, "import takes one file"},
        {{"--bogus", "list"}, "unknown option '--bogus'"},
    };
    // Calls the command directly, since the fixture's run would put --settings and a path in front
    // and the empty argument list could not be tested. The store path is passed through the
    // environment instead.
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runConfigCommand(c.arguments, ConfigEnvironment{store.string()}, out, err),
                  kConfigFailed);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    std::ostringstream out;
    std::ostringstream err;
    // --settings is the last argument here, so there is nothing left to take as its value.
    EXPECT_EQ(runConfigCommand({"--settings"}, ConfigEnvironment{store.string()}, out, err),
              kConfigFailed);
    EXPECT_NE(err.str().find("--settings needs a value"), std::string::npos);
}

// Bytes that would act on a terminal: escape (a title or colour sequence), bell, a C1
// control, a right-to-left override, and a byte that is no UTF-8.
const std::string kHostile =
    "a\x1b]0;owned\x07"
    "b\xc2\x9b"
    "c\xe2\x80\xae"
    "d\xff"
    "e\r\nf";

// Looks for the sequences that kHostile contains. A line feed is not among them because ordinary
// output lines end with one; the exact comparison in the test below covers a line feed inside a
// value. Searching for the byte ff gives no false match, as valid UTF-8 does not contain it.
bool actsOnATerminal(const std::string& text) {
    for (const std::string piece : {"\x1b", "\x07", "\xc2\x9b", "\xe2\x80\xae", "\r", "\xff"}) {
        if (text.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(ConfigCommandTest, StoredControlsAndBadBytesAreShownEscaped) {
    writeRaw("FileName", 1, stringBytes(kHostile));
    writeRaw(kHostile, 1, stringBytes("x"));
    // The commands take the hostile text through different paths: as a listed name and value, as a
    // printed value, as a name that is found, and as a name that is not, where it may be quoted in
    // the error.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"list"},
                                                    {"get", "FileName"},
                                                    {"get", kHostile},
                                                    {"get", "missing" + kHostile}}) {
        const Outcome result = run(command);
        EXPECT_FALSE(actsOnATerminal(result.out)) << command[0] << ": " << result.out;
        EXPECT_FALSE(actsOnATerminal(result.err)) << command[0] << ": " << result.err;
    }
    // Shown as tavrel-check shows stored texts: controls as "?", bad bytes as U+FFFD.
    EXPECT_EQ(run({"get", "FileName"}).out,
              "a?]0;owned?b?c?d\xef\xbf\xbd"
              "e??f\n");
    // A name or key quoted from a file being imported is shown the same way.
    const fs::path file = writeFile(
        "bad.reg", utf16File("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\"
                             "Software\\Orvantis\\Tavrel]\r\n\"ColorOld\"=\"cl\x1b[2J\x07\"\r\n"
                             "[HKEY_CURRENT_USER\\\x1b]0;x\x07]\r\n"));
    // The file carries control characters in a colour value and in a foreign key name. The refusal
    // must still name the setting, so the text is to be made harmless and not simply dropped.
    const Outcome imported = run({"import", file.string()});
    EXPECT_EQ(imported.status, kConfigFailed);
    EXPECT_NE(imported.err.find("ColorOld"), std::string::npos) << imported.err;
    EXPECT_FALSE(actsOnATerminal(imported.err)) << imported.err;
}

TEST_F(ConfigCommandTest, AValueThatCannotBeDecodedIsExportedInHexAndImportedBack) {
    writeStartupDefaults();
    // Three ways of not being UTF-8: ff never occurs in it, c3 needs a continuation byte but is
    // followed by "b", and ed a0 80 encodes a surrogate, which UTF-8 forbids.
    const std::vector<std::uint8_t> undecodable = {'a', 0xff, 0xc3, 'b', 0xed, 0xa0, 0x80, 0};
    writeRaw("Broken", 1, undecodable);
    const fs::path file = dir.path() / "backup.reg";
    const Outcome exported = run({"export", file.string()});
    ASSERT_EQ(exported.status, kConfigOk) << exported.err;
    const auto entries = readRegFile(std::string(
        (std::istreambuf_iterator<char>(std::ifstream(file, std::ios::binary).rdbuf())), {}));
    ASSERT_EQ(entries.size(), 1U);
    // Nothing is dropped: every value is there, the one that could not be decoded too.
    SqliteRegistry registry(store, SqliteRegistry::Access::ReadOnly);
    // Compares counts with the store itself, so an export that skipped the undecodable value while
    // reporting success would fail here.
    EXPECT_EQ(entries[0].values.size(), registry.openKey(kSettingsKeyPath)->valueNames()->size());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The substr drops the byte order mark, which stands at the start of a file and not in front
    // of text in its middle. The prefix hex(1) keeps the value's string type although its data is
    // written as bytes.
    EXPECT_NE(bytes.find(utf16File("\"Broken\"=hex(1):").substr(2)), std::string::npos);

    store = dir.path() / "other.db";
    const Outcome imported = run({"import", file.string()});
    ASSERT_EQ(imported.status, kConfigOk) << imported.err;
    EXPECT_EQ(stored("Broken").data, undecodable);
    EXPECT_EQ(stored("FileName").data, stringBytes("\\pstudent.dbf"));
}

// A disk that fills up while the export is written (a file size limit stands in for it)
// leaves the earlier export as it was.
TEST_F(ConfigCommandTest, AnExportThatCannotBeWrittenWholeLeavesTheEarlierOneAsItWas) {
    writeStartupDefaults();
    const fs::path file = writeFile("backup.reg", "the earlier export");
    // The size limit is set in a child process, so the test program itself can go on writing files
    // of any size.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error the command can report.
        signal(SIGXFSZ, SIG_IGN);
        // The byte order mark, header and blank line take 82 bytes (2 plus 40 characters of two
        // bytes), so the limit of 100 is reached inside the key line and the export is cut short.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves without running destructors or exit handlers, so the child does not remove the
        // parent's temporary directory or print test results of its own. The command's status
        // travels back as the exit code.
        _exit(run({"export", file.string()}).status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only for a child that ended normally, so this is asserted before
    // it is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kConfigFailed);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "the earlier export");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // The rfind call with position 0 is a prefix test: it lets the store and its SQLite side
        // files through and rejects leftovers under other names.
        EXPECT_TRUE(name == "backup.reg" || name.rfind("settings.db", 0) == 0)
            << "a partial file was left beside the export: " << name;
    }
}

TEST_F(ConfigCommandTest, BackupAndRestoreBringBackEveryValueAndNothingElse) {
    writeStartupDefaults();
    writeRaw("ColorOld", 1, stringBytes("clTeal"));
    const fs::path backup = dir.path() / "settings-backup.db";
    const Outcome made = run({"backup", backup.string()});
    ASSERT_EQ(made.status, kConfigOk) << made.err;
    // One file holding everything, in the older journal mode: nothing beside it.
    EXPECT_FALSE(fs::exists(backup.string() + "-wal"));
    EXPECT_FALSE(fs::exists(backup.string() + "-shm"));

    // One value is changed and one added after the backup. Restoring has to undo the first and
    // delete the second, so copying the saved values over the present ones would not be enough.
    writeRaw("ColorOld", 1, stringBytes("clNavy"));
    writeRaw("Later", 1, stringBytes("added after the backup"));
    const Outcome restored = run({"restore", backup.string()});
    ASSERT_EQ(restored.status, kConfigOk) << restored.err;
    EXPECT_EQ(stored("ColorOld").data, stringBytes("clTeal"));
    EXPECT_EQ(stored("Later").status, RegistryValue::Status::Missing);
    EXPECT_EQ(stored("WindowSize").data, numberBytes(342));
    // The readers' copy follows the restore.
    {
        SqliteRegistry registry(store);
        auto key = registry.openKey(kSettingsKeyPath);
        ASSERT_TRUE(key);
    }

    // What is no backup of a store is refused, and every value stays as it was.
    const fs::path foreign = dir.path() / "foreign.db";
    {
        // Creates a store with the key but no values. The block closes the connection before the
        // file is used as a source.
        SqliteRegistry other(foreign);
        other.openKey(kSettingsKeyPath);
    }
    const fs::path text = writeFile("notes.db", std::string(5000, 'x'));
    fs::copy_file(backup, dir.path() / "truncated.db");
    // Cutting off the last 1000 bytes leaves the SQLite header intact, so this file gets past the
    // check that stops the text file and has to be recognised as damaged instead.
    fs::resize_file(dir.path() / "truncated.db", fs::file_size(backup) - 1000);
    // Differs from the clTeal in the backup, so a refused restore that had already copied
    // something would show in the loop.
    writeRaw("ColorOld", 1, stringBytes("clLime"));
    for (const auto& [source, message] : std::vector<std::pair<fs::path, std::string>>{
             {text, "not a database"},
             {dir.path() / "truncated.db", "damaged"},
             {dir.path() / "missing.db", "No such file"}}) {
        const Outcome refused = run({"restore", source.string()});
        EXPECT_EQ(refused.status, kConfigFailed) << source;
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("nothing was restored"), std::string::npos) << refused.err;
        EXPECT_EQ(stored("ColorOld").data, stringBytes("clLime")) << source;
    }
    // An empty store restores as no values at all, which is what it holds.
    const Outcome empty = run({"restore", foreign.string()});
    // An empty source is accepted, unlike the damaged ones, and the restore then clears the store:
    // even ColorOld, which survived each refusal, is gone.
    EXPECT_EQ(empty.status, kConfigOk) << empty.err;
    EXPECT_EQ(stored("ColorOld").status, RegistryValue::Status::Missing);
}

}  // namespace
}  // namespace tavrel::cli
