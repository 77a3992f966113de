#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "app/input_hold.h"
#include "app/location_row.h"
#include "app/main_window_layout.h"
#include "check/check_settings_reader.h"
#include "colors/stored_color.h"
#include "platform/errors.h"
#include "resources/artwork.h"
#include "settings/color_names.h"
#include "settings/setting_values.h"
#include "settings/stored_settings.h"
#include "widgets/band_container.h"
#include "widgets/busy_animation.h"
#include "widgets/glyph_check_box.h"
#include "widgets/handler_guard.h"
#include "widgets/label3d.h"
#include "widgets/painted_panel.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"
#include "widgets/window_look.h"

namespace tavrel {

namespace L = MainWindowLayout;

namespace {

constexpr QColor kRed{255, 0, 0};
constexpr QColor kGrey{128, 128, 128};

// A push button that Enter presses as well as Space.
class CheckAllButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Return is the main key and Enter the one on the keypad. Both are consumed here, so neither
    // travels on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A strip with the etched edge (lowered outer line, raised inner one); its content goes
// into inside().
PaintedPanel* etchedStrip(QWidget* parent) {
    auto* strip = new PaintedPanel(parent);
    strip->setFrame({PaintedPanel::lowered(), PaintedPanel::raised()});
    return strip;
}

// Red and raised are the look as built; InitVariables later replaces both the colour and the
// style.
Label3D* headingLabel(QWidget* parent, const QString& name, const QString& text, QPoint pos,
                      const QFont& font) {
    auto* label = new Label3D(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextColor(kRed);
    label->setStyle(Label3D::Style::Raised);
    label->move(pos);
    return label;
}

}  // namespace

// The sink passed to the input hold touches m_gate when an event is held, not during construction,
// and the hold stays off until holdInput(true). The check loop works on the probe pool, file
// system, clock and locale of the environment, so these must outlive the window.
TForm1::TForm1(Environment& env, QWidget* parent)
    : QWidget(parent),
      m_env(env),
      m_rowsHeight(L::kRowsHeightAsBuilt),
      m_inputHold(std::make_unique<InputHold>(
          *this, [this](std::function<void()> deliver) { m_gate.hold(std::move(deliver)); })),
      m_checkLoop(env.probePool, CellCheckEnvironment{env.fileSystem, env.clock, env.locale}) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavrel"));
    setWindowIcon(programIcon());
    setFont(layoutFont(FontFace::MsSansSerif, L::kSmallFontPx));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, systemColor(SystemColor::BtnFace, pal));
    pal.setColor(QPalette::WindowText, systemColor(SystemColor::WindowText, pal));
    setPalette(pal);
    setAutoFillBackground(true);

    buildHeader();
    buildRows();
    buildFooter();

    // setTabOrder links two widgets at a time, so the calls follow the chain from the first column
    // box to Check All. Another order of calls could break up links already made.
    setTabOrder(m_columnBoxes[0], m_columnBoxes[1]);
    setTabOrder(m_columnBoxes[1], m_columnBoxes[2]);
    setTabOrder(m_columnBoxes[2], m_checkAllButton);

    // As built: the three strips fill the client area exactly.
    resize(L::kClientWidth, L::kHeaderHeight + L::kRowsHeightAsBuilt + L::kFooterHeight);
    // A hidden widget gets its resize event when it is shown, so the strips are placed directly
    // here.
    layoutStrips();
}

TForm1::~TForm1() = default;

