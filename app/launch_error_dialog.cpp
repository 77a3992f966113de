/*
 * Builds a modal error window whose size follows from its text: the text is measured first, the
 * label is fixed to that size, and the layout fixes the dialog around it. The dialog is centred
 * when shown and again if its size changes while visible.
 */
#include "app/launch_error_dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "app/error_report.h"
#include "widgets/window_look.h"

namespace tavrel {

LaunchErrorDialog::LaunchErrorDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Error"));
    setModal(true);
    setObjectName(QStringLiteral("LaunchErrorDialog"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("LaunchErrorIcon"));
    icon->setPixmap(stopMarkFor(*this));
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignTop);

    // A carriage return and line feed starts a new line.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text = new QLabel(shown, this);
    m_text->setObjectName(QStringLiteral("LaunchErrorText"));
    // Plain text keeps Qt from reading a message with angle brackets as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // With 1920 pixels available, lines wrap at 960; without a screen the limit is 400.
    const int maxWidth = screen ? screen->availableGeometry().width() / 2 : 400;
    // The height of 10000 is just room to measure in; the result is the space the wrapped text
    // takes. Text measured at 300 by 26 gives a label of 302 by 26.
    const QRect needed = QFontMetrics(m_text->font())
                             .boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap, shown);
    m_text->setFixedSize(needed.width() + 2, needed.height());

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("LaunchErrorOk"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Escape rejects a QDialog, so OK is the cancel button as well.
}

// Returns the text as displayed, with line feeds where the caller passed carriage return and line
// feed.
QString LaunchErrorDialog::text() const {
    return m_text->text();
}

void LaunchErrorDialog::showEvent(QShowEvent* event) {
    // QDialog places itself relative to its parent here, so centring has to come afterwards.
    QDialog::showEvent(event);
    centreOnScreen(*this);
}

void LaunchErrorDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size()) {
        centreOnScreen(*this);
    }
}

}  // namespace tavrel
