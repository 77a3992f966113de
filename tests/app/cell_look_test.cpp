/*
 * Checks the background and text colour that cellLookOf returns for a slot and a status, with one
 * table run against a single pair of colours. Old takes the olive passed in as its background,
 * while the other statuses keep the button face. Red text goes with Unreachable and CannotAccess,
 * but slot 10, the local drive, has no text colour set when it is unreachable.
 */
#include "app/cell_look.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Red sits in the lowest byte, so 0x00008080 is half red plus half green.
constexpr ColorValue kOlive = 0x00008080;
constexpr ColorValue kRed = 0x000000FF;

struct LookCase {
    const char* name;
    int slot;
    CellStatus status;
    ColorValue background;
    std::optional<ColorValue> textColor;
};

TEST(CellLookTest, TheStatusAloneDecidesTheColours) {
    const CellColors colors{kOlive, kRed};
    const std::vector<LookCase> cases = {
        {"off", 1, CellStatus::Off, kColorButtonFace, std::nullopt},
        {"current", 1, CellStatus::Current, kColorButtonFace, std::nullopt},
        {"old", 1, CellStatus::Old, kOlive, std::nullopt},
        {"old on the local drive", 10, CellStatus::Old, kOlive, std::nullopt},
        {"unreachable", 1, CellStatus::Unreachable, kColorButtonFace, kRed},
        {"unreachable on slot 9", 9, CellStatus::Unreachable, kColorButtonFace, kRed},
        {"unreachable local drive", 10, CellStatus::Unreachable, kColorButtonFace, std::nullopt},
        {"cannot access", 1, CellStatus::CannotAccess, kColorButtonFace, kRed},
        {"cannot access on the local drive", 10, CellStatus::CannotAccess, kColorButtonFace, kRed},
        {"failed", 1, CellStatus::Failed, kColorButtonFace, std::nullopt},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CellLook look = cellLookOf(c.slot, c.status, colors);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.textColor, c.textColor);
    }
}

}  // namespace
}  // namespace tavrel
