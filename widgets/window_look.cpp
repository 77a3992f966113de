#include "widgets/window_look.h"

#include <utility>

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

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef TAVREL_HAVE_XCB
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>
#endif

#include "widgets/classic_palette.h"
#include "widgets/system_colors.h"

namespace tavrel {

namespace {

constexpr int kClassicBorder = 4;
constexpr int kClassicTitleBar = 19;

#ifdef TAVREL_HAVE_XCB
// The frame extents (left, right, top, bottom) the window manager has set on the window,
// or nothing while it has set none.
std::optional<QMargins> x11FrameExtents(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return std::nullopt;
    }
    xcb_connection_t* connection = x11->connection();
    static const xcb_atom_t extentsAtom = [connection] {
        const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }();
    if (extentsAtom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> extents;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const qreal ratio = window.devicePixelRatioF();
        extents = QMargins(qRound(v[0] / ratio), qRound(v[2] / ratio), qRound(v[1] / ratio),
                           qRound(v[3] / ratio));
    }
    std::free(reply);
    return extents;
}
#endif

// The window's frame as the window system draws it. On Windows that is the window
// rectangle the system has: the frame margins the toolkit derives from the window's style
// can leave out borders the system draws (under Wine, the bottom border). Elsewhere the
// toolkit's frame geometry, which follows the window manager's frame extents.
QRect frameOf(const QWidget& window) {
#ifdef Q_OS_WIN
    if (window.windowHandle() != nullptr) {
        RECT outer{};
        if (GetWindowRect(reinterpret_cast<HWND>(window.winId()), &outer) != 0) {
            const qreal ratio = window.devicePixelRatioF();
            return QRectF(QPointF(outer.left / ratio, outer.top / ratio),
                          QSizeF((outer.right - outer.left) / ratio,
                                 (outer.bottom - outer.top) / ratio))
                .toRect();
        }
    }
#elif defined(TAVREL_HAVE_XCB)
    // The toolkit learns the frame extents the window manager sets lazily and can miss
    // them while the window is being managed; they are read from the window itself.
    if (window.windowHandle() != nullptr &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const auto margins = x11FrameExtents(window)) {
            return window.geometry().marginsAdded(*margins);
        }
    }
#endif
    return window.frameGeometry();
}

// The frame's size: the window system's frame once it is known, else the classic frame
// around the window's client area.
QSize frameSizeOf(const QWidget& window) {
    const QSize framed = frameOf(window).size();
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
#ifdef Q_OS_WIN
        // The window rectangle is moved itself, so the point is its corner whatever
        // frame the toolkit reckons with.
        const qreal ratio = window.devicePixelRatioF();
        if (SetWindowPos(reinterpret_cast<HWND>(window.winId()), nullptr,
                         qRound(topLeft.x() * ratio), qRound(topLeft.y() * ratio), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0) {
            return;
        }
#endif
        native->setFramePosition(topLeft);
    } else {
        window.move(topLeft);
    }
}

// Keeps the window centred by its real frame until the window system has settled it: a
// window manager under load frames, places and activates a new window in steps, in any
// order, and any of them may come after an earlier correction (a frame that becomes
// known late, a placement of its own after ours). The window counts as settled once it is
// active and its known frame stands centred on two looks in a row; from then on it is the
// user's to move.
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
        const QRect frame = frameOf(m_window);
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
            // Seen so twice, the second time on a later look: a move the toolkit makes as
            // it learns the frame right after the activation is caught by the second.
            if (m_window.isActiveWindow() && std::exchange(m_seenSettled, true)) {
                finish();
            }
            return;
        }
        m_seenSettled = false;
        if (m_corrections >= kMostCorrections) {
            finish();
            return;
        }
        // Where the window system took the last request as the client area's corner
        // rather than the frame's (it reckoned with a frame it had not yet drawn), the
        // next request makes up for exactly that; any other difference (a move of the
        // window manager's own) is met by asking for the centre again.
        const QPoint missed = frame.topLeft() - m_requested;
        const QPoint border = m_window.geometry().topLeft() - frame.topLeft();
        const bool tookAsClient = m_corrections > 0 && missed == border && !missed.isNull();
        const QPoint request = tookAsClient ? wanted - missed : wanted;
        ++m_corrections;
        m_pending = true;
        m_waits = 0;
        m_before = frame.topLeft();
        m_requested = request;
        placeFrame(m_window, request);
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
    bool m_seenSettled = false;
    int m_waits = 0;
    QPoint m_before;
    QPoint m_requested;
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
    // A window already on the screen is left to the watch: a request of our own while the
    // window manager is still framing it could be taken by the wrong frame.
    const bool onScreen = window.windowHandle() != nullptr && window.windowHandle()->isExposed();
    const bool framed = frameOf(window).size() != window.size();
#ifdef Q_OS_WIN
    // Windows is asked to place the window rectangle itself once the window exists (as it
    // is shown, before it is drawn); a position given before would be fixed up by the
    // toolkit's own reckoning of the frame after that.
    const bool placeNow = window.isVisible() && !framed && !onScreen;
#else
    const bool placeNow = !window.isVisible() || (!framed && !onScreen);
#endif
    if (placeNow) {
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
