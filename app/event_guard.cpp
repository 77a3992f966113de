/*
 * Both ways in end in reportFailure, but just the failures caught by a handler's guard reach the
 * listener first.
 */
#include "app/event_guard.h"

namespace tavrel {

void EventGuard::reportHandlerFailure(const std::exception& failure) {
    if (m_listener) {
        m_listener(failure);
    }
    reportFailure(failure, m_presenter);
}

void EventGuard::reportEscapedFailure(const std::exception& failure) {
    reportFailure(failure, m_presenter);
}

}  // namespace tavrel
