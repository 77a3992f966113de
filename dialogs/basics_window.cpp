#include "dialogs/basics_window.h"

#include <array>

#include <QPlainTextEdit>
#include <QStringList>

#include "resources/artwork.h"
#include "widgets/handler_guard.h"
#include "widgets/label3d.h"
#include "widgets/painted_panel.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"
#include "widgets/window_look.h"

namespace tavrel {

namespace {

// The window as built: positions relative to the client area, sizes width x height.
constexpr QSize kOuterSize{456, 352};
constexpr QPoint kTitlePos{10, -1};
constexpr QRect kMemoRect{11, 33, 429, 129};
// "MS Sans Serif" 9-point: a raster face without that size, drawn with its 8-point
// (11-pixel) glyphs, the size the text was laid out in.
constexpr int kMemoFontPx = 11;
constexpr QRect kLegendRect{11, 175, 429, 107};
constexpr QRect kCloseButtonRect{406, 288, 34, 33};

// The legend: five lines of a sample cell, right-aligned at one edge, and its explanation.
constexpr int kLegendFontPx = 11;
constexpr int kSampleRight = 119;  // the right edge of every sample
constexpr int kExplanationLeft = 130;
enum class SampleLook { Normal, Old, Warning, Unchecked };
struct LegendLine {
    const char* sampleName;
    int top;
    const char* sampleText;
    SampleLook look;
    const char* explanationName;
    const char* explanationText;
};
constexpr std::array<LegendLine, 5> kLegend{{
    {"Label9", 5, "07/23/1998 11:20:22AM", SampleLook::Normal, "Label14",
     "=   File Date and time last updated considered normal."},
    {"Label10", 25, "07/23/1998 11:20:22AM", SampleLook::Old, "Label15",
     "=   File Date and time last updated considered old."},
    {"Label11", 45, "cannot access file", SampleLook::Warning, "Label16",
     "=   Do not have rights to access file."},
    {"Label12", 65, "unreachable", SampleLook::Warning, "Label17",
     "=   Location of file not accessable."},
    {"Label13", 85, "unchecked", SampleLook::Unchecked, "Label18",
     "=   File not checked for date and time."},
}};

constexpr QColor kBlack{0, 0, 0};
constexpr QColor kWhite{255, 255, 255};
constexpr QColor kYellow{255, 255, 0};
constexpr QColor kRed{255, 0, 0};

// The legend: a white panel inside a sunken client edge (the outer shadow and highlight,
// the inner dark shadow and light), with a raised bevel inside that. Children are placed
// relative to the inside of the client edge.
constexpr int kLegendClientEdge = 2;

PaintedPanel* makeLegendPanel(QWidget* parent) {
    auto* panel = new PaintedPanel(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setColor(kWhite);
    panel->setFrame({PaintedPanel::lowered(),
                     {SystemColor::DkShadow3D, SystemColor::Light3D},
                     PaintedPanel::raised()});
    return panel;
}

Label3D* makeCaption(QWidget* parent, const char* name, const QString& text, const QFont& font,
                     const QColor& color) {
    auto* label = new Label3D(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setStyle(Label3D::Style::Flat);
    label->setFont(font);
    label->setTextColor(color);
    label->setText(text);
    return label;
}

}  // namespace

QStringList TBasics::helpLines() {
    return {
        QStringLiteral(
            "The purpose of Tavrel is to compare file Dates and Sizes at multiple locations "),
        QStringLiteral("with ease.  The application supports any supported directory/file "
                       "location syntax that "),
        QStringLiteral("Windows 95/98/NT supports."),
        QString(),
        QStringLiteral("Examples:"),
        QStringLiteral("\\\\server\\volume\\directory1\\directory2\\filename.ext"),
        QStringLiteral("server/volume:directory1/directory2/filename.ext"),
        QStringLiteral("c:\\directory\\filename.ext"),
        QStringLiteral("c:\\directory\\The File Name.ext"),
    };
}

TBasics::TBasics(FailureReporter& reporter, QWidget* parent)
    : InfoWindow(kOuterSize, parent), m_reporter(reporter) {
    setObjectName(QStringLiteral("Basics"));
    setWindowTitle(QStringLiteral("  "));
    setAccessibleName(QStringLiteral("Tavrel Basics"));  // the title bar shows no title
    QWidget* area = content();

    addTitle(QStringLiteral("Tavrel Basics:"), kTitlePos);

    m_memo = new QPlainTextEdit(area);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setAccessibleName(QStringLiteral("Help text"));
    m_memo->setGeometry(kMemoRect);
    m_memo->setFont(layoutFont(FontFace::MsSansSerif, kMemoFontPx));
    m_memo->setPlainText(helpLines().join(QLatin1Char('\n')));
    m_memo->setReadOnly(true);
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setFocusPolicy(Qt::ClickFocus);  // selectable and copyable, but no Tab stop

    auto* legend = makeLegendPanel(area);
    legend->setAccessibleName(QStringLiteral("Legend"));
    legend->setGeometry(kLegendRect);
    const QFont sampleFont = layoutFont(FontFace::Arial, kLegendFontPx);
    const QFont explanationFont = layoutFont(FontFace::Arial, kLegendFontPx, true);
    const QPoint inside(kLegendClientEdge, kLegendClientEdge);
    for (const LegendLine& line : kLegend) {
        const bool warning = line.look == SampleLook::Warning;
        Label3D* sample = makeCaption(legend, line.sampleName, QString::fromUtf8(line.sampleText),
                                      sampleFont, warning ? kRed : kBlack);
        switch (line.look) {
            case SampleLook::Old:
                sample->setOpaque(true);
                sample->setBackgroundColor(kYellow);
                break;
            case SampleLook::Unchecked:
                // The look of a date cell that was not checked: embossed grey on the face.
                sample->setOpaque(true);
                sample->setBackgroundColor(SystemColor::BtnFace);
                sample->setEnabled(false);
                break;
            case SampleLook::Normal:
            case SampleLook::Warning:
                break;
        }
        sample->move(inside + QPoint(kSampleRight - sample->width(), line.top));
        Label3D* explanation =
            makeCaption(legend, line.explanationName, QString::fromUtf8(line.explanationText),
                        explanationFont, kBlack);
        explanation->move(inside + QPoint(kExplanationLeft, line.top));
    }

    m_closeBtn = makePictureButton(area, QStringLiteral("CloseBtn"), kCloseButtonRect,
                                   QStringLiteral("Close"), artworkImage(Artwork::Close));
    connect(m_closeBtn, &TransparentButton::clicked, this,
            guardedSlot(m_reporter, [this] { HemisphereButton1Click(); }));
}

void TBasics::HemisphereButton1Click() {
    close();
}

}  // namespace tavrel
