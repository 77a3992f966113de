// The footer's dialog launchers: each click makes a fresh dialog owned by the main
// window, shows it modally, and destroys it afterwards.

#include <memory>

#include <QDialog>

#include "app/main_window.h"
#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "dialogs/prefs_dialog.h"
#include "platform/errors.h"

namespace tavrel {

void TForm1::showModal(QDialog& dialog) {
    if (dialog.isVisible()) {
        throw Error("Cannot make a visible window modal");
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

template <typename Dialog, typename Make>
void TForm1::launch(const char* firstLine, Make make) {
    // A failure to create the dialog goes to the general error report.
    std::unique_ptr<Dialog> dialog(make());
    try {
        m_showModal(*dialog);
    } catch (const std::exception& failure) {
        m_env.presenter.showLaunchError(QString::fromUtf8(firstLine) + QStringLiteral("\r\n") +
                                        QString::fromStdString(failure.what()));
    }
    dialog.reset();
}

void TForm1::AboutBtnClick() {
    launch<TAbout>("Could not show about box.", [this] { return new TAbout(m_env.guard, this); });
}

void TForm1::BasicsBtnClick() {
    launch<TBasics>("Could not show Basics Window.",
                    [this] { return new TBasics(m_env.guard, this); });
}

void TForm1::PrefsBtnClick() {
    launch<TPrefs>("Could not show Preferences box.",
                   [this] { return new TPrefs(m_env.store, m_env.guard, this); });
    InitVariables();
}

}  // namespace tavrel
