#include "widgets/window_look.h"

#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMargins>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QString>
#include <QTimer>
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

// Keeps the window centred by its real frame until the window system has settled it: a
// window manager under load frames, places and activates a new window in steps, in any
// order, and any of them may come after an earlier correction (a frame that becomes
// known late, a placement of its own after ours). The window counts as settled once it is
// active and its known frame stands centred; from then on it is the user's to move.
// Every move, resize and activation until then is checked, and so, every few
// milliseconds, is the frame, since its size becoming known (the window manager's frame
// extents) reaches the window as no event of its own. A window manager that refuses the
// position is given up on after a few corrections, and one that never activates the
// window after a few hundred looks, rather than fought.
class FrameCentring final : public QObject {
public:
    static constexpr const char* kName = "FrameCentring";

    explicit FrameCentring(QWidget& window) : QObject(&window), m_window(window) {
        setObjectName(QString::fromLatin1(kName));
        m_poll.setInterval(kPollInterval);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (++m_polls > kMostPolls) {
                finish();
                return;
            }
            check();
        });
    }

    // Starts watching a window that is shown (by the Show event, or by centreOnScreen
    // when it runs as the window is being shown).
    void watch() {
        m_polls = 0;
        m_corrections = 0;
        if (!m_poll.isActive()) {
            m_poll.start();
        }
        check();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window) {
            return false;
        }
        switch (event->type()) {
            case QEvent::Show:
                watch();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                check();
                break;
            default:
                break;
        }
        return false;
    }

private:
    static constexpr int kPollInterval = 10;  // milliseconds
    static constexpr int kMostPolls = 500;
    static constexpr int kMostCorrections = 8;
    static constexpr int kMostWaits = 50;  // looks at an unmoved window before asking again

    void check() {
        if (!m_window.isVisible()) {
            return;
        }
        const QRect frame = m_window.frameGeometry();
        if (frame.size() == m_window.size()) {
            return;  // not framed yet: the classic estimate stands until the frame is known
        }
        if (m_pending) {
            // A move is asynchronous: the answer to the last request is awaited before the
            // next, else requests pile up on positions not yet reached.
            if (frame.topLeft() == m_before && ++m_waits <= kMostWaits) {
                return;
            }
            m_pending = false;
        }
        const QPoint wanted = centredFramePos(m_window, frame.size());
        if (frame.topLeft() == wanted) {
            if (m_window.isActiveWindow()) {
                finish();
            }
            return;
        }
        if (m_corrections >= kMostCorrections) {
            finish();
            return;
        }
        ++m_corrections;
        m_pending = true;
        m_waits = 0;
        m_before = frame.topLeft();
        placeFrame(m_window, wanted);
    }

    void finish() {
        m_poll.stop();
        m_window.removeEventFilter(this);
        deleteLater();
    }

    QWidget& m_window;
    QTimer m_poll;
    int m_polls = 0;
    int m_corrections = 0;
    bool m_pending = false;
    int m_waits = 0;
    QPoint m_before;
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
    // The 8-point "MS Sans Serif" bitmap cut matches FreeSans at its own height; its
    // 10-point cut (13 pixels) runs wider, as wide as FreeSans at 14 pixels ("Location /
    // UNC Path" bold: 139 pixels there, 127 at 13). Where the face itself is installed,
    // it is taken at its own size.
    if (face == FontFace::MsSansSerif && pixelHeight == 13 &&
        QFontInfo(font).family() == QLatin1String("FreeSans")) {
        font.setPixelSize(14);
    }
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
    // Only a FrameCentring takes its name among the window's direct children.
    auto* centring = static_cast<FrameCentring*>(window.findChild<QObject*>(
        QString::fromLatin1(FrameCentring::kName), Qt::FindDirectChildrenOnly));
    if (centring == nullptr) {
        centring = new FrameCentring(window);
        window.installEventFilter(centring);
    }
    // A window not yet framed is placed by the classic frame, so that it first appears
    // (nearly) centred; a framed one is moved by its real frame, each move awaited.
    const bool framed = window.frameGeometry().size() != window.size();
    if (!window.isVisible() || !framed) {
        placeFrame(window, centredFramePos(window, frameSizeOf(window)));
    }
    if (window.isVisible()) {
        centring->watch();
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
