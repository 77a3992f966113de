/*
 * Checks the buttons that open the main window's dialogs, and the one that closes it. Most tests
 * put a function in place of the modal showing, which lets them look at the dialog, change the
 * store as a user would, or throw, without an event loop that blocks. The Preferences button
 * applies the settings once its dialog is done, even after a failure, while About and Basics leave
 * the store alone. Where the real modal showing is used, a timer must be set beforehand to close
 * the dialog.
 */
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/location_row.h"
#include "app/main_window.h"
#include "platform/errors.h"
#include "tests/app/gui_fixture.h"
#include "widgets/label3d.h"

namespace tavrel {
namespace {

class LaunchersTest : public ::testing::Test {
protected:
    void start() {
        m_window.show();
        m_window.activateWindow();
        // Bookkeeping such as the Launched count hangs on the window's activation, so tests that
        // look at it have to wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    std::int32_t storedInt(const std::string& name) { return m_env.store.open().readInteger(name); }
    // Closes whatever modal dialog is up as soon as the event loop gets to it.
    static void closeModalSoon() {
        // Has to be called before the dialog opens, because the modal showing returns only when
        // the dialog closes. The timer then fires inside the dialog's own event loop.
        QTimer::singleShot(50, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
    }

    testing::GuiEnvironment m_env;
    // Declared after the environment it works on, so it is destroyed first.
    TForm1 m_window{m_env.env};
};

TEST_F(LaunchersTest, AboutAndBasicsReadAndWriteNothing) {
    start();
    m_window.row(1)->dateCell(1)->setText(QStringLiteral("kept"));
    // Counted after the start, which opens the store itself; only openings by the two buttons
    // would change it.
    const int openings = m_env.registry.openings();
    std::vector<QString> shown;
    m_window.setModalShower([&](QDialog& dialog) {
        shown.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        EXPECT_EQ(dialog.parent(), &m_window);
    });
    m_window.AboutBtnClick();
    m_window.BasicsBtnClick();
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("tavrel::TAbout"),
                                           QStringLiteral("tavrel::TBasics")}));
    EXPECT_EQ(m_env.registry.openings(), openings);
    EXPECT_EQ(m_window.row(1)->dateCell(1)->text(), QStringLiteral("kept"));
    EXPECT_TRUE(m_window.findChildren<QDialog*>().isEmpty()) << "the dialogs were not destroyed";
}

TEST_F(LaunchersTest, PreferencesAppliesTheSettingsAfterwardsAndDoesNotCountAStart) {
    start();
    // Plays the user who changes a location in the dialog. The caption FS afterwards comes from
    // the server part of the new path, so the settings were read again after the dialog.
    m_window.setModalShower([&](QDialog&) { m_env.registry.putString("UNC1", "\\\\fs\\vol\\"); });
    m_window.PrefsBtnClick();
    EXPECT_EQ(m_window.row(1)->serverCaption()->text(), QStringLiteral("FS"));
    EXPECT_EQ(storedInt("Launched"), 1);
}

TEST_F(LaunchersTest, FailedModalShowingIsReportedThenDestroyedThenSettingsApplied) {
    start();
    QPointer<QDialog> instance;
    std::vector<std::string> order;
    m_window.setModalShower([&](QDialog& dialog) {
        instance = &dialog;
        m_env.registry.putString("UNC1", "\\\\after\\vol");
        // Thrown after the store was changed, so there is something new to apply although the
        // showing failed.
        throw Error("Cannot make a visible window modal");
    });
    // Runs at the moment the error would be on screen and notes what the window shows by then.
    m_env.presenter.onLaunchError = [&] {
        order.push_back(instance ? "dialog alive" : "dialog gone");
        order.push_back(m_window.row(1)->serverCaption()->text().toStdString());
    };
    m_window.PrefsBtnClick();
    ASSERT_EQ(m_env.presenter.launchErrors.size(), 1u);
    EXPECT_EQ(
        m_env.presenter.launchErrors[0],
        QStringLiteral("Could not show Preferences box.\r\nCannot make a visible window modal"));
    // A failed launch has its own box and must not come up a second time as a general error
    // report.
    EXPECT_TRUE(m_env.presenter.reports.empty());
    EXPECT_NE(order.at(1), "AFTER");  // the launch error came before the settings
    EXPECT_TRUE(instance.isNull());
    EXPECT_EQ(m_window.row(1)->serverCaption()->text(), QStringLiteral("AFTER"));
}

TEST_F(LaunchersTest, LaunchErrorFirstLinesAndMultiLineMessages) {
    // The window need not be shown for this. The line break inside the message has to come through
    // unchanged after the first line, which differs for each button.
    m_window.setModalShower([](QDialog&) { throw Error("first\r\nsecond"); });
    m_window.AboutBtnClick();
    m_window.BasicsBtnClick();
    ASSERT_EQ(m_env.presenter.launchErrors.size(), 2u);
    EXPECT_EQ(m_env.presenter.launchErrors[0],
              QStringLiteral("Could not show about box.\r\nfirst\r\nsecond"));
    EXPECT_EQ(m_env.presenter.launchErrors[1],
              QStringLiteral("Could not show Basics Window.\r\nfirst\r\nsecond"));
}

TEST_F(LaunchersTest, AVisibleDialogCannotBeMadeModal) {
    QDialog dialog;
    dialog.show();
    try {
        TForm1::showModal(dialog);
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
    }
}

// Closing a dialog makes the main window active again. Were the start's work tied to every
// activation, Launched would be 2 or 3 here.
TEST_F(LaunchersTest, ClosingAModalDialogDoesNotRunTheActivationAgain) {
    start();
    closeModalSoon();
    m_window.AboutBtnClick();  // the real modal showing
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    closeModalSoon();
    m_window.PrefsBtnClick();
    EXPECT_EQ(storedInt("Launched"), 1);
    EXPECT_TRUE(m_env.presenter.reports.empty());
    EXPECT_TRUE(m_env.presenter.launchErrors.empty());
}

TEST_F(LaunchersTest, CloseButtonEndsAtOnceWritingNothing) {
    start();
    // The start has written its bookkeeping, so the log is cleared to leave only what closing
    // would write.
    m_env.registry.clearWriteLog();
    QWidget* close = m_window.findChild<QWidget*>(QStringLiteral("TransparentButton11"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_TRUE(m_env.registry.writeLog().empty());
}

}  // namespace
}  // namespace tavrel
