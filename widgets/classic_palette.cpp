/*
 * Builds a fixed light palette, keeps it in force for the whole application, and measures the
 * contrast between colours. applyClassicPalette() sets the palette and then installs one event
 * filter on the application object, which sets it again whenever a different one arrives. The
 * contrast functions stand apart and share no state with the palette code.
 */
#include "widgets/classic_palette.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>

#include "widgets/system_colors.h"

namespace tavrel {

QPalette classicPalette() {
    // classicSystemColor() is asked without a palette, so the result does not depend on the one
    // the application holds at the moment.
    const auto c = [](SystemColor which) { return classicSystemColor(which); };
    QPalette palette;
    // Roles are stored separately for each group, so all three are filled. The disabled group
    // differs only in its grey texts and in a Base that takes the button face instead of the
    // window colour.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c(SystemColor::GrayText) : c(SystemColor::WindowText);
        palette.setColor(group, QPalette::Window, c(SystemColor::BtnFace));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base,
                         disabled ? c(SystemColor::BtnFace) : c(SystemColor::Window));
        palette.setColor(group, QPalette::AlternateBase, c(SystemColor::Light3D));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, c(SystemColor::GrayText));
        palette.setColor(group, QPalette::Button, c(SystemColor::BtnFace));
        palette.setColor(group, QPalette::ButtonText,
                         disabled ? c(SystemColor::GrayText) : c(SystemColor::BtnText));
        palette.setColor(group, QPalette::BrightText, c(SystemColor::BtnHighlight));
        palette.setColor(group, QPalette::Light, c(SystemColor::BtnHighlight));
        palette.setColor(group, QPalette::Midlight, c(SystemColor::Light3D));
        palette.setColor(group, QPalette::Dark, c(SystemColor::BtnShadow));
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Shadow, c(SystemColor::DkShadow3D));
        palette.setColor(group, QPalette::Highlight, c(SystemColor::Highlight));
        palette.setColor(group, QPalette::HighlightedText, c(SystemColor::HighlightText));
        palette.setColor(group, QPalette::ToolTipBase, c(SystemColor::InfoBk));
        palette.setColor(group, QPalette::ToolTipText, c(SystemColor::InfoText));
        palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return palette;
}

namespace {

constexpr const char* kKeeperName = "tavrel_classic_palette_keeper";

// Puts the classic palette back whenever the application's palette is replaced, as a
// desktop integration does when the user switches the desktop's colour scheme.
class ClassicPaletteKeeper final : public QObject {
public:
    explicit ClassicPaletteKeeper(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kKeeperName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The comparison lets the classic palette itself pass without being set again. The flag
        // covers the time inside setPalette(), which can raise this same event before it returns;
        // without it the filter could re-enter itself.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_restoring &&
            QApplication::palette() != classicPalette()) {
            m_restoring = true;
            QApplication::setPalette(classicPalette());
            m_restoring = false;
        }
        // The base class returns false, so the event still reaches the application and any other
        // filters.
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_restoring = false;
};

}  // namespace

void applyClassicPalette() {
    QApplication::setPalette(classicPalette());
    // The object name marks a keeper that is already installed, so repeated calls add no second
    // one. The keeper is a child of the application and is destroyed with it. If no application
    // object exists yet, the palette is set but nothing guards it until a later call.
    if (qApp != nullptr && qApp->findChild<QObject*>(QLatin1String(kKeeperName)) == nullptr) {
        qApp->installEventFilter(new ClassicPaletteKeeper(qApp));
    }
}

namespace {

double relativeLuminance(const QColor& color) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        // Undoes the sRGB transfer curve, which is linear near black: channel values 0 to 10 take
        // the first branch and 11 to 255 the power.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Ordering by luminance makes the result the same whichever colour comes first, and the 0.05
    // terms keep the divisor above zero. Mid grey (128, 128, 128) has a luminance of about 0.216,
    // so against white it gives 1.05 / 0.266, or about 3.95.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tavrel
