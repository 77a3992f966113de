#pragma once
// Handlers run inside a guard: a failure that escapes one is handed to the application's
// failure handler (the general error report) right there, instead of unwinding through
// the toolkit's own frames, which are not built to pass exceptions on. The handler is
// abandoned at the point of failure and the program goes on.

#include <exception>
#include <functional>
#include <utility>

namespace tavrel {

using FailureHandler = std::function<void(const std::exception&)>;

// Installs the handler failures are reported to; with none installed a failure is passed
// on to the caller.
void setFailureHandler(FailureHandler handler);

// Runs the handler, reporting any failure that escapes it.
void guarded(const std::function<void()>& handler);

// A slot without arguments that runs f inside the guard, for connect().
template <typename F>
auto guardedSlot(F f) {
    return [f = std::move(f)]() mutable { guarded(f); };
}

}  // namespace tavrel
