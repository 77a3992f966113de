// The picture of the window in the README is the window as this tree renders it.

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/app/readme_scene.h"

namespace tavrel {
namespace {

// Compares a fresh render of the README window with the picture kept in the source tree, pixel by
// pixel and without tolerance; on a mismatch the fresh render is saved for a person to judge.
TEST(ReadmePicture, IsTheWindowAsThisTreeRendersIt) {
    const QString keptFile =
        QStringLiteral(TAVREL_SOURCE_DIR "/") + QLatin1String(testing::kReadmePicture);
    // A file that fails to load stays null through the conversion, so the assertion below still
    // catches it.
    const QImage kept = QImage(keptFile).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(kept.isNull()) << keptFile.toStdString();
    const QImage now = testing::renderReadmeWindow().convertToFormat(QImage::Format_ARGB32);

    // Stays 0 when the sizes differ, since pixel() needs coordinates valid in both images; hence
    // the separate size test below.
    int differing = 0;
    if (now.size() == kept.size()) {
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                differing += now.pixel(x, y) != kept.pixel(x, y) ? 1 : 0;
            }
        }
    }
    // A null render, from a window that never became active, is 0 x 0 and fails here by size.
    if (now.size() != kept.size() || differing > 0) {
        const QString fresh =
            QDir(QStringLiteral(TAVREL_SCREENSHOT_DIR)).filePath(QStringLiteral("main-readme.png"));
        // QImage::save does not create missing directories.
        QDir().mkpath(QStringLiteral(TAVREL_SCREENSHOT_DIR));
        now.save(fresh);
        ADD_FAILURE() << "the window renders " << now.width() << " x " << now.height() << " with "
                      << differing << " pixels unlike " << keptFile.toStdString() << " ("
                      << kept.width() << " x " << kept.height()
                      << "); look at the new picture and keep it if it is right: cp "
                      << fresh.toStdString() << ' ' << keptFile.toStdString();
    }
}

}  // namespace
}  // namespace tavrel
