/*
 * Shows the preferences, loads them at each new showing and stores changes. The constructor only
 * builds the controls; showEvent posts FormActivate, which reads the store into m_settings through
 * SettingsLoader and then fills the controls. File names, days, colours and switches are stored as
 * soon as they change, but the paths and the window height wait for FormClose, which closeEvent
 * runs. Two flags, m_heightLoaded and m_pathsShown, tell FormClose how far the load came. Failures
 * in the handlers go to the reporter through guarded and guardedSlot.
 */
#include "dialogs/prefs_dialog.h"

#include <array>

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>

#include "colors/stored_color.h"
#include "dialogs/prefs_layout.h"
#include "resources/artwork.h"
#include "settings/color_names.h"
#include "settings/integer_text.h"
#include "settings/setting_values.h"
#include "settings/stored_settings.h"
#include "widgets/color_list.h"
#include "widgets/handler_guard.h"
#include "widgets/label3d.h"
#include "widgets/led_switch.h"
#include "widgets/system_colors.h"
#include "widgets/transparent_button.h"
#include "widgets/window_look.h"

namespace tavrel {

namespace L = PrefsLayout;
using Setting::kFileCount;
using Setting::kLocationCount;

namespace {

constexpr QColor kNavy{0, 0, 128};
constexpr QColor kMaroon{128, 0, 0};

QString q(const std::string& text) {
    return QString::fromStdString(text);
}
QString q(const char* text) {
    return QString::fromUtf8(text);
}

Label3D* makeCaption(QWidget* parent, const char* name, QPoint pos, const QString& text,
                     const WidgetColor& color) {
    auto* label = new Label3D(parent);
    label->setObjectName(q(name));
    label->setStyle(Label3D::Style::Flat);
    label->setFont(layoutFont(FontFace::Arial, L::kLabelFontPx, true));
    label->setTextColor(color);
    label->move(pos);
    label->setText(text);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(rect);
    edit->setText(name);  // the initial text, so that the load always changes it
    return edit;
}

ColorList* makeColorList(QWidget* parent, const char* name, QPoint pos) {
    auto* list = new ColorList(colorListEntries(), parent);
    list->setObjectName(q(name));
    list->setGeometry(QRect(pos, L::kColorListSize));
    return list;
}

LedSwitch* makeSwitch(QWidget* parent, const QString& name, QPoint pos) {
    auto* led = new LedSwitch(parent);
    led->setObjectName(name);
    led->setGeometry(QRect(pos, QSize(LedSwitch::kSize, LedSwitch::kSize)));
    // Lit from the start; the switch keeps this state until the load or a click sets another.
    led->setValue(true);
    return led;
}

}  // namespace

// Reads nothing from the store: until the first showing has loaded the settings, the boxes hold
// the placeholder texts that build gives them.
TPrefs::TPrefs(SettingsStore& store, FailureReporter& reporter, QWidget* parent)
    : QDialog(parent), m_store(store), m_reporter(reporter) {
    setObjectName(QStringLiteral("Prefs"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("  "));
    setAccessibleName(QStringLiteral("Preferences"));  // the title bar shows no title
    applyWindowFace(*this);
    resize(classicClientSize(L::kOuterSize));
    build();
    centreOnScreen(*this);
}

// Creates the controls, sets the tab order and connects the handlers last. That order matters: the
// initial texts are set before any connection exists, so they do not run a change handler and
// overwrite stored values.
void TPrefs::build() {
    for (const L::BevelBox& box : L::kBevels) {
        auto* bevel = new QFrame(this);
        bevel->setObjectName(q(box.name));
        bevel->setFrameStyle(QFrame::Panel | (box.raised ? QFrame::Raised : QFrame::Sunken));
        bevel->setLineWidth(1);
        bevel->setGeometry(box.rect);
        // The frames are decoration only; clicks pass through them.
        bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    auto* heading = new Label3D(this);
    heading->setObjectName(QStringLiteral("Label3D2"));
    heading->setAutoSize(false);
    heading->setStyle(Label3D::Style::RaisedHeavy);
    heading->setFont(layoutFont(FontFace::ArialBlack, L::kHeadingFontPx));
    heading->setTextColor(kNavy);
    heading->setAlignment(Qt::AlignCenter);
    heading->setGeometry(L::kHeadingRect);
    heading->setText(QStringLiteral("Preferences:"));

    for (const L::Caption& caption : L::kCaptions) {
        makeCaption(this, caption.name, caption.pos, q(caption.text),
                    caption.maroon ? WidgetColor(kMaroon) : WidgetColor(SystemColor::WindowText));
    }
    makeCaption(this, "Label21", L::kPathExamplePos,
                QStringLiteral("Example:  \\\\") + q(defaultServerName(1)) +
                    QStringLiteral("\\sys\\public\\"),
                kMaroon);

    // Created in their tab order, so that the focus chain starts where the user types first.
    for (int i = 0; i < kFileCount; ++i) {
        m_fileEdits[i] = makeEdit(this, QStringLiteral("FileEdit%1").arg(i + 1),
                                  QRect(L::kFileEditPos[i], L::kEditSize));
        m_fileEdits[i]->setAccessibleName(QStringLiteral("File%1").arg(i + 1));
    }
    m_daysOldEdit = makeEdit(this, QStringLiteral("DaysOldEdit"), L::kDaysEditRect);
    m_daysOldEdit->setText(QStringLiteral("#"));
    m_daysOldEdit->setAccessibleName(QStringLiteral("Files considered old after (days)"));
    for (int i = 0; i < kLocationCount; ++i) {
        const L::PathLine& line = L::kPathLines[i];
        makeCaption(this, line.labelName, line.labelPos, QStringLiteral("UNC%1:").arg(i + 1),
                    SystemColor::WindowText);
        m_pathEdits[i] = makeEdit(this, QStringLiteral("UNCEdit%1").arg(i + 1),
                                  QRect(QPoint(L::kPathEditLeft, line.editTop), L::kEditSize));
        // A switch is filed under its own number, which the layout gives separately from the row.
        // If the second path line had switch number 3, its switch would be ALedUNC3 at index 2,
        // while its accessible name would still say UNC2.
        m_rowSwitches[line.switchNumber - 1] =
            makeSwitch(this, QStringLiteral("ALedUNC%1").arg(line.switchNumber),
                       QPoint(L::kSwitchLeft, line.switchTop));
        // Named after the path box it stands beside, whose row it shows or hides.
        m_pathEdits[i]->setAccessibleName(QStringLiteral("UNC%1").arg(i + 1));
        m_rowSwitches[line.switchNumber - 1]->setAccessibleName(
            QStringLiteral("Show row UNC%1").arg(i + 1));
    }
    m_colorOldEdit = makeColorList(this, "ColorOldEdit", L::kOldListPos);
    m_colorWarningEdit = makeColorList(this, "ColorWarningEdit", L::kWarningListPos);
    m_colorDefaultEdit = makeColorList(this, "ColorDefaultEdit", L::kDefaultListPos);
    m_colorHeadingEdit = makeColorList(this, "ColorHeadingEdit", L::kHeadingListPos);
    m_aled3DHeading = makeSwitch(this, QStringLiteral("ALed3DHeading"), L::kHeadingSwitchPos);
    m_colorOldEdit->setAccessibleName(QStringLiteral("Old"));
    m_colorWarningEdit->setAccessibleName(QStringLiteral("Warning"));
    m_colorDefaultEdit->setAccessibleName(QStringLiteral("Default"));
    m_colorHeadingEdit->setAccessibleName(QStringLiteral("Heading"));
    m_aled3DHeading->setAccessibleName(QStringLiteral("3D Heading"));

    // Each call links one widget to the one before it, so the order of the calls is the tab order:
    // file boxes, days, paths, then the four colour lists. A control added to the dialog needs its
    // own place in this chain.
    QWidget* previous = m_fileEdits[0];
    const auto chain = [&previous](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    chain(m_fileEdits[1]);
    chain(m_fileEdits[2]);
    chain(m_daysOldEdit);
    for (QLineEdit* edit : m_pathEdits) {
        chain(edit);
    }
    chain(m_colorOldEdit);
    chain(m_colorWarningEdit);
    chain(m_colorDefaultEdit);
    chain(m_colorHeadingEdit);
    m_fileEdits[0]->setFocus();

    m_appExec = new Label3D(this);
    m_appExec->setObjectName(QStringLiteral("AppExec"));
    m_appExec->setStyle(Label3D::Style::Flat);
    m_appExec->setFont(layoutFont(FontFace::Arial, L::kAppExecFontPx));
    m_appExec->move(L::kAppExecPos);
    m_appExec->setText(QStringLiteral("Application executed"));
    m_appExec->setEnabled(false);

    m_closeBtn = makePictureButton(this, QStringLiteral("CloseBtn"), L::kCloseButtonRect,
                                   QStringLiteral("Close"), artworkImage(Artwork::Close));

    // The handlers. Text boxes report every change of their text, typed or set from code.
    for (int number = 1; number <= kFileCount; ++number) {
        // The number is copied into the handler, which runs long after the loop variable is gone.
        connect(m_fileEdits[static_cast<std::size_t>(number - 1)], &QLineEdit::textChanged, this,
                guardedSlot(m_reporter, [this, number] { FileEditChange(number); }));
    }
    connect(m_daysOldEdit, &QLineEdit::textChanged, this,
            guardedSlot(m_reporter, [this] { DaysOldEditChange(); }));
    connect(m_colorOldEdit, &ColorList::changed, this,
            guardedSlot(m_reporter, [this] { ColorOldEdit3Change(); }));
    connect(m_colorDefaultEdit, &ColorList::changed, this,
            guardedSlot(m_reporter, [this] { ColorDefaultEditChange(); }));
    connect(m_colorHeadingEdit, &ColorList::changed, this,
            guardedSlot(m_reporter, [this] { ColorHeadingEditChange(); }));
    connect(m_colorWarningEdit, &ColorList::changed, this,
            guardedSlot(m_reporter, [this] { ColorWarningEditChange(); }));
    for (int number = 1; number <= kLocationCount; ++number) {
        connect(rowSwitch(number), &LedSwitch::clicked, this,
                guardedSlot(m_reporter, [this, number] { ALedUNCClick(number); }));
    }
    connect(m_aled3DHeading, &LedSwitch::clicked, this,
            guardedSlot(m_reporter, [this] { ALed3DHeadingClick(); }));
    connect(m_closeBtn, &TransparentButton::clicked, this,
            guardedSlot(m_reporter, [this] { CloseBtnClick(); }));
}

// Switches and path boxes are numbered from 1, as in their names, and the arrays from 0. A number
// out of range, 0 included, makes at() throw.
LedSwitch* TPrefs::rowSwitch(int number) const {
    return m_rowSwitches.at(number - 1);
}
QLineEdit* TPrefs::pathEdit(int number) const {
    return m_pathEdits.at(number - 1);
}

// Opens the store for this one write; the key is destroyed on return, so none is held while the
// dialog waits for input.
void TPrefs::writeString(const TextSetting& setting, const std::string& text) {
    SettingsKey key = m_store.open();
    setting.write(key, text);
}

// The dialog's use of what the settings reader reads: the working copy, the count shown
// at once and the row switches lit as they are read.
class TPrefs::SettingsLoader final {
public:
    // Only registers what to do with each value; nothing is read until readStoredSettings gets the
    // reader. The callbacks refer to the dialog and its m_settings, so the loader must not outlive
    // the dialog.
    explicit SettingsLoader(TPrefs& dialog) {
        PrefsSettings& s = dialog.m_settings;
        m_reader.take(Setting::kFileNames, [&s](int fileSlot, const std::string& name) {
            // Slots count from 1; at() throws for a slot beyond the array instead of writing
            // outside it.
            s.fileNames.at(static_cast<std::size_t>(fileSlot - 1)) = name;
        });
        m_reader.take(Setting::kLocationPaths, [&s](int slot, const std::string& path) {
            s.paths.at(static_cast<std::size_t>(slot - 1)) = path;
        });
        const auto text = [this](const TextSetting& setting, std::string& into) {
            // The reference leads to a field of m_settings, not to a local, so it still holds when
            // the callback runs after this helper has returned.
            m_reader.take(setting, [&into](const std::string& stored) { into = stored; });
        };
        text(Setting::kColorOld, s.colorOld);
        text(Setting::kColorDefault, s.colorDefault);
        text(Setting::kColorHeading, s.colorHeading);
        text(Setting::kColorWarning, s.colorWarning);
        text(Setting::kHeading3D, s.heading3D);
        m_reader.take(Setting::kLaunched, [&dialog, &s](std::int32_t count) {
            s.launchCount = std::to_string(count);
            dialog.m_appExec->setText(QStringLiteral("Application executed ") + q(s.launchCount) +
                                      QStringLiteral(" times."));
        });
        m_reader.take(Setting::kDaysTooOld, [&s](std::int32_t days) { s.daysTooOld = days; });
        m_reader.take(Setting::kWindowSize, [&dialog, &s](std::int32_t height) {
            s.windowSize = height;
            // Set only when a height was really delivered; FormClose stores the height on this
            // condition alone.
            dialog.m_heightLoaded = true;
        });
        m_reader.takeRowSwitches([&dialog](int valueNumber, bool shown) {
            dialog.rowSwitch(valueNumber)->setValue(shown);
        });
    }
    SettingsLoader(const SettingsLoader&) = delete;
    SettingsLoader& operator=(const SettingsLoader&) = delete;

    const StoredSettingsReader& reader() const { return m_reader; }

private:
    StoredSettingsReader m_reader;
};

// Clears both flags before anything can fail, so that a load that breaks off does not leave
// FormClose relying on what an earlier showing had loaded.
void TPrefs::FormActivate() {
    m_heightLoaded = false;
    m_pathsShown = false;
    const PrefsSettings& s = m_settings;
    {
        SettingsKey key = m_store.open();
        // The first file name stands for the whole set: only when it is absent are the fallback
        // defaults written. This has to come before the read, which uses the same key.
        if (!Setting::fileName(1).exists(key)) {
            key.writeDialogFallbackDefaults();
        }
        // The loader and the key both end with this block, before the boxes are filled, as the
        // handlers called from there open the store themselves.
        SettingsLoader loader(*this);
        readStoredSettings(key, loader.reader());
    }

    // Each file box stores its text again as it is filled (its change handler runs).
    for (int i = 0; i < kFileCount; ++i) {
        fill(m_fileEdits[i], q(s.fileNames[i]), [this, i] { FileEditChange(i + 1); });
    }
    for (int number = 1; number <= kLocationCount; ++number) {
        // No change handler is passed: path boxes store nothing when their text changes, only when
        // the dialog closes.
        fill(pathEdit(number), q(s.paths[number - 1]), {});
    }
    // From here every path box holds its loaded text, so FormClose may store the paths even if a
    // later step of this load fails.
    m_pathsShown = true;
    m_colorOldEdit->setItemIndex(ColorNum(s.colorOld));
    m_colorDefaultEdit->setItemIndex(ColorNum(s.colorDefault));
    m_colorHeadingEdit->setItemIndex(ColorNum(s.colorHeading));
    m_colorWarningEdit->setItemIndex(ColorNum(s.colorWarning));
    // Any text other than the hidden one lights the switch, an unknown one included.
    m_aled3DHeading->setValue(s.heading3D != Setting::kRowHidden);
    // The number is shown after a blank, 30 as " 30". The handler turns the box's text back into a
    // number and stores that.
    fill(m_daysOldEdit, QStringLiteral(" ") + QString::number(s.daysTooOld),
         [this] { DaysOldEditChange(); });
}

// Puts a loaded text into a box and runs its handler once. If the box already shows that text,
// nothing happens, so opening the dialog again with unchanged file names does not write them
// again.
void TPrefs::fill(QLineEdit* edit, const QString& text, const std::function<void()>& changed) {
    if (edit->text() == text) {
        return;
    }
    // The change handler is called here rather than through the box's signal, so that its
    // failure ends the load like any other failure of it.
    {
        // Keeps the connected handler from running as well, which would store the text twice and
        // report a failure without ending the load. The block ends before changed is called, so
        // signals are on again by then.
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
    if (changed) {
        changed();
    }
}

// Stores what waits for the close: first the window height, then the paths. If the load delivered
// neither, it writes nothing. An exception from here tells closeEvent that the close failed.
void TPrefs::FormClose() {
    // Only what this opening loaded is stored: after a load that failed part-way the path
    // boxes still hold their initial texts and the height may be an earlier opening's.
    bool readOnly = false;
    if (m_heightLoaded) {
        SettingsKey key = m_store.open();
        readOnly = key.isReadOnly();
        Setting::kWindowSize.write(key, m_settings.windowSize);
    }
    if (!m_pathsShown) {
        return;
    }
    // A store this user may only read keeps the paths the user left as they were loaded:
    // the ending backslash is the dialog's tidying, not a change of theirs to refuse.
    std::array<bool, kLocationCount> untouched{};
    // The comparison with the loaded texts must be finished before AddSlash runs, or the added
    // backslash would look like an edit. A loaded "c:\dir" left alone in a read-only store is
    // skipped; in a writable one it is stored as "c:\dir\".
    for (int number = 1; number <= kLocationCount; ++number) {
        untouched.at(number - 1) =
            readOnly && pathEdit(number)->text() == q(m_settings.paths.at(number - 1));
    }
    // All boxes are tidied before the first path is written, so a failing write does not leave
    // some of them without their backslash. A second attempt finds the backslash there and adds no
    // other.
    for (int number = 1; number <= kLocationCount; ++number) {
        QLineEdit* edit = pathEdit(number);
        if (!untouched.at(number - 1)) {
            edit->setText(q(AddSlash(edit->text().toStdString())));
        }
    }
    for (int number = 1; number <= kLocationCount; ++number) {
        if (!untouched.at(number - 1)) {
            UNCEditChange(number);
        }
    }
}

void TPrefs::CloseBtnClick() {
    close();
}

// Runs for every change of the text, so each typed character stores the whole name again.
void TPrefs::FileEditChange(int number) {
    writeString(Setting::fileName(number), m_fileEdits.at(number - 1)->text().toStdString());
}

// Called by FormClose for each path to be stored, after AddSlash has completed the text in the
// box.
void TPrefs::UNCEditChange(int number) {
    writeString(Setting::locationPath(number), pathEdit(number)->text().toStdString());
}

// Stores the number, not the text. The conversion comes before the write, so if it throws, the
// stored value stays as it was.
void TPrefs::DaysOldEditChange() {
    SettingsKey key = m_store.open();
    const std::int32_t days = TextToInteger(m_daysOldEdit->text().toStdString());
    Setting::kDaysTooOld.write(key, days);
}

// As in the other three colour handlers, the list's colour becomes a stored colour value and then
// a name. Loading goes the other way, from the name through ColorNum to an item of the list.
void TPrefs::ColorOldEdit3Change() {
    writeString(Setting::kColorOld, ColorToName(storedColor(m_colorOldEdit->color())));
}

void TPrefs::ColorDefaultEditChange() {
    writeString(Setting::kColorDefault, ColorToName(storedColor(m_colorDefaultEdit->color())));
}

void TPrefs::ColorHeadingEditChange() {
    writeString(Setting::kColorHeading, ColorToName(storedColor(m_colorHeadingEdit->color())));
}

void TPrefs::ColorWarningEditChange() {
    writeString(Setting::kColorWarning, ColorToName(storedColor(m_colorWarningEdit->color())));
}

// Takes the switch's value as the state before the click and flips it here. The row's setting is
// stored at once, but the height changes only in m_settings, by one row, and reaches the store in
// FormClose. Hiding a row and showing it again brings back the same height.
void TPrefs::ALedUNCClick(int number) {
    LedSwitch* led = rowSwitch(number);
    const TextSetting& setting = Setting::rowSwitch(number);
    if (led->value()) {
        led->setValue(false);
        writeString(setting, Setting::kRowHidden);
        // Comes after the write, so a write that throws leaves the height as it was.
        m_settings.windowSize -= L::kRowHeight;
    } else {
        led->setValue(true);
        writeString(setting, Setting::kRowShown);
        m_settings.windowSize += L::kRowHeight;
    }
}

// Flips the heading switch the same way, with the row switches' two texts for off and on. The
// window height is not affected.
void TPrefs::ALed3DHeadingClick() {
    if (m_aled3DHeading->value()) {
        m_settings.heading3D = Setting::kRowHidden;
        m_aled3DHeading->setValue(false);
    } else {
        m_settings.heading3D = Setting::kRowShown;
        m_aled3DHeading->setValue(true);
    }
    writeString(Setting::kHeading3D, m_settings.heading3D);
}

// Gives "c:\dir\" for "c:\dir", leaves "c:\dir\" alone and turns an empty text into a single
// backslash. The emptiness test must come first, as back() needs a character.
std::string TPrefs::AddSlash(const std::string& text) {
    if (!text.empty() && text.back() == '\\') {
        return text;
    }
    return text + '\\';
}

// Goes through close() so that closeEvent, and with it FormClose, runs. QDialog's own closeEvent
// calls reject(); the one here does not call it, so the two do not call each other in a circle.
void TPrefs::reject() {
    close();
}

void TPrefs::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window the system maps again after minimising is not a new showing.
    if (event->spontaneous() || m_loadPosted) {
        return;
    }
    // Allows one load per showing; hideEvent clears it when the dialog is really hidden. A failed
    // close from an earlier showing is forgotten here too.
    m_loadPosted = true;
    m_closeFailed = false;
    // Posted, so the load runs once the dialog is on screen and before any input after it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The dialog may have been hidden again before the posted call runs; then nothing is
            // loaded.
            if (isVisible()) {
                guarded(m_reporter, [this] { FormActivate(); });
            }
        },
        Qt::QueuedConnection);
}

void TPrefs::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising arrives as a spontaneous hide and leaves the flag set, so restoring the window
    // does not load again over paths the user has typed but not yet stored.
    if (!event->spontaneous()) {
        m_loadPosted = false;
    }
}

void TPrefs::closeEvent(QCloseEvent* event) {
    // The close stays cancelled if the close routine fails: its failure escapes to the
    // application's report and the dialog stays open for another attempt. When that next
    // attempt fails as well, the settings cannot be stored, and the dialog closes after the
    // report rather than becoming impossible to leave.
    const bool giveUp = m_closeFailed;
    event->setAccepted(giveUp);
    // Assumes failure until FormClose has returned. After a first failure giveUp is false and the
    // flag stays true, so the close is refused; after a second giveUp is true and the close goes
    // through. A success clears the flag and is accepted at once.
    m_closeFailed = true;
    guarded(m_reporter, [this] {
        FormClose();
        m_closeFailed = false;
    });
    event->setAccepted(giveUp || !m_closeFailed);
}

void TPrefs::keyPressEvent(QKeyEvent* event) {
    // Without this, QDialog would answer Escape with reject(), which closes the dialog here.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();  // the dialog has no cancel button
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tavrel
