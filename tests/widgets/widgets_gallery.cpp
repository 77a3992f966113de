// Renders each widget in its telling states, and the artwork, to PNG files for people to
// look at. Usage: widgets_gallery [output directory] (default: ./widgets_gallery).

#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "colors/stored_color.h"
#include "resources/artwork.h"
#include "widgets/band_container.h"
#include "widgets/busy_animation.h"
#include "widgets/color_list.h"
#include "widgets/glyph_check_box.h"
#include "widgets/label3d.h"
#include "widgets/led_switch.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"

namespace {

using namespace tavrel;

// Where save() puts its files. main() sets it before it calls the first drawing function.
QDir g_out;

// Writes an image as a PNG under the given name, without extension. The zoom enlarges without
// smoothing, so at zoom 8 each pixel becomes a sharp 8 x 8 block and can be studied singly.
void save(const QImage& image, const QString& name, int zoom = 1) {
    const QImage scaled = zoom == 1 ? image
                                    : image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation);
    scaled.save(g_out.filePath(name + QStringLiteral(".png")));
}

// Grabs a widget on a plain button-face backdrop, so transparent parts show as the window would.
QImage grabOn(QWidget& widget, const QColor& backdrop) {
    // Format_ARGB32 images start uninitialised, so the fill is needed as well as being the
    // backdrop.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(backdrop);
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground keeps the widget's own window background from
    // covering the backdrop.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Puts a widget into its hover state without a real pointer. sendEvent() delivers the event before
// it returns, so a grab made right after shows the effect.
void hover(QWidget& widget) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&widget, &enter);
}

void artwork() {
    const struct {
        Artwork which;
        const char* name;
    } pictures[] = {{Artwork::About, "about"},
                    {Artwork::Basics, "basics"},
                    {Artwork::Preferences, "preferences"},
                    {Artwork::Close, "close"},
                    {Artwork::ProgramIcon, "icon"}};
    // A sheet: each picture at 32 on grey, the same magnified 4 times.
    QImage sheet(5 * 40 + 8, 40 + 8 + 5 * 0, QImage::Format_ARGB32);
    sheet.fill(QColor(192, 192, 192));
    QPainter painter(&sheet);
    // Cells are 40 wide, each picture inset by 4: the first starts at 8, the fifth at 168 and ends
    // at 200, inside the sheet's 208.
    int x = 4;
    for (const auto& p : pictures) {
        const QImage image = artworkImage(p.which);
        save(image, QStringLiteral("art_%1").arg(QLatin1String(p.name)));
        save(image, QStringLiteral("art_%1_x8").arg(QLatin1String(p.name)), 8);
        painter.drawImage(x + 4, 8, image);
        x += 40;
    }
    // The painter is ended before the sheet is read by save().
    painter.end();
    save(sheet, QStringLiteral("art_sheet"));
    save(sheet, QStringLiteral("art_sheet_x3"), 3);
    save(artworkImage(Artwork::ProgramIcon, 16), QStringLiteral("art_icon16_x8"), 8);
}

void labels() {
    QWidget host;
    host.resize(260, 90);
    // The labels aren't all opaque, so the host must paint its own background for them to stand
    // on.
    host.setAutoFillBackground(true);
    auto* raised = new Label3D(QStringLiteral("Location / UNC Path"), &host);
    QFont bold(QStringLiteral("Liberation Sans"));
    bold.setPixelSize(13);
    bold.setBold(true);
    raised->setFont(bold);
    raised->setTextColor(QColor(255, 0, 0));
    // No style is set on this one: it shows the label's default.
    raised->move(4, 4);
    auto* heavy = new Label3D(QStringLiteral("Tavrel Basics:"), &host);
    QFont black(QStringLiteral("DejaVu Sans"));
    black.setPixelSize(24);
    black.setWeight(QFont::Black);
    heavy->setFont(black);
    heavy->setStyle(Label3D::Style::RaisedHeavy);
    heavy->setTextColor(QColor(0, 0, 128));
    heavy->move(4, 24);
    auto* opaque = new Label3D(QStringLiteral("07/23/1998 11:20:22AM"), &host);
    opaque->setStyle(Label3D::Style::Flat);
    opaque->setOpaque(true);
    opaque->setBackgroundColor(QColor(255, 255, 0));
    opaque->move(4, 64);
    auto* disabled = new Label3D(QStringLiteral("unchecked"), &host);
    disabled->setStyle(Label3D::Style::Flat);
    // Being disabled changes how a flat caption is drawn: it gets an embossed copy.
    disabled->setEnabled(false);
    disabled->move(160, 64);
    // grab() paints the host with its children although the window is never shown.
    save(host.grab().toImage(), QStringLiteral("label3d"), 3);
}

