/*
 * Shows the product title and version above a close button, all placed at fixed positions in the
 * content area that InfoWindow provides. The constructor builds everything; after that the
 * button's guarded slot leads to CloseBtnClick, which closes the window.
 */
#include "dialogs/about_window.h"

#include "resources/artwork.h"
#include "widgets/handler_guard.h"
#include "widgets/label3d.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"
#include "widgets/window_look.h"

namespace tavrel {

namespace {

// The window as built: positions relative to the client area, sizes width x height.
constexpr QSize kOuterSize{256, 236};
constexpr int kTitleTop = 7;  // centred across the window
constexpr QRect kVersionRect{193, 28, 36, 24};
constexpr int kVersionFontPx = 21;
constexpr QRect kCloseButtonRect{210, 174, 32, 33};

constexpr QColor kRed{255, 0, 0};

}  // namespace

TAbout::TAbout(FailureReporter& reporter, QWidget* parent)
    : InfoWindow(kOuterSize, parent), m_reporter(reporter) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    QWidget* area = content();

    Label3D* title = addTitle(QStringLiteral("Tavrel"), QPoint(0, kTitleTop));
    // The width is known only once addTitle has measured the text, so the title is made at the
    // left edge and then centred: in an area 248 wide, a title 100 wide moves to 74.
    title->move((area->width() - title->width()) / 2, kTitleTop);

    auto* version = new Label3D(area);
    version->setObjectName(QStringLiteral("Label3D3"));
    version->setAutoSize(false);
    version->setStyle(Label3D::Style::RaisedHeavy);
    version->setFont(layoutFont(FontFace::TimesNewRoman, kVersionFontPx, true, true));
    version->setTextColor(kRed);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    version->setWordWrap(true);
    version->setGeometry(kVersionRect);
    // TAVREL_VERSION has to be a string literal, as it is joined to the "v" at compile time.
    version->setText(QStringLiteral("v" TAVREL_VERSION));

    m_closeBtn = makePictureButton(area, QStringLiteral("CloseBtn"), kCloseButtonRect,
                                   QStringLiteral("Close"), artworkImage(Artwork::Close));
    connect(m_closeBtn, &TransparentButton::clicked, this,
            guardedSlot(m_reporter, [this] { CloseBtnClick(); }));
}

void TAbout::CloseBtnClick() {
    close();
}

}  // namespace tavrel
