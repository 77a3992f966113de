/*
 * Runs readStoredSettings and the Setting declarations against a registry held in memory, and
 * checks which values a reader is handed, in what order, and where the reading stops. The reading
 * tests follow one path: a MemoryRegistry gets its values, a SettingsStore opens a SettingsKey
 * over it, a StoredSettingsReader collects callbacks, and readStoredSettings calls them.
 * Transcript turns those calls into lines of text that are compared with expectedLines, so a value
 * added to fill, Transcript or expectedLines has to be added to the other two as well. The
 * SettingValuesTest cases leave the reader out and check names, ranges and defaults of the
 * declarations directly.
 */
#include "settings/stored_settings.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "settings/setting_values.h"
#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::MemoryRegistry;

// Which values a transcript takes besides those every reader takes (the file names, the
// paths, the age threshold and the row switches), as the program's readers take them.
struct StoredSettingsParts {
    bool appearance = false;       // the four colour names and the heading style
    bool launchCount = false;      // "Launched"
    bool windowSize = false;       // "WindowSize", brought into range
    bool locationTimeout = false;  // the location timeout, defaulted when unusable
    bool columnSwitches = false;   // "FileNameCheckBox1" .. "FileNameCheckBox3"
};

// Writes down every value it is handed, as "what=value", in the order it is handed.
class Transcript final {
public:
    // Only registers callbacks; m_lines stays empty until readStoredSettings is run with this
    // object. The order of the lines is then that of the reading, not that of these take calls:
    // two different settings taken in reverse still arrive in the reading's own order.
    explicit Transcript(StoredSettingsParts parts) {
        m_reader.take(Setting::kFileNames,
                      [this](int f, const std::string& name) { note("file", f, name); });
        m_reader.take(Setting::kLocationPaths,
                      [this](int slot, const std::string& path) { note("path", slot, path); });
        if (parts.appearance) {
            int which = 0;
            // The number counts the colours from 0 in this list's order, so ColorOld becomes
            // color0 and ColorWarning color3. The list holds pointers so that the declarations
            // themselves are taken, not copies of them.
            for (const TextSetting* color : {&Setting::kColorOld, &Setting::kColorDefault,
                                             &Setting::kColorHeading, &Setting::kColorWarning}) {
                // The counter is captured by value, because the callback runs long after this
                // loop: a reference to it would point at a variable that no longer exists.
                m_reader.take(
                    *color, [this, which](const std::string& name) { note("color", which, name); });
                ++which;
            }
            m_reader.take(Setting::kHeading3D, [this](const std::string& text) {
                m_lines.push_back("heading3D=" + text);
            });
        }
        if (parts.launchCount) {
            m_reader.take(Setting::kLaunched, [this](std::int32_t count) {
                m_lines.push_back("launched=" + std::to_string(count));
            });
        }
        m_reader.take(Setting::kDaysTooOld, [this](std::int32_t days) {
            m_lines.push_back("days=" + std::to_string(days));
        });
        if (parts.windowSize) {
            m_reader.take(Setting::kWindowSize, [this](std::int32_t height) {
                m_lines.push_back("height=" + std::to_string(height));
            });
        }
        if (parts.locationTimeout) {
            m_reader.take(Setting::kLocationTimeout, [this](std::int32_t seconds) {
                m_lines.push_back("timeout=" + std::to_string(seconds));
            });
        }
        // The row switches arrive as a bool already judged from the stored text, unlike the column
        // switches below, which arrive as the text itself.
        m_reader.takeRowSwitches(
            [this](int n, bool shown) { note("row", n, shown ? "shown" : "hidden"); });
        if (parts.columnSwitches) {
            m_reader.take(Setting::kColumnSwitches,
                          [this](int f, const std::string& text) { note("column", f, text); });
        }
    }
    // The callbacks in m_reader hold this object's address. A copy would carry callbacks that
    // still write into the first object's lines, so copying is ruled out.
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Lets a transcript be handed to readStoredSettings directly, in place of the reader it wraps.
    operator const StoredSettingsReader&() const { return m_reader; }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    // The sum starts as text plus std::string, so it joins strings: "file", 1 and "/f1" give
    // "file1=/f1".
    void note(const char* what, int number, const std::string& value) {
        m_lines.push_back(what + std::to_string(number) + "=" + value);
    }
    StoredSettingsReader m_reader;
    std::vector<std::string> m_lines;
};

