/*
 * The tests here run readStoredSettings against an in-memory registry and check what is handed
 * over, in what order, and where a failing read stops it. fill stocks the registry, Transcript
 * turns each callback into one line of text, and expectedLines builds the same lines from the
 * parts asked for, so a wrong value and a wrong order both show up as differing lists. The last
 * two tests leave the reader aside and check the setting declarations: names, defaults, number
 * ranges, and typed reads and writes.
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

// Writes down every value it is handed, as "what=value", in the order it is handed.
class Transcript final : public StoredSettingsReader {
public:
    // The parts go straight to the base class and nothing here filters by them, so a value handed
    // over unasked becomes an extra line and fails the comparison.
    explicit Transcript(StoredSettingsParts parts) : StoredSettingsReader(parts) {}

    void fileName(int f, const std::string& name) override { note("file", f, name); }
    void locationPath(int slot, const std::string& path) override { note("path", slot, path); }
    void color(ColorSetting which, const std::string& name) override {
        // The enumerator's number goes into the line, so the expected color0 to color3 also pin
        // the order of ColorSetting.
        note("color", static_cast<int>(which), name);
    }
    void heading3D(const std::string& text) override { m_lines.push_back("heading3D=" + text); }
    void launchCount(std::int32_t count) override {
        m_lines.push_back("launched=" + std::to_string(count));
    }
    void daysTooOld(std::int32_t days) override {
        m_lines.push_back("days=" + std::to_string(days));
    }
    void windowSize(std::int32_t height) override {
        m_lines.push_back("height=" + std::to_string(height));
    }
    void locationTimeout(int seconds) override {
        m_lines.push_back("timeout=" + std::to_string(seconds));
    }
    void rowSwitch(int n, bool shown) override { note("row", n, shown ? "shown" : "hidden"); }
    void columnSwitch(int f, const std::string& text) override { note("column", f, text); }

    const std::vector<std::string>& lines() const { return m_lines; }

private:
    void note(const char* what, int number, const std::string& value) {
        m_lines.push_back(what + std::to_string(number) + "=" + value);
    }
    std::vector<std::string> m_lines;
};

// A store holding every value the readers take, each with a text of its own.
void fill(MemoryRegistry& registry) {
    for (int f = 1; f <= 3; ++f) {
        registry.putString(SettingNames::fileName(f), "/f" + std::to_string(f));
        registry.putString(SettingNames::columnSwitch(f), f == 2 ? "false" : "true");
    }
    for (int slot = 1; slot <= 10; ++slot) {
        registry.putString(SettingNames::locationPath(slot), "/p" + std::to_string(slot));
        // Case matters: expectedLines wants row 4 hidden, so "true" must not count as shown while
        // "True" does.
        registry.putString(SettingNames::locationVisibility(slot), slot == 4 ? "true" : "True");
    }
    registry.putString("ColorOld", "clOlive");
    registry.putString("ColorDefault", "clBlue");
    registry.putString("ColorHeading", "clRed");
    registry.putString("ColorWarning", "clLime");
    registry.putString("ColorHeading3D", "False");
    registry.putNumber("Launched", 7);
    registry.putNumber("NumDayTooOld", 3);
    registry.putNumber("WindowSize", 308);
    registry.putNumber("LocationTimeout", 45);
}

// The order of the pushes is the order the reader must keep. File names, paths, the day count and
// the row switches come whatever the parts say: with no part asked for that makes 3 + 10 + 1 + 10
// = 24 lines, with all five 35. The texts must stay in step with fill.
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
        // A new registry for each case keeps its write log to one reading.
        MemoryRegistry registry;
        fill(registry);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        Transcript transcript(c.parts);
        readStoredSettings(key, transcript);
        EXPECT_THAT(transcript.lines(), ElementsAreArray(expectedLines(c.parts))) << c.reader;
        // fill has already stored its values through putString and putNumber, so this holds only
        // while those calls stay out of the write log.
        EXPECT_THAT(registry.writeLog(), ElementsAre()) << c.reader << ": the reader wrote";
    }
}

// Each case takes one number out of a full store, and the last line handed over shows where the
// reading stopped. Without "WindowSize", for example, the reader gets as far as "days=3", the
// value just before it in the order.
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
        registry.remove(c.broken);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        // The launch count has to be asked for, since the first case expects "launched=7" as the
        // line before the missing day count.
        Transcript transcript({.appearance = true, .launchCount = true, .windowSize = true});
        try {
            readStoredSettings(key, transcript);
            ADD_FAILURE() << c.broken << ": no failure";
        } catch (const RegistryError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // Calling back() on an empty vector is undefined, so an empty transcript ends the test
        // here.
        ASSERT_FALSE(transcript.lines().empty()) << c.broken;
        EXPECT_EQ(transcript.lines().back(), c.lastHanded) << c.broken;
    }
}

// A missing text reads as empty, while a missing number throws. With no parts asked for, the day
// count is the first number reached, right after the paths.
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

TEST(SettingValuesTest, TheNumberedDeclarationsCarryTheNamesAndStartUpDefaults) {
    // Number 1 carries no digit in its name; the later ones do, as "FileName3" shows.
    EXPECT_EQ(Setting::fileName(1).name, "FileName");
    EXPECT_EQ(Setting::fileName(3).name, "FileName3");
    EXPECT_EQ(Setting::fileName(2).startupDefault, "\\student.dbf");
    EXPECT_EQ(Setting::locationPath(10).name, "UNC10");
    EXPECT_EQ(Setting::locationPath(7).startupDefault,
              "\\\\" + defaultServerName(7) + "\\SYS\\crsdata");
    EXPECT_EQ(Setting::rowSwitch(8).name, "UNC8Bar");
    // The capital is the spelling that shows a row. The column default below is lower case, so the
    // two texts are not interchangeable.
    EXPECT_EQ(Setting::rowSwitch(8).startupDefault, "True");
    EXPECT_EQ(Setting::columnSwitch(2).name, "FileNameCheckBox2");
    EXPECT_EQ(Setting::columnSwitch(2).startupDefault, "true");
    // These two sit just outside the ranges: slots end at 10 and file numbers start at 1.
    EXPECT_THROW(Setting::locationPath(11), std::out_of_range);
    EXPECT_THROW(Setting::fileName(0), std::out_of_range);
}

TEST(SettingValuesTest, ATypedDeclarationReadsAndWritesItsOwnValue) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    SettingsKey key = store.open();
    EXPECT_FALSE(Setting::kHeading3D.exists(key));
    Setting::kDaysTooOld.writeDefault(key);
    Setting::kHeading3D.write(key, "False");
    EXPECT_EQ(Setting::kDaysTooOld.read(key), 2);
    EXPECT_EQ(Setting::kHeading3D.read(key), "False");
    // The log holds names in the order written. The exists and read calls above must leave no
    // entry, and writeDefault must log like an ordinary write.
    EXPECT_THAT(registry.writeLog(), ElementsAre("NumDayTooOld", "ColorHeading3D"));
}

}  // namespace
}  // namespace tavrel
