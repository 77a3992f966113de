// The window on settings that went through a Windows registry file: it shows the same rows
// as on the settings they came from.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "app/location_row.h"
#include "app/main_window.h"
#include "cli/config_command.h"
#include "colors/stored_color.h"
#include "platform/sqlite/sqlite_registry.h"
#include "tests/app/gui_fixture.h"
#include "widgets/band_container.h"
#include "widgets/label3d.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// Everything the window shows of its settings, one line per item, top to bottom.
std::vector<std::string> shownFrom(const fs::path& storeFile) {
    testing::GuiEnvironment env;
    SqliteRegistry sqlite(storeFile, SqliteRegistry::Access::ReadOnly);
    const auto key = sqlite.openKey(kSettingsKeyPath);
    EXPECT_TRUE(key) << sqlite.lastFailure();
    if (!key) {
        return {};
    }
    for (const std::string& name : key->valueNames().value_or(std::vector<std::string>{})) {
        const RegistryValue value = key->query(name);
        env.registry.put(name, value.type, value.data);
    }
    TForm1 window(env.env);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(env.presenter.reports.empty());

    std::vector<std::string> shown;
    for (int index = 1; index <= 5; ++index) {
        const Label3D* heading = window.heading(index);
        std::ostringstream line;
        line << "heading " << heading->text().toStdString() << " style "
             << static_cast<int>(heading->style()) << " colour "
             << storedColor(heading->textColor());
        shown.push_back(line.str());
    }
    for (int band = 0; band < kLocationSlotCount; ++band) {
        const int slot = SlotTable::slotOfBand(band);
        if (!window.rowsContainer()->isBandVisible(band)) {
            continue;
        }
        const LocationRow* row = window.row(slot);
        std::ostringstream line;
        line << "row " << slot << ' ' << row->serverCaption()->text().toStdString() << ' '
             << row->pathCaption()->text().toStdString() << " colour "
             << storedColor(row->pathCaption()->textColor());
        shown.push_back(line.str());
    }
    for (int f = 1; f <= kFileSlotCount; ++f) {
        shown.push_back("column " + std::to_string(f) + ' ' +
                        window.checkSettings().columnState(f));
    }
    shown.push_back("height " + std::to_string(window.height()));
    return shown;
}

int configure(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        cli::runConfigCommand(arguments, cli::ConfigEnvironment{"/nonexistent.db"}, out, err);
    EXPECT_EQ(err.str(), "");
    return status;
}

TEST(SettingsFileWindow, ShowsTheSameRowsAsTheSettingsTheFileCameFrom) {
    // The Wine round trip hands in its two stores: as set on Linux, and as imported from
    // the key Wine exported. Otherwise the file is this program's own export.
    std::string from;
    std::string to;
    testing::TempDir dir;
    if (const char* stores = std::getenv("TAVREL_WINDOW_STORES")) {
        const std::string both = stores;
        from = both.substr(0, both.find(':'));
        to = both.substr(both.find(':') + 1);
    } else {
        from = (dir.path() / "from.db").string();
        to = (dir.path() / "to.db").string();
        {
            SqliteRegistry registry(from);
            SettingsStore(registry).activationBookkeeping();
        }
        ASSERT_EQ(
            configure({"--settings", from, "set", "UNC8Bar", "False", "UNC3Bar", "False", "UNC1",
                       "\\\\fs \"one\"\\sys", "ColorHeading3D", "False", "ColorDefault",
                       "clBtnFace", "FileNameCheckBox2", "false", "WindowSize", "274"}),
            cli::kConfigOk);
        const std::string file = (dir.path() / "settings.reg").string();
        ASSERT_EQ(configure({"--settings", from, "export", file}), cli::kConfigOk);
        ASSERT_EQ(configure({"--settings", to, "import", file}), cli::kConfigOk);
    }
    const std::vector<std::string> before = shownFrom(from);
    const std::vector<std::string> after = shownFrom(to);
    EXPECT_EQ(after, before);
    // Something was shown: the five headings, at least one row, the columns, the height.
    EXPECT_GT(before.size(), 5u + 1u + 3u + 1u);
}

}  // namespace
}  // namespace tavrel
