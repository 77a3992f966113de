/*
 * Turns stored colour values into drawable colours and back. widgetColor does the decoding, and
 * resolveColor and colorListEntries go through it; storedColor is the way back. The tests run in a
 * fixed order: no colour, then scheme entries, then plain bytes.
 */
#include "colors/stored_color.h"

#include "settings/color_names.h"

namespace tavrel {

namespace {

constexpr int kSchemeEntries = static_cast<int>(SystemColor::InfoBk) + 1;

}  // namespace

WidgetColor widgetColor(ColorValue value) {
    if (value == kColorNone) {
        return QColor(Qt::transparent);
    }
    if (isSystemColorValue(value)) {
        const int index = systemColorIndex(value);
        if (index >= kSchemeEntries) {
            // This black is a fixed colour, so storedColor gives plain black for it and not the
            // index it came from.
            return QColor(0, 0, 0);
        }
        return static_cast<SystemColor>(index);
    }
    // Red is the lowest byte: 0x0080FF gives red 255, green 128 and blue 0.
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

ColorValue storedColor(const WidgetColor& color) {
    if (color.isSystem()) {
        return systemColorValue(color.systemEntry());
    }
    if (color.fixedColor().alpha() == 0) {
        return kColorNone;
    }
    return colorValueOf(color.fixedColor());
}

QList<ColorList::Entry> colorListEntries() {
    QList<ColorList::Entry> entries;
    for (const NamedColor& named : ColorNameTable()) {
        entries.append({QString::fromLatin1(named.caption), widgetColor(named.value).fixedColor()});
    }
    return entries;
}

QColor resolveColor(ColorValue value, const QPalette& palette) {
    return widgetColor(value).resolve(palette);
}

ColorValue colorValueOf(const QColor& color) {
    return rgbColorValue(color.red(), color.green(), color.blue());
}

}  // namespace tavrel
