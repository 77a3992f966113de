#pragma once
// The Basics window: a short help text and a legend of what the cells of the main window
// show. It reads and writes no setting.

#include "dialogs/info_window.h"
#include "widgets/handler_guard.h"

class QPlainTextEdit;

namespace tavrel {

class TransparentButton;

class TBasics final : public InfoWindow {
    Q_OBJECT

public:
    // Failures that escape its handlers go to the reporter.
    explicit TBasics(FailureReporter& reporter, QWidget* parent = nullptr);

    // The help text, line by line.
    static QStringList helpLines();

    void HemisphereButton1Click();

private:
    FailureReporter& m_reporter;
    QPlainTextEdit* m_memo = nullptr;
    TransparentButton* m_closeBtn = nullptr;
};

}  // namespace tavrel