void TForm1::buildHeader() {
    m_header = etchedStrip(this);
    m_header->setObjectName(QStringLiteral("CoolBar2"));
    m_header->setAccessibleName(QStringLiteral("Column headings"));
    m_headerPanel = new PaintedPanel(m_header->inside());
    m_headerPanel->setObjectName(QStringLiteral("Panel2"));
    m_headerPanel->setColor(kGrey);
    m_headerPanel->setFrame({PaintedPanel::lowered()});
    m_headerPanel->setGeometry(QRect(QPoint(0, 0), L::kHeaderPanelSize));

    const QFont locationFont = layoutFont(FontFace::MsSansSerif, L::kHeadingFontPx, true);
    const QFont fileFont = layoutFont(FontFace::Arial, L::kSmallFontPx, true);
    m_headings[0] =
        headingLabel(m_headerPanel, QStringLiteral("Label3D1"),
                     QStringLiteral("Location / UNC Path"), L::kLocationHeadingPos, locationFont);
    m_headings[1] = headingLabel(m_headerPanel, QStringLiteral("Label3D2"), QStringLiteral("   "),
                                 L::kBlankHeadingPos, locationFont);
    // f is the file slot, counted from 1, and i its array index. The lambdas capture f by value
    // because they run long after the loop has ended.
    for (int f = 1; f <= kFileSlotCount; ++f) {
        const auto i = static_cast<std::size_t>(f - 1);
        auto* box = new GlyphCheckBox(m_headerPanel);
        box->setObjectName(QStringLiteral("FileNameCBox%1").arg(f));
        box->setAccessibleName(QStringLiteral("File %1 column").arg(f));
        box->setGeometry(L::kColumnBoxRects[i]);
        box->setState(GlyphCheckBox::State::Checked);
        box->setFocusPolicy(Qt::TabFocus);
        connect(box, &GlyphCheckBox::clicked, this,
                guardedSlot(m_env.guard, [this, f] { FileNameCBoxClick(f); }));
        m_columnBoxes[i] = box;

        // The location and blank headings take indexes 0 and 1, so file 1 is m_headings[2] and is
        // named Label3D3.
        m_headings[i + 2] =
            headingLabel(m_headerPanel, QStringLiteral("Label3D%1").arg(f + 2),
                         QStringLiteral("FileName"), L::kFileHeadingPos[i], fileFont);
        // A click on the heading text does the same as one on its box.
        connect(m_headings[i + 2], &Label3D::clicked, this,
                guardedSlot(m_env.guard, [this, f] { FileNameCBoxClick(f); }));
    }
}

void TForm1::buildRows() {
    m_rowsContainer = new BandContainer(this);
    m_rowsContainer->setObjectName(QStringLiteral("CoolBar1"));
    m_rowsContainer->setAccessibleName(QStringLiteral("Locations"));
    m_rowsContainer->setBandHeight(L::kBandHeight);
    m_rowsContainer->setBandBorder(L::kBandPitch - L::kBandHeight);
    m_rowsContainer->setBandEndMargin(L::kRowBandEndMargin);
    for (int band = 0; band < kLocationSlotCount; ++band) {
        const int slot = SlotTable::slotOfBand(band);
        auto* row = new LocationRow(
            slot, m_cellColors, QStringLiteral("TransparentButton%1").arg(10 - band),
            band == 0 ? QStringLiteral("C Drive") : QStringLiteral("SERVER"));
        if (band == 0) {
            row->setHitAreaTop(L::kTopRowHitAreaTop);
        }
        connect(row, &LocationRow::clicked, this,
                guardedSlot(m_env.guard, [this, slot] { rowClick(slot); }));
        m_rows[static_cast<std::size_t>(slot - 1)] = row;
        m_rowsContainer->addBand(row);
    }
}

