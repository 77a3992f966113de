#pragma once
// The program's one error channel: every failure that escapes a handler, whether a
// window's own guard caught it or it reached the application object's notify(), is shown
// in the general error report through the presenter it was given.

#include <exception>
#include <functional>
#include <utility>

#include "app/error_report.h"
#include "widgets/handler_guard.h"

namespace tavrel {

class EventGuard final : public FailureReporter {
public:
    using Listener = std::function<void(const std::exception&)>;

    explicit EventGuard(MessagePresenter& presenter) : m_presenter(presenter) {}

    // A failure that a handler's own guard caught (widgets/handler_guard.h).
    void reportHandlerFailure(const std::exception& failure) override;
    // A failure that unwound through the toolkit's frames to the application object.
    void reportEscapedFailure(const std::exception& failure);

    // Told of each failure a handler's guard reports, before the report: tests tell those
    // from the ones that reach notify().
    void setListener(Listener listener) { m_listener = std::move(listener); }

private:
    MessagePresenter& m_presenter;
    Listener m_listener;
};

}  // namespace tavrel
