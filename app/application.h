#pragma once
// The application object. Its event guard catches every failure that escapes an event
// handler, in any window and any nested event loop, and shows the general error report.

#include <QApplication>

#include "app/error_report.h"

namespace tavrel {

class TavrelApplication final : public QApplication {
    Q_OBJECT
public:
    TavrelApplication(int& argc, char** argv);
    ~TavrelApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The presenter the guard reports through; the application does not own it.
    void setPresenter(MessagePresenter* presenter) { m_presenter = presenter; }
    MessagePresenter& presenter();

private:
    QtMessagePresenter m_defaultPresenter;
    MessagePresenter* m_presenter = nullptr;
};

}  // namespace tavrel
