/*
 * Exception messages arrive by two routes, notify's catch and reportHandlerFailure, and land in
 * one list in order of arrival until takeFailures empties it.
 */
#include "recording_application.h"

#include <exception>
#include <utility>

namespace tavrel::testing {

RecordingApplication::RecordingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void RecordingApplication::reportHandlerFailure(const std::exception& failure) {
    m_failures.emplace_back(failure.what());
}

bool RecordingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        m_failures.emplace_back(failure.what());
        return false;
    }
}

std::vector<std::string> RecordingApplication::takeFailures() {
    return std::exchange(m_failures, {});
}

RecordingApplication& RecordingApplication::instance() {
    // The cast is unchecked, so the running application object must already exist and be a
    // RecordingApplication.
    return *static_cast<RecordingApplication*>(QCoreApplication::instance());
}

}  // namespace tavrel::testing
