#include "app/location_row.h"

#include "app/main_window_layout.h"
#include "colors/stored_color.h"
#include "widgets/accessibility.h"
#include "widgets/label3d.h"
#include "widgets/painted_panel.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"
#include "widgets/window_look.h"

namespace tavrel {

namespace L = MainWindowLayout;

namespace {

constexpr QColor kBlue{0, 0, 255};
constexpr QColor kBlack{0, 0, 0};
constexpr QColor kGrey{128, 128, 128};
// The double sunken edge of a row panel, which a cell does not draw over.
constexpr int kPanelBevel = 2;

// Creates a flat label with a placeholder text. An opaque label fills its background, which the
// date cells need to show the colour set by setDateBackground; the server and path captions are
// left transparent.
Label3D* caption(QWidget* parent, const QString& name, QPoint pos, const QFont& font,
                 const QColor& color, bool opaque) {
    auto* label = new Label3D(QStringLiteral("???"), parent);
    label->setObjectName(name);
    label->setStyle(Label3D::Style::Flat);
    label->setFont(font);
    label->setTextColor(color);
    label->setOpaque(opaque);
    label->setBackgroundColor(SystemColor::BtnFace);
    label->move(pos);
    return label;
}

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

LocationRow::LocationRow(int slot, const CellColors& colors, const QString& hitAreaName,
                         const QString& serverPlaceholder, QWidget* parent)
    : QWidget(parent), m_slot(slot), m_colors(colors), m_panel(new PaintedPanel(this)) {
    setObjectName(QStringLiteral("LocationRow%1").arg(slot));
    m_panel->setObjectName(QStringLiteral("RowPanel%1").arg(slot));
    m_panel->setFrame({PaintedPanel::lowered(), PaintedPanel::lowered()});
    m_panel->resize(L::kRowPanelSizeAsBuilt);
    connect(m_panel, &PaintedPanel::clicked, this, &LocationRow::clicked);

    m_serverCaption =
        caption(m_panel, QStringLiteral("ServerCaption%1").arg(slot), L::kServerCaptionPos,
                layoutFont(FontFace::MsSansSerif, L::kSmallFontPx, true), kBlack, false);
    m_serverCaption->setText(serverPlaceholder);
    m_pathCaption = caption(m_panel, QStringLiteral("PathCaption%1").arg(slot), L::kPathCaptionPos,
                            layoutFont(FontFace::MsSansSerif, L::kSmallFontPx), kBlue, false);
    for (int f = 0; f < kFileSlotCount; ++f) {
        const auto i = static_cast<std::size_t>(f);
        auto* separator = new PaintedPanel(m_panel);
        setAccessibleRole(*separator, QAccessible::Separator);
        separator->setColor(kGrey);
        separator->setGeometry(L::kSeparatorRects[i]);
        m_dateCells[i] =
            caption(m_panel, QStringLiteral("DateCell%1_%2").arg(slot).arg(f + 1),
                    L::kDateCellPos[i], layoutFont(FontFace::Arial, L::kSmallFontPx), kBlue, true);
        m_sizeCells[i] =
            caption(m_panel, QStringLiteral("SizeCell%1_%2").arg(slot).arg(f + 1),
                    L::kSizeCellPos[i], layoutFont(FontFace::Arial, L::kSmallFontPx), kBlue, true);
        // A cell reaches up to the next column's separator, the last one to the panel's
        // bevel: a wider text is drawn condensed rather than cut off there.
        const int end = i + 1 < L::kSeparatorRects.size()
                            ? L::kSeparatorRects[i + 1].left()
                            : L::kRowPanelSizeAsBuilt.width() - kPanelBevel;
        m_dateCells[i]->setFitWidth(end - L::kDateCellPos[i].x());
        m_sizeCells[i]->setFitWidth(end - L::kSizeCellPos[i].x());
    }

    // Above everything else of the row, so every click on the row reaches it.
    m_hitArea = new TransparentButton(m_panel);
    m_hitArea->setObjectName(hitAreaName);
    m_hitArea->setFocusPolicy(Qt::NoFocus);
    m_hitArea->setGeometry(L::kHitAreaRect);
    m_hitArea->raise();
    connect(m_hitArea, &TransparentButton::clicked, this, &LocationRow::clicked);
    resize(L::kRowPanelSizeAsBuilt);

    // For assistive technology the row is a group named after its location, and the hit
    // area the button that checks it.
    setAccessibleRole(*this, QAccessible::Grouping);
    connect(m_serverCaption, &Label3D::textChanged, this, &LocationRow::nameAfterLocation);
    connect(m_pathCaption, &Label3D::textChanged, this, &LocationRow::nameAfterLocation);
    nameAfterLocation();
}

void LocationRow::setHitAreaTop(int top) {
    // Just the position changes. resizeEvent sets the hit area's size and not its place, so this
    // top survives later resizing.
    m_hitArea->move(L::kHitAreaRect.left(), top);
}

void LocationRow::nameAfterLocation() {
    const QString server = m_serverCaption->text().trimmed();
    const QString path = m_pathCaption->text().trimmed();
    const QString location =
        server.isEmpty() || path.isEmpty() ? server + path : server + QStringLiteral(", ") + path;
    setAccessibleName(location);
    m_hitArea->setAccessibleName(QStringLiteral("Check ") + location);
    // The cells say what they show as their values; their names tell where they stand.
    const QString where =
        server.isEmpty() || path.isEmpty() ? server + path : server + QLatin1Char(' ') + path;
    for (int f = 1; f <= kFileSlotCount; ++f) {
        const QString column = QStringLiteral("File %1").arg(f);
        dateCell(f)->setAccessibleName(where + QStringLiteral(", ") + column +
                                       QStringLiteral(" date"));
        sizeCell(f)->setAccessibleName(where + QStringLiteral(", ") + column +
                                       QStringLiteral(" size"));
    }
}

void LocationRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The container stretches the row panel; the hit area follows so that a click on the
    // added width still checks the row.
    m_panel->resize(size());
    m_hitArea->resize(width(), L::kHitAreaRect.height());
}

void LocationRow::setPathCaption(const std::string& text) {
    m_pathCaption->setText(utf8(text));
}

void LocationRow::setDateText(int f, const std::string& text) {
    // dateCell uses at(), so a file slot outside 1 to 3 throws std::out_of_range instead of
    // touching another cell.
    dateCell(f)->setText(utf8(text));
}

void LocationRow::setSizeText(int f, const std::string& text) {
    sizeCell(f)->setText(utf8(text));
}

void LocationRow::showDateTextNormal(int f) {
    dateCell(f)->setTextColor(widgetColor(kColorWindowText));
}

void LocationRow::showCellStatus(int f, CellStatus status) {
    const CellLook look = cellLookOf(m_slot, status, m_colors);
    dateCell(f)->setBackgroundColor(widgetColor(look.background));
    // The check marks an old copy by its background alone; say it in words too.
    dateCell(f)->setAccessibleDescription(
        look.background == kColorButtonFace ? QString() : QStringLiteral("old"));
    if (look.textColor) {
        dateCell(f)->setTextColor(widgetColor(*look.textColor));
    }
}

void LocationRow::repaintPathCaption() {
    // repaint() draws at once, whereas update() would wait for the event loop; progress can so be
    // seen while a check is still running.
    m_pathCaption->repaint();
}

void LocationRow::repaintDateCells() {
    for (auto* cell : m_dateCells) {
        cell->repaint();
    }
}

void LocationRow::repaintDateCell(int f) {
    dateCell(f)->repaint();
}

}  // namespace tavrel
