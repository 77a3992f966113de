#pragma once
// The application object of the dialog tests. Its event guard catches every failure that
// escapes an event handler, as the program's own guard does, and records the message
// instead of showing a report, so tests can assert the exact texts.

#include <string>
#include <vector>

#include <QApplication>

namespace tavrel::testing {

class RecordingApplication final : public QApplication {
public:
    RecordingApplication(int& argc, char** argv);
    ~RecordingApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The messages recorded since the last call, oldest first.
    std::vector<std::string> takeFailures();

    static RecordingApplication& instance();

private:
    std::vector<std::string> m_failures;
};

}  // namespace tavrel::testing