void glyphs() {
    for (const auto& [state, name] : {std::pair{GlyphCheckBox::State::Unchecked, "unchecked"},
                                      std::pair{GlyphCheckBox::State::Checked, "checked"},
                                      std::pair{GlyphCheckBox::State::Grayed, "grayed"}}) {
        // The 19 x 14 glyph at zoom 8 and its 38 x 28 version at zoom 4 both come out at 152 x
        // 112, so the two files can be compared side by side.
        save(GlyphCheckBox::glyph(state), QStringLiteral("glyph_%1_x8").arg(QLatin1String(name)),
             8);
        // The same at twice the pixel ratio, magnified to the same size.
        save(GlyphCheckBox::glyph(state, 2.0),
             QStringLiteral("glyph_%1_ratio2_x4").arg(QLatin1String(name)), 4);
        GlyphCheckBox box;
        // The loop also sets the grayed state, so the box is told to allow it first.
        box.setAllowGrayed(true);
        box.setState(state);
        box.resize(GlyphCheckBox::kNarrowWidth, 17);
        save(grabOn(box, QColor(128, 128, 128)),
             QStringLiteral("checkbox_%1_x8").arg(QLatin1String(name)), 8);
    }
}

void buttons() {
    // Takes one button through rest, hover and pressed, saving a picture of each. The order
    // matters: nothing undoes a state, so rest must come first, and the pressed picture is taken
    // with the hover still on.
    const auto shoot = [](TransparentButton& button, const QString& name) {
        button.resize(40, 33);
        save(grabOn(button, QColor(128, 128, 128)), name + QStringLiteral("_rest"), 4);
        hover(button);
        save(grabOn(button, QColor(128, 128, 128)), name + QStringLiteral("_hover"), 4);
        button.setDown(true);
        save(grabOn(button, QColor(128, 128, 128)), name + QStringLiteral("_pressed"), 4);
    };
    for (const auto& [which, name] :
         {std::pair{Artwork::About, "about"}, std::pair{Artwork::Basics, "basics"},
          std::pair{Artwork::Preferences, "preferences"}, std::pair{Artwork::Close, "close"}}) {
        TransparentButton button;
        button.setPicture(artworkImage(which));
        shoot(button, QStringLiteral("button_%1").arg(QLatin1String(name)));
    }
    // This button is given no picture, so the three files show what it draws by itself.
    TransparentButton hitArea;
    shoot(hitArea, QStringLiteral("hitarea"));
}

void leds() {
    QWidget host;
    host.resize(40, 20);
    host.setAutoFillBackground(true);
    auto* on = new LedSwitch(&host);
    on->setValue(true);
    on->move(2, 2);
    auto* off = new LedSwitch(&host);
    // Its value is left as built, for the contrast with the switch turned on beside it.
    off->move(22, 2);
    save(host.grab().toImage(), QStringLiteral("led_on_off"), 6);
}

