#include "app/application.h"

#include <exception>

#include <QSessionManager>

#include "widgets/classic_palette.h"

namespace tavrel {

TavrelApplication::TavrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tavrel"));
    // No display name: the platform would append it to every window title, and the
    // titles are the windows' own captions ("  ", "About").
    // The windows keep their classic light look under any desktop scheme.
    applyClassicPalette();
    // Names the desktop entry, so that Wayland compositors match the window to it.
    setDesktopFileName(QStringLiteral("com.orvantis.Tavrel"));
#ifndef QT_NO_SESSIONMANAGER
    // Tavrel keeps nothing between runs but its settings, which are in the store, so the
    // desktop is asked never to restart it at the next login with a restore id; the
    // command line takes no such id.
    const auto neverRestart = [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
    };
    connect(this, &QGuiApplication::commitDataRequest, this, neverRestart);
    connect(this, &QGuiApplication::saveStateRequest, this, neverRestart);
#endif
}

bool TavrelApplication::notify(QObject* receiver, QEvent* event) {
    // The last line of defence: handlers report their own failures through their guard
    // (widgets/handler_guard.h); anything that still escapes is reported here.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        if (m_guard != nullptr) {
            m_guard->reportEscapedFailure(failure);
        } else {
            QtMessagePresenter presenter;
            reportFailure(failure, presenter);
        }
    }
    // The failed handler is abandoned; the event counts as handled.
    return true;
}

}  // namespace tavrel
