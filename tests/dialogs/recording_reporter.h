#pragma once
// The reporter the dialog tests hand their dialogs: it records the message of each failure
// that escapes a handler instead of showing a report, so tests can assert the exact texts.

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "widgets/handler_guard.h"

namespace tavrel::testing {

class RecordingReporter final : public FailureReporter {
public:
    void reportHandlerFailure(const std::exception& failure) override {
        m_failures.emplace_back(failure.what());
    }

    // The messages recorded since the last call, oldest first.
    std::vector<std::string> takeFailures() { return std::exchange(m_failures, {}); }

private:
    std::vector<std::string> m_failures;
};

}  // namespace tavrel::testing