void colorList() {
    ColorList list(colorListEntries());
    list.resize(164, 22);
    list.setItemIndex(3);
    save(list.grab().toImage(), QStringLiteral("colorlist_closed"), 2);
    // Every item as the open list draws it.
    QImage items(164, 16 * 16, QImage::Format_ARGB32);
    items.fill(Qt::white);
    QPainter painter(&items);
    for (int i = 0; i < 16; ++i) {
        // Rows are 16 high, so item 3 covers y 48 to 63. The last argument is true for that row
        // alone, matching the index set above.
        list.paintItem(painter, QRect(0, i * 16, 164, 16), i, list.palette(), i == 3);
    }
    painter.end();
    save(items, QStringLiteral("colorlist_items"), 2);
    // The list open, as its popup shows it.
    list.show();
    // The popup is placed relative to the list, which is therefore shown first.
    list.showPopup();
    // Lets pending layout and paint events run before the popup is grabbed.
    QApplication::processEvents();
    // view()->window() is the popup's own top-level window; grabbing the list would give only the
    // closed box.
    save(list.view()->window()->grab().toImage(), QStringLiteral("colorlist_open"), 2);
    list.hidePopup();
}

void bands() {
    BandContainer container;
    container.resize(300, 342);
    for (int band = 0; band < 10; ++band) {
        auto* panel = new Label3D(QStringLiteral("  band %1").arg(band));
        // Without this the label would go on sizing itself to its text whenever that or its font
        // changed.
        panel->setAutoSize(false);
        panel->setStyle(Label3D::Style::Flat);
        panel->setOpaque(true);
        panel->setBackgroundColor(QColor(255, 255, 255));
        container.addBand(panel);
    }
    // Hidden after all ten bands are added, so the picture shows how bands 1 and 3 to 9 are laid
    // out without them.
    container.setBandVisible(0, false);
    container.setBandVisible(2, false);
    save(container.grab().toImage(), QStringLiteral("bands_0_2_hidden"), 2);

    BandContainer strip;
    strip.setEtchedEdge(true);
    strip.setGripsShown(false);
    strip.setBandHeight(22);
    strip.resize(300, 26);
    auto* panel = new QWidget;
    // Larger than its place on purpose of the picture: 1020 wide in a strip of 300, and 25 high
    // against a band height of 22.
    panel->setFixedSize(1020, 25);
    // A plain child widget paints its palette's window colour only with this on; otherwise the
    // grey set below wouldn't show.
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    panel->setPalette(grey);
    strip.addBand(panel);
    save(strip.grab().toImage(), QStringLiteral("strip_etched"), 3);
}

void animation() {
    // The frames at one and at two device pixels per pixel, the first magnified twice.
    for (const qreal ratio : {1.0, 2.0}) {
        const QList<QImage> frames = BusyAnimation::drawnFrames(ratio);
        // Four frames to a row, in cells of 84 x 54 that leave 2 pixels around each 80 x 50 frame.
        // Adding 3 rounds the rows up: 8 frames take 2 rows, 9 take 3.
        const QSize logical(4 * 84, static_cast<int>((frames.size() + 3) / 4) * 54);
        QImage sheet(logical * ratio, QImage::Format_ARGB32);
        // Set before the painter is opened, so the positions below stay in logical pixels at
        // either ratio.
        sheet.setDevicePixelRatio(ratio);
        sheet.fill(QColor(128, 128, 128));
        QPainter painter(&sheet);
        for (int i = 0; i < frames.size(); ++i) {
            // Frame 5, for example, goes to column 1 of row 1, at 86, 56.
            painter.drawImage((i % 4) * 84 + 2, (i / 4) * 54 + 2, frames.at(i));
        }
        painter.end();
        // Zoom 2 for the first sheet and none for the second give both files the same pixel size,
        // so only the fineness differs.
        save(sheet,
             ratio == 1.0 ? QStringLiteral("busy_frames") : QStringLiteral("busy_frames_ratio2"),
             ratio == 1.0 ? 2 : 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets and pixmaps need the application object, so it comes before any drawing.
    QApplication app(argc, argv);
    const QString dir =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("widgets_gallery");
    // Creates missing parent directories too, and does no harm if the directory exists.
    QDir().mkpath(dir);
    g_out = QDir(dir);
    artwork();
    labels();
    glyphs();
    buttons();
    leds();
    colorList();
    bands();
    animation();
    return 0;
}
