#pragma once
// The Basics window: a short help text and a legend of what the cells of the main window
// show. It reads and writes no setting.

#include "dialogs/info_window.h"

class QPlainTextEdit;

namespace tavrel {

class TransparentButton;

class TBasics final : public InfoWindow {
    Q_OBJECT

public:
    explicit TBasics(QWidget* parent = nullptr);

    // The help text, line by line.
    static QStringList helpLines();

    void HemisphereButton1Click();

private:
    QPlainTextEdit* m_memo = nullptr;
    TransparentButton* m_closeBtn = nullptr;
};

}  // namespace tavrel
