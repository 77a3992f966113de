#pragma once
// The application object. Its event guard catches every failure that escapes an event
// handler, in any window and any nested event loop, and shows the general error report.

#include <functional>
#include <utility>

#include <QApplication>

#include "app/error_report.h"
#include "widgets/event_guard.h"

namespace tavrel {

class TavrelApplication final : public QApplication, public FailureReporter {
    Q_OBJECT
public:
    using GuardListener = std::function<void(const std::exception&)>;

    TavrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // The report of a failure that a handler's own guard caught (widgets/event_guard.h).
    void reportHandlerFailure(const std::exception& failure) override;

    // The presenter of every report and the launch error; the application does not own it.
    void setPresenter(MessagePresenter* presenter) { m_presenter = presenter; }
    MessagePresenter& presenter();

    // Told of each failure a handler's guard reports, before the report: tests tell those
    // from the ones that reach notify().
    void setGuardListener(GuardListener listener) { m_guardListener = std::move(listener); }

private:
    QtMessagePresenter m_defaultPresenter;
    MessagePresenter* m_presenter = nullptr;
    GuardListener m_guardListener;
};

}  // namespace tavrel
