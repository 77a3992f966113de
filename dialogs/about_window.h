#pragma once
// The About window: the product title and its version. It reads and writes no setting.

#include "dialogs/info_window.h"
#include "widgets/handler_guard.h"

namespace tavrel {

class TransparentButton;

class TAbout final : public InfoWindow {
    Q_OBJECT

public:
    // Failures that escape its handlers go to the reporter.
    explicit TAbout(FailureReporter& reporter, QWidget* parent = nullptr);

    void CloseBtnClick();

private:
    FailureReporter& m_reporter;
    TransparentButton* m_closeBtn = nullptr;
};

}  // namespace tavrel
