/*
 * Runs a handler and turns an escaping std::exception into a report by the application object.
 */
#include "widgets/event_guard.h"

#include <QCoreApplication>

namespace tavrel {

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        auto* reporter = dynamic_cast<FailureReporter*>(QCoreApplication::instance());
        if (reporter == nullptr) {
            // Rethrows the original exception object, keeping its derived type.
            throw;
        }
        reporter->reportHandlerFailure(failure);
    }
}

}  // namespace tavrel
