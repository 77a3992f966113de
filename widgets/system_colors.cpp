/*
 * Answers what colour a desktop scheme entry has, either from a palette or from a fixed table.
 * WidgetColor::resolve() comes to the palette lookup each time it needs a system entry, and that
 * lookup turns to the fixed table for entries without a matching role. Nothing is cached, so a
 * changed palette shows at the next call. Both switches list every entry without a default, so a
 * new entry needs a case in each.
 */
#include "widgets/system_colors.h"

namespace tavrel {

namespace {

// Reads the Active group whatever state the widget is in, so a disabled or unfocused widget gets
// the same shades as an active one.
QColor fromPalette(QPalette::ColorRole role, const QPalette& p) {
    return p.color(QPalette::Active, role);
}

}  // namespace

QColor systemColor(SystemColor which, const QPalette& p) {
    switch (which) {
        case SystemColor::Menu:
            // Window and Button are separate roles, so Menu and BtnFace can differ;
            // applyWindowFace() sets both to one colour.
            return fromPalette(QPalette::Window, p);
        case SystemColor::Window:
            return fromPalette(QPalette::Base, p);
        case SystemColor::MenuText:
            return fromPalette(QPalette::WindowText, p);
        case SystemColor::WindowText:
            return fromPalette(QPalette::Text, p);
        case SystemColor::Highlight:
            return fromPalette(QPalette::Highlight, p);
        case SystemColor::HighlightText:
            return fromPalette(QPalette::HighlightedText, p);
        case SystemColor::BtnFace:
            return fromPalette(QPalette::Button, p);
        case SystemColor::BtnShadow:
            return fromPalette(QPalette::Dark, p);
        case SystemColor::GrayText:
            // The one entry read from the Disabled group, since greyed text is how that group
            // draws Text.
            return p.color(QPalette::Disabled, QPalette::Text);
        case SystemColor::BtnText:
            return fromPalette(QPalette::ButtonText, p);
        case SystemColor::BtnHighlight:
            return fromPalette(QPalette::Light, p);
        case SystemColor::DkShadow3D:
            return fromPalette(QPalette::Shadow, p);
        case SystemColor::Light3D:
            return fromPalette(QPalette::Midlight, p);
        case SystemColor::InfoText:
            return fromPalette(QPalette::ToolTipText, p);
        case SystemColor::InfoBk:
            return fromPalette(QPalette::ToolTipBase, p);
        case SystemColor::ScrollBar:
        case SystemColor::Background:
        case SystemColor::ActiveCaption:
        case SystemColor::InactiveCaption:
        case SystemColor::WindowFrame:
        case SystemColor::CaptionText:
        case SystemColor::ActiveBorder:
        case SystemColor::InactiveBorder:
        case SystemColor::AppWorkSpace:
        case SystemColor::InactiveCaptionText:
            // Parts of the desktop a palette has no role for.
            return classicSystemColor(which);
    }
    // The desktop answers black for an entry it does not have.
    return QColor(0, 0, 0);
}

// Takes no palette, so Highlight is navy here even where systemColor() returns a theme's own
// selection colour.
QColor classicSystemColor(SystemColor which) {
    switch (which) {
        case SystemColor::ScrollBar:
        case SystemColor::Menu:
        case SystemColor::ActiveBorder:
        case SystemColor::InactiveBorder:
        case SystemColor::BtnFace:
        case SystemColor::InactiveCaptionText:
            return QColor(192, 192, 192);
        case SystemColor::Background:
            return QColor(0, 128, 128);
        case SystemColor::ActiveCaption:
        case SystemColor::Highlight:
            return QColor(0, 0, 128);
        case SystemColor::InactiveCaption:
        case SystemColor::AppWorkSpace:
        case SystemColor::BtnShadow:
        case SystemColor::GrayText:
            return QColor(128, 128, 128);
        case SystemColor::Window:
        case SystemColor::CaptionText:
        case SystemColor::HighlightText:
        case SystemColor::BtnHighlight:
            return QColor(255, 255, 255);
        case SystemColor::WindowFrame:
        case SystemColor::MenuText:
        case SystemColor::WindowText:
        case SystemColor::BtnText:
        case SystemColor::DkShadow3D:
        case SystemColor::InfoText:
            return QColor(0, 0, 0);
        case SystemColor::Light3D:
            // About halfway between the button face (192) and the highlight (255).
            return QColor(223, 223, 223);
        case SystemColor::InfoBk:
            return QColor(255, 255, 225);
    }
    // Reached only by a value outside the enum, such as 25 cast to SystemColor; the entries run
    // from 0 to 24.
    return QColor(0, 0, 0);
}

}  // namespace tavrel
