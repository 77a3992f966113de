/*
 * Both faces come from one helper and one family, sized in pixels so that the screen's dots per
 * inch do not change them; the style hint guides Qt's choice if the family is missing.
 */
#include "app/layout_fonts.h"

namespace tavrel {

namespace {

QFont font(const QString& family, int pixelSize, bool bold) {
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    // Hinted outlines keep these small sizes crisp.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

}  // namespace

QFont sansSerifFont(int pixelSize, bool bold) {
    return font(QStringLiteral("Liberation Sans"), pixelSize, bold);
}

QFont arialFont(int pixelSize, bool bold) {
    return font(QStringLiteral("Liberation Sans"), pixelSize, bold);
}

}  // namespace tavrel
