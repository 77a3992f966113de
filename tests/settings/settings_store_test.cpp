/*
 * Exercises SettingsStore and SettingsKey against an in-memory registry, down to the stored bytes,
 * the error texts and the order of writes. Tests place entries or refusals in the registry, open a
 * key through the store, then compare reads, writes and the write log. A large part follows
 * activationBookkeeping, which brings "Build" to at least 1 in one opening, then counts "Launched"
 * and, on a first start, fills in missing defaults in a second opening whose writes stand or fall
 * together. The last part checks how a registry's own reason for a refusal is added to the
 * messages.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "settings/setting_values.h"
#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

using testing::MemoryRegistry;
using testing::registryErrorOf;

using RegistryType::kBinary;
using RegistryType::kExpandString;
using RegistryType::kNumber;
using RegistryType::kString;

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A string value as this platform's registry keeps it, and the same without its zero.
std::vector<std::uint8_t> encoded(const std::string& text) {
    return encodeRegistryString(text);
}
// The length of the ending zero is measured by encoding an empty text, so the same code works
// whether a zero takes one byte or two.
std::vector<std::uint8_t> unterminated(const std::string& text) {
    auto data = encodeRegistryString(text);
    data.resize(data.size() - encodeRegistryString("").size());
    return data;
}

// The longest of a few texts whose stored form, zero included, fits four bytes ("abc" as
// UTF-8, "a" as UTF-16), and one that does not fit.
std::string fourByteText() {
    // Candidates run from longest to shortest and the first that fits is taken. Tests need such a
    // text to reach the type check of readInteger, since a longer one is already turned away for
    // its size.
    for (const char* text : {"abc", "ab", "a"}) {
        if (windowsStringDataSize(encodeRegistryString(text)) <= 4) {
            return text;
        }
    }
    return {};
}
// Too large for a number, so reading it as an integer gives "Failed to get data" and not "Invalid
// data type".
const std::string kLongText = "abcd";

// A key that refuses every read the way a registry refuses access to a value's data.
class RefusingKey final : public RegistryKey {
public:
    // Refused is kept apart from a missing value: readString gives an empty text for a missing
    // value but raises an error for a refused one.
    RegistryValue query(std::string_view) override {
        RegistryValue value;
        value.status = RegistryValue::Status::Refused;
        return value;
    }

protected:
    // The false result is what SettingsKey turns into its "Failed to set data" error.
    bool writeValue(std::string_view, std::uint32_t, const std::vector<std::uint8_t>&) override {
        return false;
    }
};

class SettingsKeyTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the registry has to come before the
    // store that is constructed from it.
    MemoryRegistry registry;
    SettingsStore store{registry};
};

TEST_F(SettingsKeyTest, OpensTheTavrelKey) {
    // One value lies under the settings path and one under a sibling path, so a key opened at the
    // wrong place would see the wrong one.
    registry.put("Marker", kString, {'x', 0}, "Software\\Orvantis\\Tavrel");
    registry.put("Elsewhere", kString, {'y', 0}, "Software\\Orvantis\\Other");
    SettingsKey key = store.open();
    EXPECT_TRUE(key.isOpen());
    EXPECT_TRUE(key.valueExists("Marker"));
    EXPECT_FALSE(key.valueExists("Elsewhere"));
    EXPECT_EQ(registry.openings(), 1);
    EXPECT_STREQ(kSettingsKeyPath, "Software\\Orvantis\\Tavrel");
}

TEST_F(SettingsKeyTest, ValueExistsForAnyTypeAndIgnoresCase) {
    registry.putString("FileName", "\\a.dbf");
    registry.putNumber("NumDayTooOld", 2);
    registry.put("Odd", kBinary, {});
    SettingsKey key = store.open();
    EXPECT_TRUE(key.valueExists("FileName"));
    EXPECT_TRUE(key.valueExists("FILENAME"));
    EXPECT_TRUE(key.valueExists("NumDayTooOld"));
    // Existence does not depend on the data: a binary value with no bytes still counts.
    EXPECT_TRUE(key.valueExists("Odd"));
    EXPECT_FALSE(key.valueExists("FileName2"));
    EXPECT_FALSE(key.valueExists(""));
}

// Each row fills either the text or the error. A missing value and a stored empty string leave
// both empty, as neither is an error for readString.
struct StringCase {
    const char* label;
    std::optional<MemoryRegistry::Entry> stored;  // nothing: the value is missing
    std::string text;                             // the text read ...
    std::string error;                            // ... or the error raised
};

void PrintTo(const StringCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadString : public ::testing::TestWithParam<StringCase> {};

TEST_P(ReadString, GivesTheTextOrTheError) {
    const StringCase& c = GetParam();
    MemoryRegistry registry;
    if (c.stored) {
        // The entry is put in raw, past SettingsKey, so that rows can hold data writeString would
        // not produce, such as a string without its zero or an unknown type.
        registry.put("ColorOld", c.stored->type, c.stored->data);
    }
    SettingsStore store(registry);
    SettingsKey key = store.open();
    std::string text;
    // When the read raises an error the assignment does not take place and the text stays empty.
    // value_or then maps "no error" to an empty string, so both columns can be compared in every
    // row.
    const auto error = registryErrorOf([&] { text = key.readString("ColorOld"); });
    EXPECT_EQ(error.value_or(""), c.error);
    EXPECT_EQ(text, c.text);
}

// Plain and expandable strings are both read, the second with its percent signs untouched. Any
// other type is refused, even when its bytes would make a readable text, as in the binary row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadString,
    ::testing::Values(
        StringCase{"string", MemoryRegistry::Entry{kString, encoded("clOlive")}, "clOlive", ""},
        StringCase{"missing", std::nullopt, "", ""},
        StringCase{"empty_string", MemoryRegistry::Entry{kString, {0}}, "", ""},
        StringCase{"no_terminating_zero", MemoryRegistry::Entry{kString, unterminated("clRed")},
                   "clRed", ""},
        StringCase{"expandable_read_unexpanded",
                   MemoryRegistry::Entry{kExpandString, encoded("%HOME%\\x")}, "%HOME%\\x", ""},
        StringCase{"utf8", MemoryRegistry::Entry{kString, encoded("\xC3\xA9t\xC3\xA9")},
                   "\xC3\xA9t\xC3\xA9", ""},
        StringCase{"number", MemoryRegistry::Entry{kNumber, {2, 0, 0, 0}}, "",
                   "Invalid data type for 'ColorOld'"},
        StringCase{"binary", MemoryRegistry::Entry{kBinary, bytes("clRed")}, "",
                   "Invalid data type for 'ColorOld'"},
        StringCase{"unknown_type", MemoryRegistry::Entry{7, bytes(std::string("a\0", 2))}, "",
                   "Invalid data type for 'ColorOld'"}),
    [](const auto& info) { return std::string(info.param.label); });

// Unlike a missing string, a missing number is an error, so the value column is 0 both for that
// row and for the other failures.
struct IntegerCase {
    const char* label;
    std::optional<MemoryRegistry::Entry> stored;
    std::int32_t value;
    std::string error;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadInteger, GivesTheValueOrTheError) {
    const IntegerCase& c = GetParam();
    MemoryRegistry registry;
    if (c.stored) {
        registry.put("NumDayTooOld", c.stored->type, c.stored->data);
    }
    SettingsStore store(registry);
    SettingsKey key = store.open();
    std::int32_t value = 0;
    const auto error = registryErrorOf([&] { value = key.readInteger("NumDayTooOld"); });
    EXPECT_EQ(error.value_or(""), c.error);
    EXPECT_EQ(value, c.value);
}

// Bytes are combined from the lowest up: 0x56, 0x01 is 0x0156, which is 256 + 86 = 342. Size is
// judged before type, so data over four bytes gives "Failed to get data" whatever its type, and
// smaller data of another type gives "Invalid data type". A number with fewer bytes is accepted,
// the absent ones counting as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadInteger,
    ::testing::Values(
        IntegerCase{"number", MemoryRegistry::Entry{kNumber, {2, 0, 0, 0}}, 2, ""},
        IntegerCase{"little_endian", MemoryRegistry::Entry{kNumber, {0x56, 0x01, 0, 0}}, 342, ""},
        IntegerCase{"negative", MemoryRegistry::Entry{kNumber, {0xFB, 0xFF, 0xFF, 0xFF}}, -5, ""},
        IntegerCase{"largest", MemoryRegistry::Entry{kNumber, {0xFF, 0xFF, 0xFF, 0x7F}}, 2147483647,
                    ""},
        IntegerCase{"short_number", MemoryRegistry::Entry{kNumber, {7}}, 7, ""},
        IntegerCase{"missing", std::nullopt, 0, "Failed to get data for 'NumDayTooOld'"},
        // A string counts as Windows holds it, in UTF-16 with its zero: "7" fills exactly
        // four bytes; "12" takes six and does not fit, and the size is looked at first.
        IntegerCase{"one_character_string", MemoryRegistry::Entry{kString, encoded("7")}, 0,
                    "Invalid data type for 'NumDayTooOld'"},
        IntegerCase{"two_character_string", MemoryRegistry::Entry{kString, encoded("12")}, 0,
                    "Failed to get data for 'NumDayTooOld'"},
        IntegerCase{"five_character_string", MemoryRegistry::Entry{kString, encoded("12345")}, 0,
                    "Failed to get data for 'NumDayTooOld'"},
        // One code unit, however many bytes of UTF-8; a character beyond the basic plane
        // takes two.
        IntegerCase{"accented_character", MemoryRegistry::Entry{kString, encoded("\xC3\xA9")}, 0,
                    "Invalid data type for 'NumDayTooOld'"},
        IntegerCase{"astral_character", MemoryRegistry::Entry{kString, encoded("\xF0\x9F\x98\x80")},
                    0, "Failed to get data for 'NumDayTooOld'"},
        IntegerCase{"eight_byte_number", MemoryRegistry::Entry{kNumber, {1, 0, 0, 0, 0, 0, 0, 0}},
                    0, "Failed to get data for 'NumDayTooOld'"},
        IntegerCase{"four_byte_binary", MemoryRegistry::Entry{kBinary, {2, 0, 0, 0}}, 0,
                    "Invalid data type for 'NumDayTooOld'"},
        IntegerCase{"empty_string", MemoryRegistry::Entry{kString, {0}}, 0,
                    "Invalid data type for 'NumDayTooOld'"},
        IntegerCase{"expandable", MemoryRegistry::Entry{kExpandString, {'2', 0}}, 0,
                    "Invalid data type for 'NumDayTooOld'"}),
    [](const auto& info) { return std::string(info.param.label); });

// Lookup ignores case, yet the message repeats the name as it was passed in and not as it is
// stored.
TEST_F(SettingsKeyTest, MessagesNameTheValueAsTheCallerSpelledIt) {
    registry.putNumber("WindowSize", 342);
    SettingsKey key = store.open();
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("numdaytooold"); }),
              "Failed to get data for 'numdaytooold'");
    EXPECT_EQ(registryErrorOf([&] { key.readString("WINDOWSIZE"); }),
              "Invalid data type for 'WINDOWSIZE'");
    EXPECT_EQ(key.readInteger("windowsize"), 342);
}

TEST_F(SettingsKeyTest, WritesStringsAsUtf8WithTerminatingZero) {
    SettingsKey key = store.open();
    key.writeString("ColorOld", "abc");
    key.writeString("Empty", "");
    const auto stored = registry.get("ColorOld");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, kString);
    EXPECT_EQ(stored->data, encoded("abc"));
#ifndef _WIN32
    // Where strings are stored as UTF-8 the bytes are spelled out too, because the comparison
    // above uses the encoder on its expected side and would not notice a mistake in it.
    EXPECT_EQ(stored->data, (std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(registry.get("Empty")->data, (std::vector<std::uint8_t>{0}));
#endif
    EXPECT_EQ(registry.get("Empty")->data, encoded(""));
    EXPECT_EQ(key.readString("ColorOld"), "abc");
    EXPECT_TRUE(key.valueExists("Empty"));
    EXPECT_EQ(key.readString("Empty"), "");
}

TEST_F(SettingsKeyTest, WritesIntegersAsFourByteNumbers) {
    SettingsKey key = store.open();
    key.writeInteger("WindowSize", 342);
    key.writeInteger("Build", -5);
    EXPECT_EQ(registry.get("WindowSize")->type, kNumber);
    // 342 is 0x156, so the low byte 0x56 comes first. -5 is stored as its two's complement pattern
    // 0xFFFFFFFB.
    EXPECT_EQ(registry.get("WindowSize")->data, (std::vector<std::uint8_t>{0x56, 0x01, 0, 0}));
    EXPECT_EQ(registry.get("Build")->data, (std::vector<std::uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(key.readInteger("WindowSize"), 342);
    EXPECT_EQ(key.readInteger("Build"), -5);
}

TEST_F(SettingsKeyTest, WritingReplacesTheValueAndItsType) {
    registry.putNumber("NumDayTooOld", 9);
    SettingsKey key = store.open();
    // The text has to be small enough to pass the size check; only then does the error below prove
    // that the type was replaced along with the data.
    key.writeString("numdaytooold", fourByteText());
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("NumDayTooOld"); }),
              "Invalid data type for 'NumDayTooOld'");
    key.writeInteger("NumDayTooOld", 4);
    EXPECT_EQ(key.readInteger("NumDayTooOld"), 4);
}

TEST_F(SettingsKeyTest, RefusedWritesFailNamingTheValue) {
    registry.putString("FileName", "\\kept.dbf");
    registry.refuseWrites(true);
    SettingsKey key = store.open();
    EXPECT_EQ(registryErrorOf([&] { key.writeString("FileName", "\\other.dbf"); }),
              "Failed to set data for 'FileName'");
    EXPECT_EQ(registryErrorOf([&] { key.writeInteger("NumDayTooOld", 3); }),
              "Failed to set data for 'NumDayTooOld'");
    // A refused write must leave the earlier value in place and must not create the missing one.
    EXPECT_EQ(key.readString("FileName"), "\\kept.dbf");
    EXPECT_FALSE(key.valueExists("NumDayTooOld"));
}

TEST_F(SettingsKeyTest, RefusedReadsFailToGetData) {
    // The key is built directly on the refusing object, which it takes over, because the in-memory
    // registry has no part in this case.
    SettingsKey key(std::make_unique<RefusingKey>());
    // valueExists has no way to report a refusal and answers false; the reads that follow do raise
    // the error.
    EXPECT_FALSE(key.valueExists("FileName"));
    EXPECT_EQ(registryErrorOf([&] { key.readString("FileName"); }),
              "Failed to get data for 'FileName'");
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("WindowSize"); }),
              "Failed to get data for 'WindowSize'");
    EXPECT_EQ(registryErrorOf([&] { key.writeString("FileName", "x"); }),
              "Failed to set data for 'FileName'");
}

TEST_F(SettingsKeyTest, AKeyThatCannotBeOpenedBehavesEmptyAndReadOnly) {
    registry.putString("FileName", "\\pstudent.dbf");
    registry.putNumber("WindowSize", 342);
    // The entries were put straight into the registry before this, so they exist but cannot be
    // reached through an opening. The last checks confirm that they survive unchanged.
    registry.refuseOpen(true);
    SettingsKey key = store.open();
    EXPECT_FALSE(key.isOpen());
    EXPECT_FALSE(key.valueExists("FileName"));
    EXPECT_EQ(key.readString("FileName"), "");
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("WindowSize"); }),
              "Failed to get data for 'WindowSize'");
    EXPECT_EQ(registryErrorOf([&] { key.writeString("FileName", "x"); }),
              "Failed to set data for 'FileName'");
    EXPECT_EQ(registryErrorOf([&] { key.writeInteger("WindowSize", 1); }),
              "Failed to set data for 'WindowSize'");
    // "Launched" is the first default to be written, so it is the one the message names.
    EXPECT_EQ(registryErrorOf([&] { key.writeStartupDefaults(); }),
              "Failed to set data for 'Launched'");
    EXPECT_TRUE(registry.writeLog().empty());
    EXPECT_EQ(registry.get("FileName")->data, encoded("\\pstudent.dbf"));
}

TEST_F(SettingsKeyTest, MovingAnOpeningKeepsIt) {
    SettingsKey first = store.open();
    // The opening passes to the second key; the first must not be used afterwards.
    SettingsKey second = std::move(first);
    second.writeString("FileName", "\\a");
    EXPECT_TRUE(second.isOpen());
    EXPECT_EQ(second.readString("FileName"), "\\a");
}

// --- activation bookkeeping ----------------------------------------------------------

std::vector<std::string> startupDefaultNames() {
    // The order counts, because the names are compared with the write log element by element. The
    // list holds 34 names: these 4, 10 paths, 10 single settings and 10 row switches. A new
    // start-up default has to be inserted at the place where it is written.
    std::vector<std::string> names = {"Launched", "FileName", "FileName2", "FileName3"};
    for (int i = 1; i <= 10; ++i) {
        names.push_back("UNC" + std::to_string(i));
    }
    for (const char* name : {"ColorOld", "ColorDefault", "ColorHeading", "ColorWarning",
                             "ColorHeading3D", "NumDayTooOld", "WindowSize", "FileNameCheckBox1",
                             "FileNameCheckBox2", "FileNameCheckBox3"}) {
        names.emplace_back(name);
    }
    for (int i = 1; i <= 10; ++i) {
        names.push_back("UNC" + std::to_string(i) + "Bar");
    }
    return names;
}

TEST_F(SettingsKeyTest, FirstRunWritesBuildLaunchedAndTheStartupDefaults) {
    store.activationBookkeeping();
    // "Launched" is written once: the count comes first, and the defaults keep it.
    std::vector<std::string> expected = {"Build"};
    const auto defaults = startupDefaultNames();
    expected.insert(expected.end(), defaults.begin(), defaults.end());
    EXPECT_THAT(registry.writeLog(), ::testing::ElementsAreArray(expected));
    // One opening is for "Build", the other for the launch count together with the defaults.
    EXPECT_EQ(registry.openings(), 2);

    SettingsKey key = store.open();
    EXPECT_EQ(key.readInteger("Build"), 1);
    EXPECT_EQ(key.readInteger("Launched"), 1);
    EXPECT_EQ(key.readInteger("WindowSize"), 342);
    EXPECT_EQ(key.readString("ColorHeading"), "clSilver");
}

TEST_F(SettingsKeyTest, LaterRunsCountLaunchesAndWriteNoDefaults) {
    registry.putNumber("Build", 1);
    registry.putNumber("Launched", 41);
    store.activationBookkeeping();
    // "Build" already holds 1 and is left alone, so the count is the single write.
    EXPECT_THAT(registry.writeLog(), ::testing::ElementsAre("Launched"));
    EXPECT_EQ(store.open().readInteger("Launched"), 42);
    // A later run does not restore defaults: the missing FileName stays missing.
    EXPECT_FALSE(registry.get("FileName"));
    store.activationBookkeeping();
    EXPECT_EQ(store.open().readInteger("Launched"), 43);
}

struct BuildCase {
    const char* label;
    std::optional<std::int32_t> stored;
    // The value expected after the run. The next field tells a marker that was kept from one that
    // was written again with the same number.
    std::int32_t after;
    bool written;
};

void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.label;
}

class BuildRule : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildRule, KeepsTheBuildMarkerAtOneOrMore) {
    const BuildCase& c = GetParam();
    MemoryRegistry registry;
    registry.putNumber("Launched", 3);
    if (c.stored) {
        registry.putNumber("Build", *c.stored);
    }
    SettingsStore store(registry);
    store.activationBookkeeping();
    EXPECT_EQ(store.open().readInteger("Build"), c.after);
    const auto& log = registry.writeLog();
    // Only the entries for "Build" are counted, since the same run also writes "Launched". A
    // marker of 7 has to give 0 here: it is kept and not brought down to 1.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Build"), c.written ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildRule,
                         ::testing::Values(BuildCase{"missing", std::nullopt, 1, true},
                                           BuildCase{"minus_five", -5, 1, true},
                                           BuildCase{"zero", 0, 1, true},
                                           BuildCase{"one", 1, 1, false},
                                           BuildCase{"seven", 7, 7, false},
                                           BuildCase{"lowest", -2147483647 - 1, 1, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsKeyTest, AFirstStartWithARefusedDefaultStoresNoneOfItsValues) {
    // UNC5 lies in the middle of the defaults, so there are writes before it to undo and others
    // after it that are not reached.
    registry.refuseWritesOf("UNC5");
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'UNC5'");
    // "Build" is its own opening and stays; the count and the defaults before the refusal
    // were written and went with the change.
    EXPECT_EQ(registry.number("Build"), 1);
    for (const char* name : {"Launched", "FileName", "UNC4", "UNC6"}) {
        EXPECT_FALSE(registry.get(name)) << name;
    }
    // The log keeps writes that were undone later. It shows that UNC4 was written although the
    // registry no longer holds it.
    EXPECT_THAT(registry.writeLog(), ::testing::Contains("UNC4"));
    registry.allowWritesOf("UNC5");
    // The count was undone with the rest, so this run is a first start again: "Launched" ends at 1
    // and the defaults are filled in up to the last row switch.
    store.activationBookkeeping();
    EXPECT_EQ(registry.number("Launched"), 1);
    EXPECT_EQ(registry.string("UNC10Bar"), "True");
}

TEST_F(SettingsKeyTest, BookkeepingFailsAtItsFirstWriteWhenTheKeyCannotBeOpened) {
    registry.refuseOpen(true);
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Build'");
}

TEST_F(SettingsKeyTest, BookkeepingStopsAtALaunchCountThatIsNoNumber) {
    // The long text fails on its size and the short one further down on its type, so the two
    // messages cover both checks of the count.
    registry.putString("Launched", kLongText);
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to get data for 'Launched'");
    // "Build" was written in its own opening before and stays written.
    EXPECT_EQ(store.open().readInteger("Build"), 1);
    registry.putString("Launched", fourByteText());
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Invalid data type for 'Launched'");
}

TEST_F(SettingsKeyTest, BookkeepingStopsAtABuildMarkerThatIsNoNumber) {
    registry.putString("Build", fourByteText());
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Invalid data type for 'Build'");
    // The marker is checked before the count, so a bad marker must stop the run before "Launched"
    // is created.
    EXPECT_FALSE(registry.get("Launched"));
}

TEST_F(SettingsKeyTest, LaunchCountWrapsInsteadOfOverflowing) {
    registry.putNumber("Build", 1);
    // Adding 1 to the largest 32-bit value would be undefined for signed integers. The count is
    // expected to go on at the lowest value, -2147483648.
    registry.putNumber("Launched", 2147483647);
    store.activationBookkeeping();
    EXPECT_EQ(store.open().readInteger("Launched"), -2147483647 - 1);
}

struct StoredWindowSize {
    std::int32_t stored;
    std::int32_t read;
};

void PrintTo(const StoredWindowSize& c, std::ostream* os) {
    *os << "stored " << c.stored << ", read " << c.read;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class WindowSizeBounds : public SettingsKeyTest,
                         public ::testing::WithParamInterface<StoredWindowSize> {};

TEST_P(WindowSizeBounds, AreAppliedBeforeAnyArithmetic) {
    registry.putNumber("WindowSize", GetParam().stored);
    SettingsKey key = store.open();
    const std::int32_t height = key.readWindowSize();
    EXPECT_EQ(height, GetParam().read);
    // What the window and the dialog do with it stays far from overflowing.
    EXPECT_LE(height + 94 + 10 * 34, 2 * kMaxWindowSize);
}

// Values below 0 become 0 and values above the bound become the bound. 2147483647 - 25 is itself a
// valid number, but adding the 94 used above would overflow if the bound were applied after the
// sum.
INSTANTIATE_TEST_SUITE_P(Cases, WindowSizeBounds,
                         ::testing::Values(StoredWindowSize{342, 342}, StoredWindowSize{0, 0},
                                           StoredWindowSize{-5, 0}, StoredWindowSize{INT32_MIN, 0},
                                           StoredWindowSize{kMaxWindowSize, kMaxWindowSize},
                                           StoredWindowSize{kMaxWindowSize + 1, kMaxWindowSize},
                                           StoredWindowSize{2147483647 - 25, kMaxWindowSize},
                                           StoredWindowSize{INT32_MAX, kMaxWindowSize}));

// The bounds do not stand in for a value: a missing height is neither 0 nor the start-up default
// of 342, but an error.
TEST_F(SettingsKeyTest, AMissingWindowSizeFailsAsAnyIntegerDoes) {
    SettingsKey key = store.open();
    EXPECT_EQ(registryErrorOf([&] { key.readWindowSize(); }),
              "Failed to get data for 'WindowSize'");
}

// --- what the first start writes, and what it keeps ------------------------------------

TEST_F(SettingsKeyTest, AFirstStartKeepsWhatWasSetOrImportedBeforeIt) {
    // These values are present while "Launched" is not, so the run still counts as a first start.
    // They differ from the defaults, for instance 308 against 342, so that an overwrite would
    // show.
    registry.putString("FileName", "\\orders.dbf");
    registry.putString("UNC1", "/srv/site-a");
    registry.putString("UNC3Bar", "False");
    registry.putNumber("WindowSize", 308);
    store.activationBookkeeping();
    EXPECT_EQ(registry.string("FileName"), "\\orders.dbf");
    EXPECT_EQ(registry.string("UNC1"), "/srv/site-a");
    EXPECT_EQ(registry.string("UNC3Bar"), "False");
    EXPECT_EQ(registry.number("WindowSize"), 308);
    // What was missing got its start-up default.
    EXPECT_EQ(registry.string("FileName2"), "\\student.dbf");
    EXPECT_EQ(registry.string("UNC2Bar"), "True");
    EXPECT_EQ(registry.number("Launched"), 1);
    const auto log = registry.writeLog();
    for (const char* kept : {"FileName", "UNC1", "UNC3Bar", "WindowSize"}) {
        // Kept values must not appear in the log at all, which also rules out writing the old
        // value back.
        EXPECT_EQ(std::count(log.begin(), log.end(), kept), 0) << kept;
    }
}

TEST_F(SettingsKeyTest, FirstStartValuesWrittenFromOutsideTheWindowCountNoStart) {
    registry.putString("UNC1", "/srv/site-a");
    {
        // The inner scope closes the key before the registry is looked at.
        SettingsKey key = store.open();
        key.writeFirstStartValuesWhenMissing();
    }
    // The count is written as 0: the value now exists, but no start has been recorded.
    EXPECT_EQ(registry.number("Launched"), 0);
    EXPECT_EQ(registry.string("UNC1"), "/srv/site-a");
    EXPECT_EQ(registry.string("UNC2"), Setting::locationPath(2).startupDefault);
    // Once there, they are not written again; the window's first start counts itself.
    registry.clearWriteLog();
    {
        SettingsKey key = store.open();
        key.writeFirstStartValuesWhenMissing();
    }
    // The second call finds each value present, including the count of 0, and has nothing to
    // write.
    EXPECT_TRUE(registry.writeLog().empty());
    store.activationBookkeeping();
    EXPECT_EQ(registry.number("Launched"), 1);
    // Bookkeeping raises the count from 0 to 1 and adds the marker. The defaults are already there
    // and are not written again.
    EXPECT_THAT(registry.writeLog(), ::testing::ElementsAre("Build", "Launched"));
}

// --- refusals carry the store's reason ---------------------------------------------------

// A store in memory that says why, as the SQLite store does: an opening it refuses, or one
// it could only make for reading.
class ReasonRegistry final : public Registry {
public:
    std::unique_ptr<RegistryKey> openKey(std::string_view path) override {
        return inner.openKey(path);
    }
    // The tests set the reason by hand, so it stays the same whichever call fails. It is returned
    // by reference and lives as long as this object.
    const std::string& lastFailure() const override { return reason; }

    // Left open to the tests, which fill it, make it refuse and read its log directly.
    MemoryRegistry inner;
    std::string reason;
};

constexpr const char* kWho = "Only the members of group staff may change the settings.";

TEST(SettingsRefusal, AStoreThatMayOnlyBeReadSkipsTheBookkeepingAndExplainsEveryChange) {
    ReasonRegistry registry;
    registry.inner.putNumber("Build", 1);
    registry.inner.putNumber("Launched", 6);
    registry.inner.putString("UNC1", "/srv/a");
    registry.inner.refuseWrites(true);
    registry.reason = "/var/lib/x/settings.db: the file may only be read";
    SettingsStore store(registry, kWho);

    // With writes refused and a reason given, bookkeeping is skipped without an error, so a user
    // who may only read can still start. The count stays at 6.
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }), std::nullopt);
    EXPECT_EQ(registry.inner.number("Launched"), 6);
    EXPECT_TRUE(registry.inner.writeLog().empty());

    SettingsKey key = store.open();
    EXPECT_TRUE(key.isReadOnly());
    EXPECT_EQ(key.readString("UNC1"), "/srv/a");
    // The explanation follows a blank line: the reason, a full stop, then the advice on a line of
    // its own.
    const std::string explanation =
        "\n\n/var/lib/x/settings.db: the file may only be read.\n" + std::string(kWho);
    EXPECT_EQ(registryErrorOf([&] { key.writeString("UNC1", "/srv/b"); }),
              "Failed to set data for 'UNC1'" + explanation);
    EXPECT_EQ(registryErrorOf([&] { key.writeInteger("NumDayTooOld", 3); }),
              "Failed to set data for 'NumDayTooOld'" + explanation);
    // "Launched" is already stored and is kept, so the first default that needs a write is
    // "FileName". In the test with no opening at all, the same call fails at "Launched".
    EXPECT_EQ(registryErrorOf([&] { key.writeStartupDefaults(); }),
              "Failed to set data for 'FileName'" + explanation);
    // Storing again what is stored is no change, and is not refused.
    EXPECT_EQ(registryErrorOf([&] { key.writeString("UNC1", "/srv/a"); }), std::nullopt);
    // The number matches the stored 6, so the comparison comes before the attempt to write.
    EXPECT_EQ(registryErrorOf([&] { key.writeInteger("Launched", 6); }), std::nullopt);
    EXPECT_TRUE(registry.inner.writeLog().empty());
}

TEST(SettingsRefusal, AStoreThatCannotBeOpenedGivesItsReasonButNoAdvice) {
    ReasonRegistry registry;
    registry.inner.refuseOpen(true);
    registry.reason =
        "/var/lib/x/settings.db: the store is a symbolic link, and the store is "
        "never opened through a link";
    SettingsStore store(registry, kWho);
    // The advice passed to the store is missing here: it goes with a store that is open for
    // reading, not with one that could not be opened.
    const std::string explanation = "\n\n" + registry.reason + ".";
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Build'" + explanation);
    SettingsKey key = store.open();
    // Read-only describes an opening that was made. Without one, bookkeeping is not skipped and
    // fails at its first write.
    EXPECT_FALSE(key.isReadOnly());
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("NumDayTooOld"); }),
              "Failed to get data for 'NumDayTooOld'" + explanation);
    EXPECT_EQ(key.readString("UNC1"), "");
}

TEST(SettingsRefusal, AReasonThatEndsASentenceGetsNoSecondFullStop) {
    // Without a reason there is no explanation, and the advice is not shown alone.
    EXPECT_EQ(refusalExplanation("", kWho), "");
    EXPECT_EQ(refusalExplanation("busy.", ""), "busy.");
    // A closing bracket does not end a sentence, so the full stop is added after it.
    EXPECT_EQ(refusalExplanation("f: unable to open database file (Permission denied)", ""),
              "f: unable to open database file (Permission denied).");
    EXPECT_EQ(refusalExplanation("f: read only", "Ask."), "f: read only.\nAsk.");
}

TEST(SettingsRefusal, AStoreThatGivesNoReasonKeepsTheMessagesAsTheyWere) {
    MemoryRegistry registry;
    registry.putNumber("Launched", 2);
    registry.refuseWrites(true);
    SettingsStore store(registry, kWho);
    // MemoryRegistry supplies no reason, so refused writes are not taken as a read-only store:
    // bookkeeping raises its error at "Build", and neither an explanation nor the advice is added.
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Build'");
}

}  // namespace
}  // namespace tavrel
