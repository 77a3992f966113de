// The window on a real store: set up from a shell with tavrel-config, and opened by a user
// who may only read the machine's settings.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/location_row.h"
#include "app/main_window.h"
#include "cli/check_plan.h"
#include "cli/config_command.h"
#include "platform/sqlite/sqlite_registry.h"
#include "tests/app/gui_fixture.h"
#include "widgets/band_container.h"
#include "widgets/glyph_check_box.h"
#include "widgets/label3d.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// What main() builds, over a store file, with the recording presenter of the GUI tests.
struct StoreWindowEnvironment {
    explicit StoreWindowEnvironment(const fs::path& db)
        : registry(db), store(registry, machineStoreWriters()) {
        if (auto* app = qobject_cast<TavrelApplication*>(QCoreApplication::instance())) {
            app->setEventGuard(&guard);
        }
    }
    ~StoreWindowEnvironment() {
        probePool.waitUntilQuiet(std::chrono::seconds(30));
        if (auto* app = qobject_cast<TavrelApplication*>(QCoreApplication::instance())) {
            app->setEventGuard(nullptr);
        }
    }

    SqliteRegistry registry;
    SettingsStore store;
    std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
    testing::FixedClock clock{LocalDate{2024, 3, 10}};
    testing::FixedLocale locale{testing::usConventions()};
    testing::RecordingPresenter presenter;
    EventGuard guard{presenter};
    ProbePool probePool{kProbesPerCheckAll};
    Environment env{store, *fileSystem, clock, locale, presenter, guard, probePool};
};

