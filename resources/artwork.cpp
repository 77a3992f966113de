#include "resources/artwork.h"

#include <cmath>

#include <QGuiApplication>
#include <QPixmap>

#ifdef TAVREL_ARTWORK_PNG
#include <array>

#include <QFile>
#else
#include <QPainter>
#include <QSvgRenderer>
#endif

namespace tavrel {
namespace {

QString artworkName(Artwork which) {
    switch (which) {
        case Artwork::About:
            return QStringLiteral("about");
        case Artwork::Basics:
            return QStringLiteral("basics");
        case Artwork::Preferences:
            return QStringLiteral("preferences");
        case Artwork::Close:
            return QStringLiteral("close");
        case Artwork::ProgramIcon:
            return QStringLiteral("tavrel");
        case Artwork::Stop:
            return QStringLiteral("stop");
    }
    return {};
}

#ifdef TAVREL_ARTWORK_PNG
// The pixel sizes the build renders PNGs at (resources/CMakeLists.txt); each picture has
// some of them.
constexpr std::array kRenderedSizes{16, 24, 32, 48, 64, 128, 256};

QString pngPath(Artwork which, int pixels) {
    return QStringLiteral(":/tavrel/%1-%2.png").arg(artworkName(which)).arg(pixels);
}
#endif

}  // namespace

QString artworkPath(Artwork which) {
#ifdef TAVREL_ARTWORK_PNG
    return pngPath(which, kPictureSize);
#else
    return QStringLiteral(":/tavrel/%1.svg").arg(artworkName(which));
#endif
}

QImage artworkImage(Artwork which, int size, qreal devicePixelRatio) {
    if (devicePixelRatio <= 0.0) {
        devicePixelRatio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    }
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
#ifdef TAVREL_ARTWORK_PNG
    // The smallest rendering that is at least as large, else the largest there is; scaled
    // down smoothly when it is not the exact size.
    QString source;
    for (const int rendered : kRenderedSizes) {
        if (QFile::exists(pngPath(which, rendered))) {
            source = pngPath(which, rendered);
            if (rendered >= pixels) {
                break;
            }
        }
    }
    QImage image(source);
    if (image.isNull()) {
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() != pixels || image.height() != pixels) {
        image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
#else
    QSvgRenderer renderer(artworkPath(which));
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
#endif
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