// A store holding every value the readers take, each with a text of its own.
void fill(MemoryRegistry& registry) {
    for (int f = 1; f <= 3; ++f) {
        registry.putString(std::string(Setting::fileName(f).name), "/f" + std::to_string(f));
        // Only column 2 differs from the others, so a value handed over under the wrong number
        // shows up in the transcript.
        registry.putString(std::string(Setting::columnSwitch(f).name), f == 2 ? "false" : "true");
    }
    for (int slot = 1; slot <= 10; ++slot) {
        registry.putString(std::string(Setting::locationPath(slot).name),
                           "/p" + std::to_string(slot));
        // Slot 4 holds the lower-case text, which does not count as shown; expectedLines has row 4
        // hidden for this reason.
        registry.putString(std::string(Setting::rowSwitch(slot).name), slot == 4 ? "true" : "True");
    }
    registry.putString("ColorOld", "clOlive");
    registry.putString("ColorDefault", "clBlue");
    registry.putString("ColorHeading", "clRed");
    registry.putString("ColorWarning", "clLime");
    registry.putString("ColorHeading3D", "False");
    // The values from here on are stored as numbers, not as texts; a reader that takes one of them
    // fails if it is missing.
    registry.putNumber("Launched", 7);
    registry.putNumber("NumDayTooOld", 3);
    registry.putNumber("WindowSize", 308);
    registry.putNumber(std::string(Setting::kLocationTimeout.name), 45);
}

// States the order of the reading: files, paths, colours and heading style, launch count,
// threshold, height, timeout, rows, columns. With no parts set that makes 3 + 10 + 1 + 10 = 24
// lines; with all of them set, 11 more, 35 in all. The texts repeat those that fill stores.
std::vector<std::string> expectedLines(const StoredSettingsParts& parts) {
    std::vector<std::string> lines;
    for (int f = 1; f <= 3; ++f) {
        lines.push_back("file" + std::to_string(f) + "=/f" + std::to_string(f));
    }
    for (int slot = 1; slot <= 10; ++slot) {
        lines.push_back("path" + std::to_string(slot) + "=/p" + std::to_string(slot));
    }
    if (parts.appearance) {
        lines.insert(lines.end(), {"color0=clOlive", "color1=clBlue", "color2=clRed",
                                   "color3=clLime", "heading3D=False"});
    }
    if (parts.launchCount) {
        lines.push_back("launched=7");
    }
    lines.push_back("days=3");
    if (parts.windowSize) {
        lines.push_back("height=308");
    }
    if (parts.locationTimeout) {
        lines.push_back("timeout=45");
    }
    for (int n = 1; n <= 10; ++n) {
        lines.push_back("row" + std::to_string(n) + (n == 4 ? "=hidden" : "=shown"));
    }
    if (parts.columnSwitches) {
        lines.insert(lines.end(), {"column1=true", "column2=false", "column3=true"});
    }
    return lines;
}

TEST(StoredSettingsTest, EachReaderGetsWhatItAsksForInTheOneOrder) {
    // Each case names a reader and the parts it takes; the first, with no parts, leaves just the
    // values that Transcript takes unconditionally.
    const struct {
        const char* reader;
        StoredSettingsParts parts;
    } cases[] = {
        {"the checks alone", {}},
        {"the main window",
         {.appearance = true, .windowSize = true, .locationTimeout = true, .columnSwitches = true}},
        {"the preferences dialog", {.appearance = true, .launchCount = true, .windowSize = true}},
        {"tavrel-check", {.locationTimeout = true, .columnSwitches = true}},
        {"everything",
         {.appearance = true,
          .launchCount = true,
          .windowSize = true,
          .locationTimeout = true,
          .columnSwitches = true}},
    };
    for (const auto& c : cases) {
        // A registry of its own for each case keeps the write log to that one reading.
        MemoryRegistry registry;
        fill(registry);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        Transcript transcript(c.parts);
        readStoredSettings(key, transcript);
        EXPECT_THAT(transcript.lines(), ElementsAreArray(expectedLines(c.parts))) << c.reader;
        // The log has to be empty even though fill has just put values in, so it speaks only of
        // writes made after that, by opening the key or by reading.
        EXPECT_THAT(registry.writeLog(), ElementsAre()) << c.reader << ": the reader wrote";
    }
}

