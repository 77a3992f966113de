// Renders the preferences dialog, the Basics window and the About window in their telling
// states to PNG files, for people to look at. It asserts nothing.

#include <cstdlib>
#include <iostream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "dialogs/prefs_dialog.h"
#include "tests/dialogs/recording_reporter.h"
#include "tests/fixtures/fake_platform.h"

namespace {

QString g_dir;

void save(QWidget& window, const char* name) {
    const QString path =
        g_dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
    if (!window.grab().save(path)) {
        std::cerr << "could not write " << path.toStdString() << '\n';
        return;
    }
    std::cout << path.toStdString() << '\n';
}

// Lets posted work (the load, layouts, scroll bars) run for a moment.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

void showAndSettle(QWidget& window) {
    window.show();
    settle();
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    tavrel::testing::RecordingReporter reporter;
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVREL_RENDER_DIR);
    QDir().mkpath(g_dir);

    tavrel::testing::MemoryRegistry registry;
    tavrel::SettingsStore store(registry);
    store.activationBookkeeping();  // a first start

    {
        tavrel::TPrefs prefs(store, reporter, nullptr);
        showAndSettle(prefs);
        save(prefs, "prefs_first_start");
        // Three rows switched off and the heading flat.
        prefs.ALedUNCClick(2);
        prefs.ALedUNCClick(5);
        prefs.ALedUNCClick(10);
        prefs.ALed3DHeadingClick();
        save(prefs, "prefs_switches_off");
        prefs.close();
    }
    {
        // A load that failed: the fields keep the texts they were built with.
        registry.putString("NumDayTooOld", "seven");
        tavrel::TPrefs prefs(store, reporter, nullptr);
        prefs.show();
        QCoreApplication::processEvents();
        for (const std::string& failure : reporter.takeFailures()) {
            std::cout << "load failed: " << failure << '\n';
        }
        save(prefs, "prefs_failed_load");
    }
    {
        tavrel::TBasics basics(reporter, nullptr);
        showAndSettle(basics);
        save(basics, "basics");
        basics.resize(300, 200);
        settle();
        save(basics, "basics_small");
    }
    {
        tavrel::TAbout about(reporter, nullptr);
        showAndSettle(about);
        save(about, "about");
        about.resize(150, 120);
        settle();
        save(about, "about_small");
    }
    return 0;
}
