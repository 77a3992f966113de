#include "widgets/window_look.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QWindow>

#include "widgets/classic_palette.h"
#include "widgets/system_colors.h"

namespace tavrel {

namespace {

constexpr int kClassicBorder = 4;
constexpr int kClassicTitleBar = 19;

// The frame's size: the window system's frame once it is known, else the classic frame
// around the window's client area.
QSize frameSizeOf(const QWidget& window) {
    const QSize framed = window.frameGeometry().size();
    if (framed != window.size()) {
        return framed;
    }
    return window.size().grownBy(QMargins(kClassicBorder, kClassicBorder + kClassicTitleBar,
                                          kClassicBorder, kClassicBorder));
}

// The top-left corner of a frame of the given size centred on the window's screen.
QPoint centredFramePos(const QWidget& window, QSize frame) {
    const QWidget* anchor = window.parentWidget() ? window.parentWidget() : &window;
    QScreen* screen = anchor->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return window.pos();
    }
    const QRect area = screen->geometry();
    return {area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2};
}

// Puts the frame's top-left corner at the point. A window that exists already is moved
// through its native window, which takes the point as the frame's even while the frame
// is not known (QWidget::move would then place the client area there); before the window
// exists, QWidget::move keeps the point as the frame's.
void placeFrame(QWidget& window, QPoint topLeft) {
    if (QWindow* native = window.windowHandle()) {
        native->setFramePosition(topLeft);
    } else {
        window.move(topLeft);
    }
}

// Centres the window once more when its first move after being shown reveals the real
// frame, then removes itself. Where the frame is already centred it only removes itself.
class FrameCentring final : public QObject {
public:
    static constexpr const char* kName = "FrameCentring";

    explicit FrameCentring(QWidget& window) : QObject(&window), m_window(window) {
        setObjectName(QString::fromLatin1(kName));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && m_window.isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            m_window.frameGeometry().size() != m_window.size()) {
            const QPoint wanted = centredFramePos(m_window, m_window.frameGeometry().size());
            m_window.removeEventFilter(this);
            deleteLater();
            if (m_window.frameGeometry().topLeft() != wanted) {
                placeFrame(m_window, wanted);
            }
        }
        return false;
    }

private:
    QWidget& m_window;
};

}  // namespace

QFont layoutFont(FontFace face, int pixelHeight, bool bold, bool italic) {
    QFont font;
    switch (face) {
        case FontFace::TimesNewRoman:
            font.setFamilies(
                {QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")});
            font.setStyleHint(QFont::Serif);
            break;
        case FontFace::Arial:
        case FontFace::ArialBlack:
            font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
            font.setStyleHint(QFont::SansSerif);
            break;
        case FontFace::MsSansSerif:
            // FreeSans comes closest to the 8-point face's glyph widths (within 0.3
            // pixels on average at 11 pixels, lines within 1 per cent).
            font.setFamilies({QStringLiteral("FreeSans"), QStringLiteral("MS Sans Serif"),
                              QStringLiteral("Liberation Sans")});
            font.setStyleHint(QFont::SansSerif);
            break;
    }
    font.setPixelSize(pixelHeight);
    // Whole-pixel glyph advances, as the layouts were measured at 96 dpi: with fractional
    // ones a caption comes out a pixel or two wider than its place in the layout.
    font.setHintingPreference(QFont::PreferFullHinting);
    if (face == FontFace::ArialBlack) {
        // The family has no black cut; the matcher takes its heaviest, the bold.
        font.setWeight(QFont::Black);
    } else {
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
    }
    font.setItalic(italic);
    return font;
}

void applyWindowFace(QWidget& window) {
    // The window keeps the classic scheme even where the application's palette was
    // replaced after start-up.
    QPalette palette = classicPalette();
    const QColor face = systemColor(SystemColor::BtnFace, palette);
    palette.setColor(QPalette::Window, face);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setFont(layoutFont(FontFace::MsSansSerif, 11));
}

void centreOnScreen(QWidget& window) {
    placeFrame(window, centredFramePos(window, frameSizeOf(window)));
    if (window.findChild<QObject*>(QString::fromLatin1(FrameCentring::kName),
                                   Qt::FindDirectChildrenOnly) == nullptr) {
        window.installEventFilter(new FrameCentring(window));
    }
}

QSize classicClientSize(QSize outerSize) {
    return {outerSize.width() - 2 * kClassicBorder,
            outerSize.height() - kClassicTitleBar - 2 * kClassicBorder};
}

void drawFrame(QPainter& painter, const QRect& r, const QColor& topLeft,
               const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace tavrel
