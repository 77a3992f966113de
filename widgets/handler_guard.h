#pragma once
// Handlers run inside a guard: a failure that escapes one is handed to the reporter the
// window was given (the general error report in the program) right there, instead of
// unwinding through the toolkit's own frames, which are not built to pass exceptions on.
// The handler is abandoned at the point of failure and the program goes on.

#include <exception>
#include <functional>
#include <utility>

namespace tavrel {

// Where a window's guards hand the failures that escape its handlers.
class FailureReporter {
public:
    virtual void reportHandlerFailure(const std::exception& failure) = 0;

protected:
    ~FailureReporter() = default;
};

// Runs the handler, reporting any failure that escapes it to the reporter.
inline void guarded(FailureReporter& reporter, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        reporter.reportHandlerFailure(failure);
    }
}

// A slot without arguments that runs f inside the guard, for connect().
template <typename F>
auto guardedSlot(FailureReporter& reporter, F f) {
    return [&reporter, f = std::move(f)]() mutable { guarded(reporter, f); };
}

}  // namespace tavrel
