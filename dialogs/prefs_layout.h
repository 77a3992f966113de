#pragma once
// The preferences dialog as built, as data: positions are left, top of the client area in
// device-independent pixels at 96 dpi; sizes are width x height.

#include <array>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavrel::PrefsLayout {

inline constexpr QSize kOuterSize{564, 426};

// Plain bevel boxes: the raised panel holding every group, then the four sunken groups.
struct BevelBox {
    const char* name;
    QRect rect;
    bool raised;
};
inline constexpr std::array<BevelBox, 5> kBevels{{
    {"Bevel6", QRect(6, 24, 544, 333), true},
    {"Bevel2", QRect(14, 32, 261, 121), false},   // file names
    {"Bevel4", QRect(14, 158, 261, 151), false},  // colours
    {"Bevel5", QRect(14, 314, 261, 34), false},   // age threshold
    {"Bevel1", QRect(279, 32, 262, 317), false},  // paths
}};

// "Preferences:" in navy, heavily raised, centred in its rectangle.
inline constexpr QRect kHeadingRect{5, -7, 167, 33};
inline constexpr int kHeadingFontPx = 24;

// Captions ("Arial" bold 13 pixels, sized to their text).
inline constexpr int kLabelFontPx = 13;
struct Caption {
    const char* name;
    QPoint pos;
    const char* text;
    bool maroon;
};
inline constexpr std::array<Caption, 11> kCaptions{{
    {"Label1", {29, 42}, "File1:", false},
    {"Label2", {29, 70}, "File2:", false},
    {"Label3", {29, 99}, "File3:", false},
    {"Label22", {29, 128}, "Example:  ds.nlm", true},
    {"Label19", {31, 175}, "Warning:", false},
    {"Label16", {31, 202}, "Old:", false},
    {"Label17", {31, 229}, "Default:", false},
    {"Label18", {31, 255}, "Heading:", false},
    {"Label20", {31, 282}, "3D Heading:", false},
    {"Label4", {21, 323}, "Files considered old after:", false},
    {"Label5", {231, 323}, "days.", false},
}};
// "Example:  " and a sample UNC path ending in a backslash; the server name is added in code.
inline constexpr QPoint kPathExamplePos{290, 325};

inline constexpr QSize kEditSize{188, 21};
inline constexpr std::array<QPoint, 3> kFileEditPos{{{67, 40}, {67, 68}, {67, 97}}};
inline constexpr QRect kDaysEditRect{187, 321, 38, 21};

inline constexpr QSize kColorListSize{164, 22};
inline constexpr QPoint kWarningListPos{91, 172};
inline constexpr QPoint kOldListPos{91, 199};
inline constexpr QPoint kDefaultListPos{91, 226};
inline constexpr QPoint kHeadingListPos{91, 252};
inline constexpr QPoint kHeadingSwitchPos{112, 282};

// One line of the path group: the caption, the path box and the row switch beside it.
// Switches 8 and 10 stand crossed, so that the switch beside each box governs the row of
// that box's location slot ("UNC10Bar" is slot 8's row, "UNC8Bar" slot 10's).
struct PathLine {
    const char* labelName;
    QPoint labelPos;
    int editTop;
    int switchNumber;
    int switchTop;
};
inline constexpr int kPathEditLeft = 330;
inline constexpr int kSwitchLeft = 520;
inline constexpr std::array<PathLine, 10> kPathLines{{
    {"Label6", {291, 45}, 43, 1, 45},
    {"Label7", {291, 73}, 71, 2, 73},
    {"Label8", {291, 102}, 100, 3, 103},
    {"Label9", {291, 130}, 128, 4, 131},
    {"Label10", {291, 158}, 156, 5, 157},
    {"Label11", {291, 187}, 185, 6, 189},
    {"Label12", {291, 215}, 213, 7, 217},
    {"Label13", {291, 243}, 241, 10, 243},
    {"Label14", {291, 272}, 270, 9, 271},
    {"Label15", {284, 300}, 298, 8, 300},
}};

// "Application executed ..." in "Arial" 11 pixels, drawn greyed.
inline constexpr QPoint kAppExecPos{15, 379};
inline constexpr int kAppExecFontPx = 11;

inline constexpr QRect kCloseButtonRect{517, 361, 33, 33};

// One row of the main window; each row switch moves the stored height by this much.
inline constexpr int kRowHeight = 34;

}  // namespace tavrel::PrefsLayout