// Values are handed over as they are read, not collected first: when one read throws, the
// callbacks of the earlier values have already run. The last line therefore names the value just
// before the broken one, so without WindowSize the transcript ends at "days=3".
TEST(StoredSettingsTest, AFailingReadEndsTheReadingWithWhatCameBeforeHandedOver) {
    const struct {
        const char* broken;
        const char* message;
        const char* lastHanded;
    } cases[] = {
        {"NumDayTooOld", "Failed to get data for 'NumDayTooOld'", "launched=7"},
        {"WindowSize", "Failed to get data for 'WindowSize'", "days=3"},
        {"Launched", "Failed to get data for 'Launched'", "heading3D=False"},
    };
    for (const auto& c : cases) {
        MemoryRegistry registry;
        fill(registry);
        // Taking the value out of an otherwise full store makes its read the only one that can
        // fail.
        registry.remove(c.broken);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        // The launch count and the height have to be taken here, since a value that nobody takes
        // is not read and its absence would go unnoticed.
        Transcript transcript({.appearance = true, .launchCount = true, .windowSize = true});
        try {
            readStoredSettings(key, transcript);
            ADD_FAILURE() << c.broken << ": no failure";
        } catch (const RegistryError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // Ends the test if nothing was handed over, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(transcript.lines().empty()) << c.broken;
        EXPECT_EQ(transcript.lines().back(), c.lastHanded) << c.broken;
    }
}

// A missing text reads as an empty one, but a missing number throws. With no parts taken, the
// threshold is the first number reached, right after the 3 file names and 10 paths, hence the 13
// lines.
TEST(StoredSettingsTest, AnEmptyStoreReadsEmptyTextsUntilTheThreshold) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    SettingsKey key = store.open();
    Transcript transcript({});
    EXPECT_THROW(readStoredSettings(key, transcript), RegistryError);
    ASSERT_EQ(transcript.lines().size(), 13u) << "three file names and ten paths";
    EXPECT_EQ(transcript.lines().front(), "file1=");
    EXPECT_EQ(transcript.lines().back(), "path10=");
}

TEST(StoredSettingsTest, AValueNoOneTakesIsNotReadAndOneTakenTwiceIsHandedInTheOrderTaken) {
    MemoryRegistry registry;
    fill(registry);
    // Neither is a number: reading either would fail.
    registry.putString("WindowSize", "tall");
    // So a reading that ends without a throw proves that these two, which the reader below does
    // not take, were left alone.
    registry.putString("Launched", "often");
    SettingsStore store(registry);
    SettingsKey key = store.open();
    StoredSettingsReader reader;
    std::vector<std::string> handed;
    // The threshold is taken before the colour but arrives after it, since the reading keeps its
    // own order. Only the two callbacks for the same setting keep the order in which they were
    // taken.
    reader.take(Setting::kDaysTooOld,
                [&](std::int32_t days) { handed.push_back("first=" + std::to_string(days)); });
    reader.take(Setting::kColorWarning, [&](const std::string& name) { handed.push_back(name); });
    reader.take(Setting::kDaysTooOld,
                [&](std::int32_t days) { handed.push_back("second=" + std::to_string(days)); });
    reader.take(Setting::kColumnSwitches, [&](int f, const std::string& text) {
        handed.push_back("column" + std::to_string(f) + "=" + text);
    });
    EXPECT_NO_THROW(readStoredSettings(key, reader));
    EXPECT_THAT(handed, ElementsAre("clLime", "first=3", "second=3", "column1=true",
                                    "column2=false", "column3=true"));
}

TEST(StoredSettingsTest, TheRowSwitchesAreShownOnlyForTheExactText) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    const struct {
        const char* stored;
        bool shown;
    } cases[] = {{"True", true}, {"true", false}, {"False", false}, {"", false}, {"True ", false}};
    // The cases share one registry: each putString replaces the text of the case before, and a new
    // key and reader then read it.
    for (const auto& c : cases) {
        registry.putString(std::string(Setting::rowSwitch(5).name), c.stored);
        SettingsKey key = store.open();
        StoredSettingsReader reader;
        // One element more than there are locations lets the row number serve as the index,
        // leaving element 0 unused; at() throws if a number falls outside.
        std::vector<bool> shown(Setting::kLocationCount + 1);
        reader.takeRowSwitches([&](int n, bool on) { shown.at(static_cast<std::size_t>(n)) = on; });
        readStoredSettings(key, reader);
        EXPECT_EQ(shown.at(5), c.shown) << '"' << c.stored << '"';
    }
}