void TForm1::buildFooter() {
    m_footer = etchedStrip(this);
    m_footer->setObjectName(QStringLiteral("CoolBar3"));
    m_footer->setAccessibleName(QStringLiteral("Commands"));
    m_footerPanel = new PaintedPanel(m_footer->inside());
    m_footerPanel->setObjectName(QStringLiteral("Panel1"));
    m_footerPanel->setColor(kGrey);
    m_footerPanel->setFrame({PaintedPanel::raised()});
    m_footerPanel->setGeometry(QRect(QPoint(0, 0), L::kFooterPanelSize));

    auto* about =
        makePictureButton(m_footerPanel, QStringLiteral("TransparentButton14"), L::kAboutButtonRect,
                          QStringLiteral("About"), artworkImage(Artwork::About));
    auto* basics = makePictureButton(m_footerPanel, QStringLiteral("TransparentButton13"),
                                     L::kBasicsButtonRect, QStringLiteral("The Basics"),
                                     artworkImage(Artwork::Basics));
    auto* prefs =
        makePictureButton(m_footerPanel, QStringLiteral("TransparentButton12"), L::kPrefsButtonRect,
                          QStringLiteral("Preferences"), artworkImage(Artwork::Preferences));
    auto* close =
        makePictureButton(m_footerPanel, QStringLiteral("TransparentButton11"), L::kCloseButtonRect,
                          QStringLiteral("Close"), artworkImage(Artwork::Close));
    // The guard wraps the click itself. The action passed to whenIdle may run later, outside this
    // slot, and runReporting gives the gate a guarded way to run it.
    connect(about, &TransparentButton::clicked, this,
            guardedSlot(m_env.guard, [this] { m_gate.whenIdle([this] { AboutBtnClick(); }); }));
    connect(basics, &TransparentButton::clicked, this,
            guardedSlot(m_env.guard, [this] { m_gate.whenIdle([this] { BasicsBtnClick(); }); }));
    connect(prefs, &TransparentButton::clicked, this,
            guardedSlot(m_env.guard, [this] { m_gate.whenIdle([this] { PrefsBtnClick(); }); }));
    // Close goes straight to close() without asking the gate, because closeEvent shuts the gate
    // itself.
    connect(close, &TransparentButton::clicked, this,
            guardedSlot(m_env.guard, [this] { HemisphereButton1Click(); }));

    m_checkAllButton = new CheckAllButton(QStringLiteral("Check All"), m_footerPanel);
    m_checkAllButton->setObjectName(QStringLiteral("CheckAllBtn"));
    m_checkAllButton->setGeometry(L::kCheckAllButtonRect);
    m_checkAllButton->setToolTip(QStringLiteral("Click to Check all locations"));
    m_checkAllButton->setFont(layoutFont(FontFace::MsSansSerif, L::kSmallFontPx));
    m_checkAllButton->setFocusPolicy(Qt::TabFocus);
    QPalette pal = m_checkAllButton->palette();
    pal.setColor(QPalette::ButtonText, kRed);
    m_checkAllButton->setPalette(pal);
    connect(m_checkAllButton, &QPushButton::clicked, this,
            guardedSlot(m_env.guard, [this] { CheckAllBtnClick(); }));

    m_animation = new BusyAnimation(m_footerPanel);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    m_animation->setGeometry(L::kBusyAnimationRect);
    m_animation->setToolTip(QStringLiteral("Think'n"));
    // Hidden until showBusyAnimation(true); showing it and running it are separate steps.
    m_animation->hide();
}

// Gives the client height for a height of the rows container. A negative height counts as 0, as in
// setRowsHeight, so both agree on a bad stored value: -5 yields just kClientExtraHeight.
int TForm1::clientHeightFor(int rowsHeight) {
    return std::max(0, rowsHeight) + L::kClientExtraHeight;
}

void TForm1::setRowsHeight(int height) {
    m_rowsHeight = std::max(0, height);
    // The strips move even if the window keeps its size and no resize event follows.
    layoutStrips();
}

// Stacks the strips from the top at the full width. Their heights do not depend on the window's: a
// header of 30 and rows of 200 would put the footer at 230 however tall the window is.
void TForm1::layoutStrips() {
    const int w = width();
    m_header->setGeometry(0, 0, w, L::kHeaderHeight);
    m_rowsContainer->setGeometry(0, L::kHeaderHeight, w, m_rowsHeight);
    m_footer->setGeometry(0, L::kHeaderHeight + m_rowsHeight, w, L::kFooterHeight);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrips();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        // Centred on the screen when first shown.
        m_shown = true;
        // Later shows skip this, so a window the user has moved stays where it was put.
        centreOnScreen(*this);
    }
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The system announced new regional settings: dates are shown in them from now on.
    if (event->type() == QEvent::LocaleChange) {
        m_env.locale.reload();
    }
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        // Once per run: later activations (after dialogs, error boxes, restoring) do not
        // count, and neither does a second attempt when this one failed.
        m_activated = true;
        const bool handled = QWidget::event(event);
        m_columnBoxes[0]->setFocus(Qt::ActiveWindowFocusReason);
        // The guard reports a failure here, so the exception does not unwind through Qt's event
        // delivery.
        guarded(m_env.guard, [this] { FormActivate(); });
        return handled;
    }
    return QWidget::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A close ends a check in progress at once, without waiting for its probes, and
    // whatever was held back is dropped: after a close nothing else runs.
    m_gate.close();
    // The gate is already shut at this point, so the end of the cancelled check cannot let a held
    // action start.
    m_checkLoop.cancel();
    event->accept();
}

