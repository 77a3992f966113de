/*
 * Builds a window around a fixed-size content widget inside a scroll area, for subclasses to fill
 * through content and addTitle. Closing does not take QDialog's usual route: reject does nothing,
 * so closeEvent has to accept the event itself, and keyPressEvent absorbs Escape.
 */
#include "dialogs/info_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/label3d.h"
#include "widgets/system_colors.h"
#include "widgets/window_look.h"

namespace tavrel {

Label3D* InfoWindow::addTitle(const QString& text, QPoint topLeft) {
    constexpr int kTitleHeight = 33;
    constexpr int kTitleFontPx = 24;
    auto* title = new Label3D(m_content);
    title->setObjectName(QStringLiteral("Label3D2"));
    title->setStyle(Label3D::Style::RaisedHeavy);
    title->setFont(layoutFont(FontFace::ArialBlack, kTitleFontPx));
    title->setTextColor(QColor(0, 0, 128));
    title->setText(text);
    title->setAutoSize(false);
    // The width comes from sizeHint, so the font and the text must be set before this.
    title->setGeometry(QRect(topLeft, QSize(title->sizeHint().width(), kTitleHeight)));
    return title;
}

InfoWindow::InfoWindow(QSize outerSize, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    applyWindowFace(*this);
    const QSize client = classicClientSize(outerSize);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("ScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setBackgroundRole(QPalette::Window);

    // Created without a parent because setWidget below takes ownership of it.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("Content"));
    m_content->setFixedSize(client);
    m_content->setAutoFillBackground(true);
    m_scrollArea->setWidget(m_content);
    m_scrollArea->viewport()->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    resize(client);
    centreOnScreen(*this);
}

void InfoWindow::reject() {}

void InfoWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's version calls reject and ignores the event if the window is still visible afterwards;
// with the empty reject above, the window could then not be closed.
void InfoWindow::closeEvent(QCloseEvent* event) {
    event->accept();
}

}  // namespace tavrel
