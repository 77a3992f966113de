// Renders Tavrel's windows in their telling states to PNG files, for people to look at:
//   tavrel_screenshots [OUTPUT_DIR]       (default: screenshots/ beside the program)
// It asserts nothing and is not a test.

#include <memory>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/application.h"
#include "app/error_report.h"
#include "app/launch_error_dialog.h"
#include "app/main_window.h"
#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "dialogs/prefs_dialog.h"
#include "dialogs/prefs_settings.h"
#include "resources/artwork.h"
#include "tests/app/gui_fixture.h"
#include "tests/app/readme_scene.h"
#include "widgets/glyph_check_box.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdlib>

#include "platform/posix/posix_locale_format.h"
#endif

using namespace tavrel;

namespace {

QString outputDir;

void save(QWidget& widget, const QString& name) {
    QApplication::processEvents();
    const QString file = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    widget.grab().save(file);
    qInfo("wrote %s", qPrintable(file));
    // On a platform with real window frames (-platform windows or xcb), also the window as
    // the screen shows it, frame included, and its frame and client sizes.
    if (widget.isVisible() && QGuiApplication::platformName() != QStringLiteral("offscreen") &&
        QTest::qWaitForWindowExposed(&widget)) {
        widget.repaint();
        // The screen is grabbed, not the widget: give the window system time to show the
        // last paint (Wine draws its virtual desktop a moment later). Not a test, so a
        // plain wait does.
        QTest::qWait(500);
        QRect frame = widget.frameGeometry();
#ifdef Q_OS_WIN
        // The window rectangle as the system has it: Qt's frame margins leave out the
        // borders that Wine draws.
        RECT outer{};
        if (GetWindowRect(reinterpret_cast<HWND>(widget.winId()), &outer)) {
            frame = QRect(QPoint(outer.left, outer.top), QPoint(outer.right - 1, outer.bottom - 1));
        }
#endif
        const QString framed = QDir(outputDir).filePath(name + QStringLiteral("-framed.png"));
        widget.screen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(framed);
        // Twice the distance of the frame's centre from the screen's, so half pixels show.
        const QRect screen = widget.screen()->geometry();
        const int offX = 2 * frame.x() + frame.width() - 2 * screen.x() - screen.width();
        const int offY = 2 * frame.y() + frame.height() - 2 * screen.y() - screen.height();
        qInfo(
            "wrote %s: outer %dx%d at %d,%d (off the screen's centre by %.1f,%.1f), client "
            "%dx%d",
            qPrintable(framed), frame.width(), frame.height(), frame.x(), frame.y(), offX / 2.0,
            offY / 2.0, widget.width(), widget.height());
    }
}

void prepareLocations(testing::GuiEnvironment& g) {
    using testing::setModified;
    using testing::utcTime;
    // The environment's clock stands at 10 March 2024.
    const auto now = utcTime(2024, 3, 10, 12);
    const auto day = std::chrono::hours(24);
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        const std::string dir = "srv" + std::to_string(slot) + "/SYS/prod/prgdata";
        g.dir.makeDir(dir);
        const bool stale = slot % 3 == 0;
        setModified(g.dir.makeFile(dir + "/pstudent.dbf", 734003 + 1000 * slot),
                    now - (stale ? 6 * day : std::chrono::hours(5)));
        if (slot != 2) {
            setModified(g.dir.makeFile(dir + "/student.dbf", 2150400), now - day / 2);
        }
        setModified(g.dir.makeFile(dir + "/cstatus.dbf", 12288), now - 9 * day);
        const std::string path =
            slot == 4 ? (g.dir.path() / "offline").string() : (g.dir.path() / dir).string() + "/";
        g.registry.putString("UNC" + std::to_string(slot), path);
    }
    g.registry.putString("FileName", "pstudent.dbf");
    g.registry.putString("FileName2", "student.dbf");
    g.registry.putString("FileName3", "cstatus.dbf");
    g.registry.putString("UNC10", (g.dir.path() / "local-missing").string());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TavrelApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVREL_SCREENSHOT_DIR);
    QDir().mkpath(outputDir);

    {
        // The README's picture: docs/images/main-window.png is a copy of it.
        const QString file = QDir(outputDir).filePath(QStringLiteral("main-readme.png"));
        testing::renderReadmeWindow().save(file);
        qInfo("wrote %s", qPrintable(file));
    }
    testing::GuiEnvironment g;
    {
        TForm1 window(g.env);
        // Before it is shown, so before its first activation applies the settings.
        save(window, QStringLiteral("main-as-built"));
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            qWarning("the main window did not become active");
        }
        save(window, QStringLiteral("main-first-start"));

        prepareLocations(g);
        window.InitVariables();
        window.CheckAllBtnClick();
        save(window, QStringLiteral("main-check-all"));
#ifndef Q_OS_WIN
        // Dates as users of other locales read them: their eras, digits and scripts.
        for (const char* locale : {"th_TH.UTF-8", "fa_IR.UTF-8", "ja_JP.UTF-8", "ar_EG.UTF-8"}) {
            setenv("LC_ALL", locale, 1);
            g.locale.setConventions(PosixLocaleFormat().conventions());
            window.CheckAllBtnClick();
            save(window, QStringLiteral("main-check-all-") +
                             QString::fromLatin1(locale).section(QLatin1Char('.'), 0, 0));
        }
        unsetenv("LC_ALL");
        g.locale.setConventions(testing::usConventions());
        window.CheckAllBtnClick();
#endif

        QTest::mouseClick(window.columnBox(3), Qt::LeftButton, {}, QPoint(5, 8));
        g.registry.putString("UNC8Bar", "False");
        g.registry.putString("UNC5Bar", "False");
        g.registry.putNumber("WindowSize", 342 - 68);
        g.registry.putString("ColorHeading3D", "False");
        window.InitVariables();
        window.rowClick(1);
        save(window, QStringLiteral("main-rows-hidden-column-off"));
    }
    {
        testing::GuiEnvironment fresh;
        fresh.store.activationBookkeeping();
        TPrefs prefs(fresh.store, fresh.guard, nullptr);
        prefs.show();
        prefs.activateWindow();
        if (!QTest::qWaitForWindowActive(&prefs)) {
            qWarning("the preferences dialog did not become active");
        }
        save(prefs, QStringLiteral("prefs-first-start"));
    }
    {
        testing::RecordingPresenter presenter;
        EventGuard guard(presenter);
        TBasics basics(guard, nullptr);
        basics.show();
        save(basics, QStringLiteral("basics"));
        TAbout about(guard, nullptr);
        about.show();
        save(about, QStringLiteral("about"));
        LaunchErrorDialog error(
            QStringLiteral("Could not show Preferences box.\r\n"
                           "Cannot make a visible window modal"));
        error.show();
        save(error, QStringLiteral("launch-error"));
        const std::unique_ptr<QMessageBox> report = makeErrorReport(
            QStringLiteral("Tavrel"), QStringLiteral("File access denied."), nullptr);
        report->show();
        save(*report, QStringLiteral("error-report"));
        // The stop mark at the densities of common screens, enlarged alike for a look.
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QImage mark = artworkImage(Artwork::Stop, 32, ratio);
            mark.scaled(192, 192, Qt::KeepAspectRatio, Qt::FastTransformation)
                .save(QDir(outputDir).filePath(QStringLiteral("stop-mark-%1x.png").arg(ratio)));
        }
    }
    return 0;
}
