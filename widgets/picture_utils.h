#pragma once
// Small picture operations shared by the picture-drawing widgets.

#include <QImage>

namespace tavrel {

// The picture with every pixel of its bottom-left pixel's colour made fully transparent,
// the rule by which the program's pictures mark their background.
QImage withCornerTransparency(const QImage& picture);

// The picture in shades of grey, alpha kept: how a picture button shows it at rest.
QImage greyed(const QImage& picture);

}  // namespace tavrel
