#include "widgets/event_guard.h"

namespace tavrel {

namespace {

FailureHandler& failureHandler() {
    static FailureHandler handler;
    return handler;
}

}  // namespace

void setFailureHandler(FailureHandler handler) {
    failureHandler() = std::move(handler);
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        if (!failureHandler()) {
            throw;
        }
        failureHandler()(failure);
    }
}

}  // namespace tavrel
