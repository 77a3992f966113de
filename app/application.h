#pragma once
// The application object. Its notify() is the last line of defence: a failure that escapes
// an event handler in any window and any nested event loop goes to the event guard main()
// gives it, and so to the general error report.

#include <QApplication>

#include "app/event_guard.h"

namespace tavrel {

class TavrelApplication final : public QApplication {
    Q_OBJECT
public:
    TavrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The guard that reports what reaches notify(); the application does not own it. Until
    // one is set such failures go to the toolkit's own message boxes.
    void setEventGuard(EventGuard* guard) { m_guard = guard; }

private:
    EventGuard* m_guard = nullptr;
};

}  // namespace tavrel
