#include "app/application.h"

#include <exception>

namespace tavrel {

TavrelApplication::TavrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tavrel"));
    setApplicationDisplayName(QStringLiteral("Tavrel"));
}

MessagePresenter& TavrelApplication::presenter() {
    return m_presenter ? *m_presenter : m_defaultPresenter;
}

bool TavrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        reportFailure(failure, presenter());
    }
    // The failed handler is abandoned; the event counts as handled.
    return true;
}

}  // namespace tavrel
