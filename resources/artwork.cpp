#include "resources/artwork.h"

#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tavrel {

QString artworkPath(Artwork which) {
    switch (which) {
        case Artwork::About:
            return QStringLiteral(":/tavrel/about.svg");
        case Artwork::Basics:
            return QStringLiteral(":/tavrel/basics.svg");
        case Artwork::Preferences:
            return QStringLiteral(":/tavrel/preferences.svg");
        case Artwork::Close:
            return QStringLiteral(":/tavrel/close.svg");
        case Artwork::ProgramIcon:
            return QStringLiteral(":/tavrel/tavrel.svg");
    }
    return {};
}

QImage artworkImage(Artwork which, int size, qreal devicePixelRatio) {
    QSvgRenderer renderer(artworkPath(which));
    if (!renderer.isValid()) {
        return {};
    }
    if (devicePixelRatio <= 0.0) {
        devicePixelRatio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    }
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon programIcon() {
    // Every size at one pixel per pixel: the icon picks the rendering whose pixels match
    // what the screen asks for, so a 32-pixel icon at twice the density gets the 64.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(artworkImage(Artwork::ProgramIcon, size, 1.0)));
    }
    return icon;
}

}  // namespace tavrel
