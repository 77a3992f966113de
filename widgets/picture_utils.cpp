/*
 * Works on a 32-bit copy of a picture, row by row, to clear a background colour or drop the hue,
 * so the caller's image stays as it was.
 */
#include "widgets/picture_utils.h"

#include <QColor>

namespace tavrel {

QImage withCornerTransparency(const QImage& picture) {
    if (picture.isNull()) {
        return picture;
    }
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, which clears this pixel too. Alpha takes part in the match: an opaque
    // red corner leaves half-transparent red alone.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return image;
}

QImage greyed(const QImage& picture) {
    if (picture.isNull()) {
        return picture;
    }
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A weighted mean, so pure red (255, 0, 0) gives 87.
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

}  // namespace tavrel
