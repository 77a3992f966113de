#include "app/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QResizeEvent>
#include <QWidget>

#include "app/launch_error_dialog.h"
#include "resources/artwork.h"
#include "widgets/window_look.h"

namespace tavrel {

std::string withReportFullStop(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

namespace {

// A message box centred on the screen, as every window of the program is, rather than
// over its parent.
class CentredMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text
        centreOnScreen(*this);
    }
    // The box cannot be resized by the user; a size of its own once shown (its layout
    // settling after the window system's answer) keeps it centred.
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size()) {
            centreOnScreen(*this);
        }
    }
};

}  // namespace

QPixmap stopMarkFor(const QWidget& widget) {
    return QPixmap::fromImage(
        artworkImage(Artwork::Stop, kPictureSize, widget.devicePixelRatioF()));
}

std::unique_ptr<QMessageBox> makeErrorReport(const QString& title, const QString& text,
                                             QWidget* parent) {
    auto box = std::make_unique<CentredMessageBox>(QMessageBox::Critical, title, text,
                                                   QMessageBox::Ok, parent);
    // The style's stop icon is a small bitmap that blurs or blocks when scaled; the
    // program's own mark is drawn for the screen's density.
    box->setIconPixmap(stopMarkFor(*box));
    return box;
}

void QtMessagePresenter::showErrorReport(const QString& title, const QString& text) {
    const std::unique_ptr<QMessageBox> box =
        makeErrorReport(title, text, QApplication::activeWindow());
    box->exec();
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
