#pragma once
// The application object of the dialog tests. Its event guard catches every failure that
// escapes an event handler, as the program's own guard does, and records the message
// instead of showing a report, so tests can assert the exact texts.

#include <string>
#include <vector>

#include <QApplication>

#include "widgets/event_guard.h"

namespace tavrel::testing {

class RecordingApplication final : public QApplication, public FailureReporter {
public:
    RecordingApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // Handlers report through their guard, as in the program; recorded instead of shown.
    void reportHandlerFailure(const std::exception& failure) override;

    // The messages recorded since the last call, oldest first.
    std::vector<std::string> takeFailures();

    static RecordingApplication& instance();

private:
    std::vector<std::string> m_failures;
};

}  // namespace tavrel::testing
