#pragma once
// The preferences dialog: edits the file names, location paths, row switches, colours,
// heading style and age threshold. Most values are stored the moment they change; the
// paths and the rows-container height are stored when the dialog closes.

#include <array>
#include <functional>
#include <string>

#include <QDialog>

#include "dialogs/prefs_settings.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"
#include "widgets/handler_guard.h"

class QLineEdit;

namespace tavrel {

class ColorList;
class Label3D;
class LedSwitch;
class TransparentButton;

class TPrefs final : public QDialog {
    Q_OBJECT

public:
    // Failures that escape its handlers go to the reporter.
    TPrefs(SettingsStore& store, FailureReporter& reporter, QWidget* parent = nullptr);

    // The values as the last load read them and the switches changed them.
    const PrefsSettings& settings() const { return m_settings; }

    // The load routine: reads every value into the settings (writing the dialog fallback
    // defaults first when "FileName" is missing) and fills the fields from them. Runs once
    // each time the dialog is shown, from the event loop right after the showing.
    void FormActivate();
    // The close routine: stores the height and the ten paths, each with a trailing
    // backslash. Runs on every close; a failure cancels the close (see closeEvent).
    void FormClose();
    void CloseBtnClick();

    void DaysOldEditChange();
    void ColorOldEdit3Change();
    void ColorDefaultEditChange();
    void ColorHeadingEditChange();
    void ColorWarningEditChange();
    void ALed3DHeadingClick();

    // The text with a backslash added unless its last character is one; "" gives "\".
    static std::string AddSlash(const std::string& text);

    // The file name boxes 1..3, the path boxes 1..10 and the row switches 1..10, by number.
    void FileEditChange(int number);
    void UNCEditChange(int number);
    void ALedUNCClick(int number);

    // Escape does not close the dialog; any other way of closing runs the close routine.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class SettingsLoader;

    void build();
    void writeString(const TextSetting& setting, const std::string& text);
    void fill(QLineEdit* edit, const QString& text, const std::function<void()>& changed);
    LedSwitch* rowSwitch(int number) const;
    QLineEdit* pathEdit(int number) const;

    SettingsStore& m_store;
    FailureReporter& m_reporter;
    PrefsSettings m_settings;

    std::array<QLineEdit*, Setting::kFileCount> m_fileEdits{};
    std::array<QLineEdit*, Setting::kLocationCount> m_pathEdits{};
    std::array<LedSwitch*, Setting::kLocationCount> m_rowSwitches{};  // by switch number
    QLineEdit* m_daysOldEdit = nullptr;
    ColorList* m_colorWarningEdit = nullptr;
    ColorList* m_colorOldEdit = nullptr;
    ColorList* m_colorDefaultEdit = nullptr;
    ColorList* m_colorHeadingEdit = nullptr;
    LedSwitch* m_aled3DHeading = nullptr;
    Label3D* m_appExec = nullptr;
    TransparentButton* m_closeBtn = nullptr;

    // Per showing: the load is posted once; what the load got as far as decides what the
    // close routine may store, so that a load that failed part-way stores no initial texts
    // and no height of an earlier opening.
    bool m_loadPosted = false;
    bool m_heightLoaded = false;
    bool m_pathsShown = false;
    // A close attempt that failed; the next failing attempt closes anyway.
    bool m_closeFailed = false;
};

}  // namespace tavrel
