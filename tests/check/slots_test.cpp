/*
 * Pins down the fixed tables that tie location slots, screen bands and setting names together, and
 * the rule that derives a caption from a path. The caption cases feed one parameterized test with
 * pairs of path and caption, among them odd paths whose result follows from position arithmetic.
 * The slot tests take the same ten slots through SlotTable and Setting, so a change to one that
 * the other does not follow shows here.
 */
#include "check/slots.h"

#include <gtest/gtest.h>

#include "settings/setting_values.h"

namespace tavrel {
namespace {

struct StripCase {
    const char* path;
    const char* caption;
};

// GoogleTest finds this function by argument-dependent lookup, and a failing case then prints its
// path and not the bytes of two pointers.
void PrintTo(const StripCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class StripServerTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripServerTest, DerivesCaption) {
    EXPECT_EQ(StripServer(GetParam().path), GetParam().caption) << "path: " << GetParam().path;
}

// In the notes below positions count from 1: the double backslash starts at p, and q is the first
// backslash outside it. The caption is q - 3 characters from p + 2, in upper case. For
// abcd\e\\fgh, p is 7 and q is 5, so two characters from position 9 give FG. When q - 3 is zero or
// less the caption is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripServerTest,
    ::testing::Values(
        StripCase{"\\\\fs\\sys\\public", "FS"},                         // ordinary UNC path
        StripCase{"\\\\fs", ""},                                        // no backslash after server
        StripCase{"\\\\fs\\", "FS"},                                    // trailing backslash only
        StripCase{"\\\\abcdefgh\\SYS\\prod", "ABCDEFGH"},               // longer server name
        StripCase{"\\\\Fs1-b\\x", "FS1-B"},                             // only ASCII letters change
        StripCase{"\\\\\xc3\xa9t\xc3\xa9\\x", "\xc3\xa9T\xc3\xa9"},     // bytes >= 128 kept
        StripCase{"server/vol:dir/x", "SERVER"},                        // server/volume:directory
        StripCase{"/vol", " Drive"},                                    // slash first: drive rule
        StripCase{"c:\\data", "C Drive"}, StripCase{"data", " Drive"},  // nothing to go by
        StripCase{":x", " Drive"},                                      // colon first
        StripCase{"", " Drive"}, StripCase{"c:\\dir\\\\sub", ""},       // q lies before the pair
        StripCase{"x\\\\fs\\y", "FS\\"},                                // pair not at the start
        StripCase{"ab\\c\\\\d", ""},                                    // q - 3 = 0
        StripCase{"abcd\\e\\\\fgh", "FG"}));                            // q - 3 = 2 from p + 2

TEST(ColumnStateTest, OffOnlyWithTrailingSpace) {
    EXPECT_TRUE(ColumnState::isOff("unchecked "));
    EXPECT_FALSE(ColumnState::isOff("unchecked"));
    EXPECT_FALSE(ColumnState::isOff("Unchecked "));
    EXPECT_FALSE(ColumnState::isOff("Searching File 1..."));
    EXPECT_EQ(ColumnState::searching(1), "Searching File 1...");
    EXPECT_EQ(ColumnState::searching(3), "Searching File 3...");
}

TEST(SlotTableTest, BandsFromTopShowSlotsInTableOrder) {
    const std::vector<int> expected{10, 9, 8, 6, 5, 4, 3, 2, 1, 7};
    for (int band = 0; band < kLocationSlotCount; ++band) {
        EXPECT_EQ(SlotTable::slotOfBand(band), expected[static_cast<std::size_t>(band)]);
        // Going from band to slot and back must return the same band, which also proves that no
        // slot stands in two bands.
        EXPECT_EQ(SlotTable::bandOfSlot(SlotTable::slotOfBand(band)), band);
    }
}

TEST(SlotTableTest, CheckAllVisitsBandsNineToOneWithTopBandFifth) {
    EXPECT_EQ(SlotTable::checkAllSequence(), (std::vector<int>{7, 1, 2, 3, 10, 4, 5, 6, 8, 9}));
    std::vector<int> bands;
    for (int slot : SlotTable::checkAllSequence()) {
        bands.push_back(SlotTable::bandOfSlot(slot));
    }
    // The visit runs from the bottom band upwards, except that band 0, the top one, is taken
    // fifth, between bands 6 and 5.
    EXPECT_EQ(bands, (std::vector<int>{9, 8, 7, 6, 0, 5, 4, 3, 2, 1}));
}

TEST(SlotTableTest, VisibilityOfSlotsEightAndTenIsCrossed) {
    // Slot 8 is switched by "UNC10Bar" and slot 10 by "UNC8Bar", while the other eight have the
    // switch of their own number. Paths are not crossed, as the last loop shows, so code must not
    // use one number for both.
    EXPECT_EQ(std::string(Setting::rowSwitch(Setting::slotGovernedByRowSwitch(8)).name),
              "UNC10Bar");
    EXPECT_EQ(std::string(Setting::rowSwitch(Setting::slotGovernedByRowSwitch(10)).name),
              "UNC8Bar");
    for (int slot : {1, 2, 3, 4, 5, 6, 7, 9}) {
        EXPECT_EQ(std::string(Setting::rowSwitch(Setting::slotGovernedByRowSwitch(slot)).name),
                  "UNC" + std::to_string(slot) + "Bar");
    }
    // "UNC8Bar" hides the top row.
    EXPECT_EQ(SlotTable::bandOfSlot(SlotTable::slotGovernedByVisibility(8)), 0);
    EXPECT_EQ(SlotTable::slotGovernedByVisibility(10), 8);
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9}) {
        EXPECT_EQ(SlotTable::slotGovernedByVisibility(n), n);
    }
    EXPECT_THROW(SlotTable::slotGovernedByVisibility(11), std::out_of_range);
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        EXPECT_EQ(std::string(Setting::locationPath(slot).name), "UNC" + std::to_string(slot));
    }
}

TEST(SlotTableTest, FileSlotSettingNames) {
    // The first file name setting has no digit, although the first column switch ends in 1, so the
    // names cannot be formed by one common rule.
    EXPECT_EQ(std::string(Setting::fileName(1).name), "FileName");
    EXPECT_EQ(std::string(Setting::fileName(2).name), "FileName2");
    EXPECT_EQ(std::string(Setting::fileName(3).name), "FileName3");
    EXPECT_EQ(std::string(Setting::columnSwitch(1).name), "FileNameCheckBox1");
    EXPECT_EQ(std::string(Setting::columnSwitch(3).name), "FileNameCheckBox3");
    EXPECT_THROW(Setting::fileName(4), std::out_of_range);
    // Slots start at 1 and bands at 0, so 0 is the nearest invalid slot and 10 the nearest invalid
    // band.
    EXPECT_THROW(SlotTable::row(0), std::out_of_range);
    EXPECT_THROW(SlotTable::slotOfBand(10), std::out_of_range);
}

}  // namespace
}  // namespace tavrel