// Runs the bookkeeping first and applies the settings after it. Just a RegistryError gets the
// second chance below; other failures leave at once for the guard in event().
void TForm1::FormActivate() {
    try {
        m_env.store.activationBookkeeping();
    } catch (const RegistryError&) {
        // A store that another program holds busy is still read: only the bookkeeping's
        // writes failed, so the settings are applied all the same before the failure is
        // reported. A store that cannot be opened reads as empty and is left as built.
        const bool stored = [this] {
            // The key is local to the lambda, so it is gone before InitVariables opens the store
            // again.
            SettingsKey key = m_env.store.open();
            // A stored name for file 1 is the sign that the store holds settings; InitVariables
            // goes by the same test.
            return Setting::fileName(1).exists(key);
        }();
        if (stored) {
            InitVariables();
        }
        // Passes the bookkeeping's failure on to the guard. If InitVariables throws as well, that
        // newer failure leaves instead and this line is not reached.
        throw;
    }
    InitVariables();
}

// The window's use of what the settings reader reads, applied the moment it is read.
class TForm1::SettingsApplier final {
public:
    explicit SettingsApplier(TForm1& window) {
        CheckSettings& settings = window.m_settings;
        takeCheckSettings(m_reader, settings);
        m_reader.take(Setting::kLocationPaths, [&window](int slot, const std::string& path) {
            LocationRow& row = *window.row(slot);
            row.pathCaption()->setText(QString::fromStdString(path));
            row.serverCaption()->setText(QString::fromStdString(StripServer(path)));
        });
        const auto color = [this](const TextSetting& setting, ColorValue& into) {
            m_reader.take(setting, [&into](const std::string& name) { into = NameToColor(name); });
        };
        color(Setting::kColorOld, window.m_cellColors.old);
        color(Setting::kColorDefault, window.m_defaultColor);
        color(Setting::kColorHeading, window.m_headingColor);
        color(Setting::kColorWarning, window.m_cellColors.warning);
        m_reader.take(Setting::kHeading3D, [this](const std::string& text) { m_heading3D = text; });
        m_reader.take(Setting::kWindowSize,
                      [&window](std::int32_t height) { window.m_windowSize = height; });
        m_reader.takeRowSwitches([&window](int valueNumber, bool shown) {
            const int slot = SlotTable::slotGovernedByVisibility(valueNumber);
            window.m_rowsContainer->setBandVisible(SlotTable::bandOfSlot(slot), shown);
        });
        m_reader.take(Setting::kColumnSwitches, [&window](int fileSlot, const std::string& text) {
            applyStoredColumnSwitch(fileSlot, text, window.m_env.store, window.m_settings, window);
        });
    }
    SettingsApplier(const SettingsApplier&) = delete;
    SettingsApplier& operator=(const SettingsApplier&) = delete;

    const StoredSettingsReader& reader() const { return m_reader; }
    // Empty unless read: the headings are then drawn flat.
    const std::string& heading3DText() const { return m_heading3D; }

private:
    StoredSettingsReader m_reader;
    std::string m_heading3D;
};

