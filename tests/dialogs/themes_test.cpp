// The dialogs keep their classic light look under a dark desktop palette: each window
// carries the classic palette itself, so it is drawn exactly as under a light desktop and
// its texts read at 4.5:1 or better.

#include <functional>
#include <iostream>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/about_window.h"
#include "dialogs/basics_window.h"
#include "dialogs/prefs_dialog.h"
#include "dialogs/prefs_settings.h"
#include "settings/settings_store.h"
#include "tests/dialogs/recording_reporter.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/widgets/contrast_check.h"
#include "widgets/classic_palette.h"
#include "widgets/system_colors.h"

namespace tavrel {
namespace {

using testing::ApplicationPaletteScope;
using ::testing::ElementsAre;
using testing::RecordingReporter;

// Builds, shows and pictures one window; the store lives as long as the window.
struct Shown {
    testing::MemoryRegistry registry;
    SettingsStore store{registry};
    std::unique_ptr<QWidget> window;

    QImage picture() {
        window->show();
        QCoreApplication::processEvents();
        return window->grab().toImage();
    }
};

// Holds the caret of a focused box steady while it lives: it blinks on a timer, so of
// two pictures of the same window, one taken half a blink later than the other (a busy
// machine) would lack the caret the other has.
class SteadyCaret {
public:
    SteadyCaret() : m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
    ~SteadyCaret() { QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime); }
    SteadyCaret(const SteadyCaret&) = delete;
    SteadyCaret& operator=(const SteadyCaret&) = delete;

private:
    int m_flashTime;
};

struct Kind {
    const char* name;
    std::function<void(Shown&, FailureReporter&)> make;
};

std::vector<Kind> kinds() {
    return {
        {"preferences dialog",
         [](Shown& s, FailureReporter& reporter) {
             s.store.activationBookkeeping();
             s.window = std::make_unique<TPrefs>(s.store, reporter, nullptr);
         }},
        {"Basics window",
         [](Shown& s, FailureReporter& reporter) {
             s.window = std::make_unique<TBasics>(reporter, nullptr);
         }},
        {"About window",
         [](Shown& s, FailureReporter& reporter) {
             s.window = std::make_unique<TAbout>(reporter, nullptr);
         }},
    };
}

class DialogThemesTest : public ::testing::Test {
protected:
    // Declared first: it outlives the dialogs the test makes.
    RecordingReporter reporter;

    void SetUp() override { reporter.takeFailures(); }
    void TearDown() override { EXPECT_THAT(reporter.takeFailures(), ElementsAre()); }
};

TEST_F(DialogThemesTest, UnderADarkDesktopPaletteEachWindowLooksAsUnderTheClassicOne) {
    SteadyCaret caret;
    for (const Kind& kind : kinds()) {
        QImage classic;
        {
            ApplicationPaletteScope light(classicPalette());
            Shown s;
            kind.make(s, reporter);
            classic = s.picture();
        }
        ApplicationPaletteScope dark(testing::darkDesktopPalette());
        Shown s;
        kind.make(s, reporter);
        EXPECT_EQ(s.picture(), classic) << kind.name;
        EXPECT_EQ(s.window->palette().color(QPalette::Window), QColor(192, 192, 192)) << kind.name;
    }
}

TEST_F(DialogThemesTest, DefaultTextsReadAtFourAndAHalfToOneUnderADarkDesktop) {
    ApplicationPaletteScope dark(testing::darkDesktopPalette());
    for (const Kind& kind : kinds()) {
        Shown s;
        kind.make(s, reporter);
        s.picture();
        const auto contrasts = testing::captionContrasts(*s.window);
        ASSERT_FALSE(contrasts.empty()) << kind.name;
        for (const auto& c : contrasts) {
            // Red is the one fixed colour that no face lets reach 4.5:1 (4:1 on white); the
            // disabled look is exempt, as the guidelines exempt inactive controls.
            if (c.textColor != QColor(255, 0, 0) && c.enabled) {
                EXPECT_GE(c.ratio, 4.5) << kind.name << " " << c.objectName.toStdString();
            }
        }
        std::cout << kind.name
                  << " under a dark desktop: " << testing::summary(contrasts).toStdString() << "\n";
        // The edit boxes and the help text: the window text on the window colour.
        for (QWidget* field : s.window->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(field) != nullptr ||
                qobject_cast<QPlainTextEdit*>(field) != nullptr) {
                const QPalette& p = field->palette();
                EXPECT_GE(contrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5)
                    << kind.name << " " << field->objectName().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tavrel
