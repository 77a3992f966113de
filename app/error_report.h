#pragma once
// The general error report: every failure that escapes a handler is shown in a message
// box titled "Tavrel" with a stop icon and OK, and the program goes on.

#include <exception>
#include <memory>
#include <string>

#include <QPixmap>
#include <QString>

class QMessageBox;
class QWidget;

namespace tavrel {

// The message as the report shows it: a full stop is appended when the message is not
// empty and its last byte is greater than the full stop's.
std::string withReportFullStop(const std::string& message);

// Shows the program's modal message boxes. Tests put one of their own in its place so
// nothing blocks on a box and the exact texts can be asserted.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // The general error report: title, stop icon, the text, one OK button.
    virtual void showErrorReport(const QString& title, const QString& text) = 0;
    // The launch error dialog: "Error", stop icon, the text as given, one OK button.
    virtual void showLaunchError(const QString& text) = 0;
};

// The general error report as shown: a message box with the program's own stop mark,
// drawn for the box's pixel density, centred on the screen when it is shown.
std::unique_ptr<QMessageBox> makeErrorReport(const QString& title, const QString& text,
                                             QWidget* parent);

// The stop mark of both error windows, 32 x 32, for the widget's pixel density.
QPixmap stopMarkFor(const QWidget& widget);

class QtMessagePresenter final : public MessagePresenter {
public:
    void showErrorReport(const QString& title, const QString& text) override;
    void showLaunchError(const QString& text) override;
};

// Releases any mouse capture and shows the failure's message in the general error report.
void reportFailure(const std::exception& failure, MessagePresenter& presenter);

}  // namespace tavrel