void TForm1::InitVariables() {
    for (int f = 1; f <= kFileSlotCount; ++f) {
        m_settings.columnStates[static_cast<std::size_t>(f - 1)] = ColumnState::searching(f);
    }
    SettingsApplier applier(*this);
    {
        SettingsKey key = m_env.store.open();
        if (Setting::fileName(1).exists(key)) {
            readStoredSettings(key, applier.reader());
        } else {
            key.writeWindowFallbackDefaults();
        }
    }
    const std::string& heading3D = applier.heading3DText();
    for (int f = 1; f <= kFileSlotCount; ++f) {
        m_headings[static_cast<std::size_t>(f) + 1]->setText(
            QString::fromStdString(m_settings.fileName(f)));
    }
    setRowsHeight(m_windowSize);
    resize(width(), clientHeightFor(m_windowSize));
    for (auto* heading : m_headings) {
        heading->setTextColor(widgetColor(m_headingColor));
        heading->setStyle(heading3D == Setting::kRowShown ? Label3D::Style::Raised
                                                          : Label3D::Style::Flat);
    }
    for (auto* r : m_rows) {
        r->pathCaption()->setTextColor(widgetColor(m_defaultColor));
        for (int f = 1; f <= kFileSlotCount; ++f) {
            r->sizeCell(f)->setTextColor(widgetColor(m_defaultColor));
        }
    }
}

void TForm1::FileNameCBoxClick(int fileSlot) {
    // The slot is captured by value because the gate may run the action after this call has
    // returned.
    m_gate.whenIdle([this, fileSlot] { flipColumn(fileSlot, m_env.store, m_settings, *this); });
}

void TForm1::rowClick(int slot) {
    // The check is created inside the action, so it uses the settings in force when it starts and
    // not those at the time of the click.
    m_gate.whenIdle([this, slot] { runCheck(RowCheck::ofRow(slot, m_settings, *row(slot))); });
}

void TForm1::CheckAllBtnClick() {
    // The window itself is the view here: it supplies the rows by slot, tells which bands are
    // visible and runs the busy animation.
    m_gate.whenIdle([this] { runCheck(RowCheck::ofAllRows(m_settings, *this)); });
}

void TForm1::HemisphereButton1Click() {
    close();
}

void TForm1::runCheck(RowCheck check) {
    // The action refers to the check by reference, so runBusy must finish with it before
    // returning.
    m_gate.runBusy([this, &check] {
        // Needs a name: a temporary would be destroyed before the loop runs. As a local it lasts
        // until the run has ended, whether by returning or by an exception.
        const RowCheck::InProgress inProgress = check.begin();
        m_checkLoop.run(check.spec(), check.observer());
    });
}

void TForm1::holdInput(bool holding) {
    // While on, the events taken go through the sink given in the constructor to m_gate.hold.
    m_inputHold->setHolding(holding);
}

bool TForm1::isModalLoopOpen() const {
    // True for an error box or another modal dialog of the program, not just for those this window
    // opens.
    return QApplication::activeModalWidget() != nullptr;
}

void TForm1::post(std::function<void()> step) {
    // A zero timer runs the step after control is back in the event loop. With the window as its
    // context, the step is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, std::move(step));
}

void TForm1::runReporting(const std::function<void()>& action) {
    // Gives an action run outside a signal handler the same error reporting as the guarded slots.
    guarded(m_env.guard, action);
}

RowView& TForm1::rowOfSlot(int slot) {
    return *row(slot);
}

bool TForm1::isBandVisible(int band) const {
    // Takes a position from the top, unlike rowOfSlot, which takes a slot.
    return m_rowsContainer->isBandVisible(band);
}

void TForm1::showBusyAnimation(bool visible) {
    m_animation->setVisible(visible);
}

void TForm1::startBusyAnimation() {
    if (!m_animation->start()) {
        // If this reaches the guard, the report reads "Cannot open AVI." because
        // withReportFullStop adds the full stop: the last byte, I, is greater than the stop's.
        throw Error("Cannot open AVI");
    }
}

void TForm1::stopBusyAnimation() {
    m_animation->stop();
}

void TForm1::setColumnBoxChecked(int fileSlot, bool checked) {
    columnBox(fileSlot)->setState(checked ? GlyphCheckBox::State::Checked
                                          : GlyphCheckBox::State::Unchecked);
}

void TForm1::setDateCellsEnabled(int fileSlot, bool enabled) {
    // Hidden rows are included, so a row that is made visible later already matches its column.
    for (auto* r : m_rows) {
        r->dateCell(fileSlot)->setEnabled(enabled);
    }
}

}  // namespace tavrel
