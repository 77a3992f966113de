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

// Makes the classic palette the application's own and keeps it so: a palette given to the
// application later (by a desktop integration when the desktop's scheme changes, say) is
// replaced by the classic one at once, so it never reaches the windows.
void applyClassicPalette();

// WCAG contrast ratio of two opaque colours, from 1 (none) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace tavrel