// The words of a shell line as the shell splits it: blanks separate, single quotes keep
// everything up to the next one (all the documented examples need).
std::vector<std::string> shellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '#' && !inWord) {
            break;
        }
        if (c == ' ' || c == '\t') {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            word += line.substr(i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// The commands of the documented example of setting up a monitored server from a shell:
// the indented tavrel-config lines after the sentence that introduces it.
std::vector<std::vector<std::string>> documentedSetUp() {
    std::ifstream page(TAVREL_SOURCE_DIR "/docs/administering.md");
    std::string line;
    bool inExample = false;
    std::vector<std::vector<std::string>> commands;
    while (std::getline(page, line)) {
        if (line.rfind("A monitored server, set up from a shell", 0) == 0) {
            inExample = true;
        } else if (inExample && line.rfind("    tavrel-config ", 0) == 0) {
            std::vector<std::string> words = shellWords(line);
            words.erase(words.begin());
            commands.push_back(words);
        } else if (inExample && !commands.empty() && line.rfind("    ", 0) != 0) {
            break;
        }
    }
    return commands;
}

TEST(StoreWindow, TheDocumentedShellSetUpIsWhatTheWindowShowsFromItsFirstStart) {
    testing::TempDir dir;
    const fs::path db = dir.path() / "settings.db";
    const auto commands = documentedSetUp();
    ASSERT_GE(commands.size(), 2u) << "no example found in docs/administering.md";
    for (std::vector<std::string> command : commands) {
        command.insert(command.begin(), {"--settings", db.string()});
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(
            cli::runConfigCommand(command, cli::ConfigEnvironment{"/nonexistent.db"}, out, err),
            cli::kConfigOk)
            << err.str();
    }

    // What the monitoring check reads from the store.
    cli::CheckPlan plan;
    {
        SqliteRegistry reader(db, SqliteRegistry::Access::ReadOnly);
        SettingsStore store(reader);
        SettingsKey key = store.open();
        plan = cli::readCheckPlan(key);
    }
    ASSERT_FALSE(plan.bandOrder().empty());

    StoreWindowEnvironment env(db);
    {
        TForm1 window(env.env);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(env.presenter.reports.empty()) << env.presenter.reports.front().toStdString();

        // The rows the check checks, and only those, with the paths that were set.
        std::vector<int> shown;
        for (int band = 0; band < kLocationSlotCount; ++band) {
            if (window.rowsContainer()->isBandVisible(band)) {
                shown.push_back(SlotTable::slotOfBand(band));
            }
        }
        EXPECT_EQ(shown, plan.bandOrder());
        for (const int slot : shown) {
            EXPECT_EQ(window.row(slot)->pathCaption()->text().toStdString(),
                      plan.settings.path(slot))
                << slot;
        }
        for (int f = 1; f <= kFileSlotCount; ++f) {
            EXPECT_EQ(window.heading(f + 2)->text().toStdString(), plan.settings.fileName(f));
            EXPECT_EQ(window.columnBox(f)->isChecked(), plan.isColumnOn(f)) << f;
        }
        EXPECT_EQ(window.checkSettings().daysTooOld, plan.settings.daysTooOld);
        // The rows take the height of the rows shown: nothing empty below them.
        EXPECT_EQ(window.rowsContainer()->height(), 34 * static_cast<int>(shown.size()) + 2);
    }
    // The window's first start counted itself and wrote nothing over what was set.
    SqliteRegistry reader(db, SqliteRegistry::Access::ReadOnly);
    SettingsStore store(reader);
    SettingsKey key = store.open();
    EXPECT_EQ(key.readInteger("Launched"), 1);
    EXPECT_EQ(cli::readCheckPlan(key).bandOrder(), plan.bandOrder());
}

// The store as the package lays it out: the directory root's, of the writers' group,
// mode 3775; the database and its log and index root's, of that group, mode 664.
void layOutAsThePackage(const fs::path& storeDir, gid_t writers) {
    ASSERT_EQ(chown(storeDir.c_str(), 0, writers), 0);
    ASSERT_EQ(chmod(storeDir.c_str(), 03775), 0);
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
        const fs::path file = storeDir / name;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        ASSERT_EQ(chown(file.c_str(), 0, writers), 0);
        ASSERT_EQ(chmod(file.c_str(), 0664), 0);
    }
}

// The user nobody, in no group but its own: outside the writers' group.
bool becomeAnOutsider() {
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

int failWith(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

int outsidersWindow(const fs::path& db) {
    if (!becomeAnOutsider()) {
        return failWith("cannot become nobody");
    }
    if (access(db.c_str(), R_OK) != 0 || access(db.c_str(), W_OK) == 0) {
        return failWith("the store is not read-only to nobody");
    }
    StoreWindowEnvironment env(db);
    TForm1 window(env.env);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return failWith("the window never became active");
    }
    if (!env.presenter.reports.empty()) {
        return failWith("an error box at start: " + env.presenter.reports.front().toStdString());
    }
    // The settings as stored.
    if (window.row(1)->pathCaption()->text() != QStringLiteral("/srv/site-a") ||
        window.heading(3)->text() != QStringLiteral("\\orders.dbf") ||
        window.rowsContainer()->isBandVisible(SlotTable::bandOfSlot(3))) {
        return failWith("the window does not show the stored settings");
    }
    // A change is refused, saying why and who may make it; the column stays as it was.
    QTest::mouseClick(window.columnBox(1), Qt::LeftButton);
    if (env.presenter.reports.size() != 1) {
        return failWith("the refused change was not reported once");
    }
    const std::string report = env.presenter.reports.front().toStdString();
    const std::string expected = "Failed to set data for 'FileNameCheckBox1'\n\n" + db.string() +
                                 ": the file may only be read.\n" + machineStoreWriters();
    if (report != expected) {
        return failWith("the report reads:\n" + report + "\ninstead of:\n" + expected);
    }
    if (ColumnState::isOff(window.checkSettings().columnState(1))) {
        return failWith("the refused switch was switched all the same");
    }
    // Nothing was counted or written.
    SettingsKey key = env.store.open();
    if (key.readInteger("Launched") != 3) {
        return failWith("the start was counted");
    }
    return 0;
}

TEST(StoreWindow, AUserWhoMayOnlyReadTheSettingsGetsTheWindowAndAReasonForEveryRefusal) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to lay the store out as the package does";
    }
    testing::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const fs::path storeDir = dir.path() / "tavrel";
    const fs::path db = storeDir / "settings.db";
    {
        SqliteRegistry registry(db);
        SettingsStore store(registry);
        for (int start = 0; start < 3; ++start) {
            store.activationBookkeeping();
        }
        SettingsKey key = store.open();
        key.writeString("UNC1", "/srv/site-a");
        key.writeString("FileName", "\\orders.dbf");
        key.writeString("UNC3Bar", "False");
    }
    // Root's group stands in for the package's group tavrel: nobody is in neither.
    layOutAsThePackage(storeDir, 0);
    // The child runs this test again from its start in a new process, then becomes nobody:
    // this process keeps its rights for the tests after it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(outsidersWindow(db)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrel
