#pragma once
// The main window as built, as data: measures in device-independent pixels at 96 dpi,
// positions relative to the parent element.

#include <array>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavrel::MainWindowLayout {

// The client area: header strip, rows container (the stored height), footer strip, and
// 2 pixels of window background below the footer.
inline constexpr int kClientWidth = 592;
inline constexpr int kHeaderHeight = 26;
inline constexpr int kRowsHeightAsBuilt = 342;
inline constexpr int kFooterHeight = 39;
inline constexpr int kBottomMargin = 2;
inline constexpr int kClientExtraHeight = kHeaderHeight + kFooterHeight + kBottomMargin;  // 67

// Header strip: its panel (grey, lowered outer bevel) and the elements on it.
inline constexpr QSize kHeaderPanelSize{1020, 25};
inline constexpr QPoint kLocationHeadingPos{11, 5};
inline constexpr QPoint kBlankHeadingPos{188, 5};
inline constexpr std::array<QRect, 3> kColumnBoxRects{
    {QRect(217, 4, 16, 17), QRect(338, 4, 16, 17), QRect(460, 4, 16, 17)}};
inline constexpr std::array<QPoint, 3> kFileHeadingPos{{{236, 5}, {357, 5}, {479, 5}}};

// Rows container: bands of 32 with a 2-pixel border, the grip in a 9-pixel margin.
inline constexpr int kBandHeight = 32;
inline constexpr int kBandPitch = 34;
inline constexpr QSize kRowPanelSizeAsBuilt{579, 32};
// The band's line ends 4 pixels after its row panel: 9 + 579 + 4 = 592, the client width.
inline constexpr int kRowBandEndMargin = 4;

// A location row, relative to its row panel.
inline constexpr QPoint kServerCaptionPos{7, 2};
inline constexpr QPoint kPathCaptionPos{6, 14};
inline constexpr std::array<QPoint, 3> kDateCellPos{{{206, 2}, {331, 2}, {456, 2}}};
inline constexpr std::array<QPoint, 3> kSizeCellPos{{{206, 16}, {331, 16}, {456, 16}}};
inline constexpr std::array<QRect, 3> kSeparatorRects{
    {QRect(203, 2, 1, 27), QRect(328, 2, 1, 27), QRect(453, 2, 1, 27)}};
inline constexpr QRect kHitAreaRect{1, 0, 579, 33};
// The top row's hit area stands 2 pixels higher, so the row's bottom line is left out.
inline constexpr int kTopRowHitAreaTop = -2;

// Footer strip: its panel (grey, raised outer bevel) and the elements on it.
inline constexpr QSize kFooterPanelSize{1020, 35};
inline constexpr QRect kAboutButtonRect{2, 2, 40, 33};
inline constexpr QRect kBasicsButtonRect{40, 2, 41, 33};
inline constexpr QRect kPrefsButtonRect{82, 2, 40, 33};
inline constexpr QRect kCheckAllButtonRect{195, 8, 205, 19};
inline constexpr QRect kBusyAnimationRect{455, -7, 80, 50};
inline constexpr QRect kCloseButtonRect{548, 2, 34, 33};

// Font pixel heights.
inline constexpr int kSmallFontPx = 11;    // "MS Sans Serif" and "Arial" 8-point
inline constexpr int kHeadingFontPx = 13;  // "MS Sans Serif" 10-point

}  // namespace tavrel::MainWindowLayout