TEST(SettingValuesTest, TheNumberedDeclarationsNameAndMeanEachNumber) {
    // File 1 has no digit in its name, while file 3 has one. The row switches 8 and 10 are
    // crossed: UNC8Bar belongs to location 10 and UNC10Bar to location 8. The comma in "file 1,"
    // and the space after "location 1 " end the number, so that location 10 cannot pass for
    // location 1.
    const struct {
        const NumberedTextSetting& declared;
        int number;
        const char* name;
        const char* meaningPart;
    } cases[] = {
        {Setting::kFileNames, 1, "FileName", "file 1,"},
        {Setting::kFileNames, 3, "FileName3", "file 3,"},
        {Setting::kLocationPaths, 10, "UNC10", "location 10"},
        {Setting::kRowSwitches, 8, "UNC8Bar", "location 10"},
        {Setting::kRowSwitches, 10, "UNC10Bar", "location 8"},
        {Setting::kRowSwitches, 1, "UNC1Bar", "location 1 "},
        {Setting::kColumnSwitches, 2, "FileNameCheckBox2", "column 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.declared.nameOf(c.number), c.name);
        EXPECT_NE(c.declared.meaningOf(c.number).find(c.meaningPart), std::string::npos)
            << c.declared.meaningOf(c.number);
    }
    // Numbers run from 1 to the size of the group, so both 4 of three files and 0 are refused.
    EXPECT_THROW(Setting::kFileNames.nameOf(4), std::out_of_range);
    EXPECT_THROW(Setting::kRowSwitches.nameOf(0), std::out_of_range);
    // The crossing is its own inverse: the switch of a location's row governs that row.
    for (int slot = 1; slot <= Setting::kLocationCount; ++slot) {
        EXPECT_EQ(Setting::slotGovernedByRowSwitch(Setting::slotGovernedByRowSwitch(slot)), slot);
    }
}

TEST(SettingValuesTest, TheNumberedDeclarationsCarryTheNamesAndStartUpDefaults) {
    EXPECT_EQ(Setting::fileName(1).name, "FileName");
    EXPECT_EQ(Setting::fileName(3).name, "FileName3");
    // Escaped in the source: the default is the file name after a single backslash.
    EXPECT_EQ(Setting::fileName(2).startupDefault, "\\student.dbf");
    EXPECT_EQ(Setting::locationPath(10).name, "UNC10");
    EXPECT_EQ(Setting::locationPath(7).startupDefault,
              "\\\\" + defaultServerName(7) + "\\SYS\\crsdata");
    EXPECT_EQ(Setting::rowSwitch(8).name, "UNC8Bar");
    // The capital matters: the reader shows a row only for exactly "True", while the column
    // switches below start with a lower-case "true".
    EXPECT_EQ(Setting::rowSwitch(8).startupDefault, "True");
    EXPECT_EQ(Setting::columnSwitch(2).name, "FileNameCheckBox2");
    EXPECT_EQ(Setting::columnSwitch(2).startupDefault, "true");
    EXPECT_THROW(Setting::locationPath(11), std::out_of_range);
    EXPECT_THROW(Setting::fileName(0), std::out_of_range);
}

// The store starts empty, so the heading style does not exist until it is written, and the 2 read
// back for the threshold can only be the default that writeDefault stored. The log lists the two
// names in the order of the writes; exists and read add nothing to it.
TEST(SettingValuesTest, ATypedDeclarationReadsAndWritesItsOwnValue) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    SettingsKey key = store.open();
    EXPECT_FALSE(Setting::kHeading3D.exists(key));
    Setting::kDaysTooOld.writeDefault(key);
    Setting::kHeading3D.write(key, "False");
    EXPECT_EQ(Setting::kDaysTooOld.read(key), 2);
    EXPECT_EQ(Setting::kHeading3D.read(key), "False");
    EXPECT_THAT(registry.writeLog(), ElementsAre("NumDayTooOld", "ColorHeading3D"));
}

}  // namespace
}  // namespace tavrel
