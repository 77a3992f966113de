#include "dialogs/info_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/window_look.h"

namespace tavrel {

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
    centreOnScreen(*this, outerSize);
}

void InfoWindow::reject() {}

void InfoWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InfoWindow::closeEvent(QCloseEvent* event) {
    event->accept();
}

}  // namespace tavrel
