#pragma once
// Handlers run inside a guard: a failure that escapes one is handed to the application
// object's report (the general error report) right there, instead of unwinding through
// the toolkit's own frames, which are not built to pass exceptions on. The handler is
// abandoned at the point of failure and the program goes on.

#include <exception>
#include <functional>
#include <utility>

namespace tavrel {

// What an application object offers the guard: the report of a failure that escaped a
// handler.
class FailureReporter {
public:
    virtual void reportHandlerFailure(const std::exception& failure) = 0;

protected:
    ~FailureReporter() = default;
};

// Runs the handler, reporting any failure that escapes it to the application object;
// when that is no FailureReporter the failure is passed on to the caller.
void guarded(const std::function<void()>& handler);

// A slot without arguments that runs f inside the guard, for connect().
template <typename F>
auto guardedSlot(F f) {
    return [f = std::move(f)]() mutable { guarded(f); };
}

}  // namespace tavrel
