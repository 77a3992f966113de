#pragma once
// The translation between the colour values the settings store and the colours the
// widgets draw with.

#include <QColor>
#include <QPalette>

#include "settings/color_value.h"
#include "widgets/color_list.h"
#include "widgets/system_colors.h"

namespace tavrel {

// A system colour value selects its scheme entry (one outside the scheme draws black, as
// the desktop answers for it); the no-colour value is fully transparent, so painting with
// it draws nothing; only the three colour bytes of an ordinary colour count.
WidgetColor widgetColor(ColorValue value);
// The value that stands for the colour: the inverse of widgetColor for the colours it gives
// (a translucent colour stores as none; alpha is otherwise dropped).
ColorValue storedColor(const WidgetColor& color);

// The value that stores a scheme entry.
constexpr ColorValue systemColorValue(SystemColor entry) {
    return kSystemColorFlag | static_cast<ColorValue>(entry);
}

// The sixteen list colours of the settings, in list order, for a colour list.
QList<ColorList::Entry> colorListEntries();

// The colour to draw a stored value with, in the palette of the moment.
QColor resolveColor(ColorValue value, const QPalette& palette);
// The plain colour value of an opaque colour (alpha is dropped).
ColorValue colorValueOf(const QColor& color);

}  // namespace tavrel
