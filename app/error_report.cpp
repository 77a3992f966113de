#include "app/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "app/launch_error_dialog.h"

namespace tavrel {

std::string withReportFullStop(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void QtMessagePresenter::showErrorReport(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void QtMessagePresenter::showLaunchError(const QString& text) {
    LaunchErrorDialog dialog(text, QApplication::activeWindow());
    dialog.exec();
}

void reportFailure(const std::exception& failure, MessagePresenter& presenter) {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    const QString text = QString::fromStdString(withReportFullStop(failure.what()));
    presenter.showErrorReport(QStringLiteral("Tavrel"), text);
}

}  // namespace tavrel
