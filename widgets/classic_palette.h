#pragma once
// The program's own palette: the classic light desktop scheme, whatever scheme the desktop
// uses. The windows' fixed colours (blue, red, navy and maroon texts, grey panels) were
// chosen against the classic light button face; taking a dark desktop palette would put
// them on a dark face. System colour values still resolve through the palette roles
// (widgets/system_colors.h), so under this palette every role holds its classic value.

#include <QPalette>

namespace tavrel {

// Every role of every colour group set from the classic scheme; the disabled group draws
// its texts in the classic grey text colour.
QPalette classicPalette();

// Makes the classic palette the application's own, so that every window built after
// takes it and a desktop palette (or a later change of the desktop's scheme) does not
// reach the windows.
void applyClassicPalette();

// WCAG contrast ratio of two opaque colours, from 1 (none) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace tavrel
