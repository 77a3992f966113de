// tavrel-config on stores the window has never started on, and on stores its user may
// only read.

#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli/config_command.h"
#include "platform/sqlite/sqlite_registry.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel::cli {
namespace {

namespace fs = std::filesystem;

// Handed to the command as the sentence on who may change the machine's store. The read-only cases
// expect it after a refusal on that store, and expect it absent when --settings names another one.
constexpr const char* kWriters = "Only the members of group staff may change the settings.";

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the command in this process on string streams. What it writes to out is dropped; tests see
// the status and the error text. Without --settings among the arguments the command works on
// machineStore.
Outcome configure(const std::vector<std::string>& arguments, const std::string& machineStore) {
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        runConfigCommand(arguments, ConfigEnvironment{machineStore, kWriters}, out, err);
    return {status, err.str()};
}

// Reads a value back through a read-only registry, so that looking cannot alter what is being
// checked. A missing value gives nullopt, and a number gives its decimal digits: a Launched of 0
// compares equal to "0".
std::optional<std::string> storedText(const fs::path& db, const std::string& name) {
    SqliteRegistry registry(db, SqliteRegistry::Access::ReadOnly);
    SettingsStore store(registry);
    SettingsKey key = store.open();
    if (!key.valueExists(name)) {
        return std::nullopt;
    }
    const RegistryValue value = registry.openKey(kSettingsKeyPath)->query(name);
    if (value.type == RegistryType::kNumber) {
        return std::to_string(key.readInteger(name));
    }
    return key.readString(name);
}

struct FirstChangeCase {
    const char* label;
    std::vector<std::string> command;  // after --settings FILE; "@" stands for a .reg file
    const char* name;                  // a value the command sets, or removes
    // What must be stored under name afterwards; nullopt means that the value must be gone.
    std::optional<std::string> after;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the
// parameter's raw bytes.
void PrintTo(const FirstChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class FirstChange : public ::testing::TestWithParam<FirstChangeCase> {};

TEST_P(FirstChange, WritesTheFirstStartsValuesThenWhatWasAsked) {
    const FirstChangeCase& c = GetParam();
    testing::TempDir dir;
    const fs::path db = dir.path() / "settings.db";
    const fs::path reg = dir.path() / "in.reg";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the import reads it.
    std::ofstream(reg) << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Orvantis\\Tavrel]\r\n"
                          "\"UNC1\"=\"/srv/imported\"\r\n\r\n";
    std::vector<std::string> command = {"--settings", db.string()};
    for (const std::string& word : c.command) {
        command.push_back(word == "@" ? reg.string() : word);
    }
    const Outcome outcome = configure(command, "/nonexistent.db");
    ASSERT_EQ(outcome.status, kConfigOk) << outcome.err;
    EXPECT_EQ(storedText(db, c.name), c.after);
    // The first start's values are there, with no start counted yet.
    EXPECT_EQ(storedText(db, "Launched"), "0");
    // None of the three commands names this value or the next two, so they can only come from the
    // first start's values.
    EXPECT_EQ(storedText(db, "UNC2Bar"), "True");
    EXPECT_EQ(storedText(db, "WindowSize"), "342");
    EXPECT_EQ(storedText(db, "FileName2"), std::string(Setting::fileName(2).startupDefault));

    // The window's first start counts itself and keeps what was changed.
    {
        // The registry is closed at the end of this block, before storedText opens the same file
        // again.
        SqliteRegistry registry(db);
        SettingsStore(registry).activationBookkeeping();
    }
    EXPECT_EQ(storedText(db, "Launched"), "1");
    // For unset this means that UNC3Bar is still missing: the first start must not put a removed
    // default back.
    EXPECT_EQ(storedText(db, c.name), c.after);
}

// The label becomes the end of the test's name, as in Commands/FirstChange, so it may hold only
// letters, digits and underscores, and no two cases may share one.
INSTANTIATE_TEST_SUITE_P(
    Commands, FirstChange,
    ::testing::Values(FirstChangeCase{"set", {"set", "UNC1", "/srv/a"}, "UNC1", "/srv/a"},
                      FirstChangeCase{"unset", {"unset", "UNC3Bar"}, "UNC3Bar", std::nullopt},
                      FirstChangeCase{"import", {"import", "@"}, "UNC1", "/srv/imported"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FirstChange, AChangeOnAStoreTheWindowStartedOnWritesNothingElse) {
    testing::TempDir dir;
    const fs::path db = dir.path() / "settings.db";
    {
        SqliteRegistry registry(db);
        SettingsStore store(registry);
        store.activationBookkeeping();
        SettingsKey key = store.open();
        // A value that differs from the default and that the command does not name. Were the first
        // start's values written again, this one would be lost and Launched would fall from 1 to
        // 0.
        key.writeString("UNC2", "/srv/kept");
    }
    ASSERT_EQ(configure({"--settings", db.string(), "set", "UNC1", "/srv/a"}, "").status,
              kConfigOk);
    EXPECT_EQ(storedText(db, "Launched"), "1");
    EXPECT_EQ(storedText(db, "UNC2"), "/srv/kept");
}

TEST(FirstChange, AValueTheProgramWouldNotReadWritesNothingAtAll) {
    testing::TempDir dir;
    const fs::path db = dir.path() / "settings.db";
    const Outcome outcome = configure({"--settings", db.string(), "set", "ColorOld", "yellow"}, "");
    EXPECT_EQ(outcome.status, kConfigFailed);
    // Opening a store for writing creates its file, so the value has to be refused before that
    // happens.
    EXPECT_FALSE(fs::exists(db));
}

TEST(ColourValues, ARefusedColourSaysWhatAColourMayBe) {
    testing::TempDir dir;
    const fs::path db = dir.path() / "settings.db";
    for (const char* text : {"yellow", "", "Olive", "#ff0000"}) {
        SCOPED_TRACE(text);
        const Outcome outcome = configure({"--settings", db.string(), "set", "ColorOld", text}, "");
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the text.
        EXPECT_EQ(outcome.status, kConfigFailed);
        // The program's own message first, then the names a colour may have.
        EXPECT_EQ(outcome.err.rfind("tavrel-config: ColorOld: '" + std::string(text) +
                                        "' is not a valid integer value",
                                    0),
                  0u)
            << outcome.err;
        for (const char* name : {"clBlack", "clYellow", "clWhite", "clBtnFace", "clNone"}) {
            EXPECT_NE(outcome.err.find(name), std::string::npos) << name;
        }
    }
    EXPECT_NE(configure({"--settings", db.string(), "set", "ColorOld", "yellow"}, "")
                  .err.find("did you mean 'clYellow'?"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(db));
}

// Runs the body as nobody in a forked child; its exit status, or -1.
int asNobody(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The groups have to go first: once setuid has given up root, the other two calls would be
        // refused. Exit status 100 tells a failed switch from the command's own result.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(100);
        }
        // Leaves without running exit handlers or flushing stream buffers copied from the parent,
        // so the child never returns into the test runner. Whatever the body writes must be
        // flushed by the body itself.
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReadOnlyStore, EveryRefusedChangeSaysWhyAndForTheMachinesStoreWhoMayMakeIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a store that its user may only read";
    }
    testing::TempDir dir;
    // Nobody has to pass through the directory to reach the store, but must not be able to create
    // files in it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const fs::path db = dir.path() / "settings.db";
    {
        SqliteRegistry registry(db);
        SettingsStore(registry).activationBookkeeping();
    }
    // SQLite keeps these two files beside a database in WAL mode. Nobody falls under the mode's
    // last digit, 4, and may only read all three. A file that is absent makes chmod fail and ends
    // the test.
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
        ASSERT_EQ(chmod((dir.path() / name).c_str(), 0664), 0);
    }
    const std::string reason = db.string() + ": the file may only be read.";
    struct Case {
        std::vector<std::string> arguments;
        std::string machineStore;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"set", "UNC1", "/x"},
         db.string(),
         "tavrel-config: the settings store refused the change; nothing was written\n" + reason +
             "\n" + kWriters + "\n"},
        {{"unset", "UNC1Bar"},
         db.string(),
         "tavrel-config: the settings store refused the change; nothing was removed\n" + reason +
             "\n" + kWriters + "\n"},
        // Of another store than the machine's, only what the store says.
        {{"--settings", db.string(), "set", "UNC1", "/x"},
         "/nonexistent.db",
         "tavrel-config: the settings store refused the change; nothing was written\n" + reason +
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const fs::path errFile = dir.path() / "err.txt";
        // Made by root beforehand, since nobody cannot create files here, and emptied so that no
        // text of the case before is left.
        std::ofstream(errFile, std::ios::trunc).close();
        ASSERT_EQ(chmod(errFile.c_str(), 0666), 0);
        const int status = asNobody([&] {
            const Outcome outcome = configure(c.arguments, c.machineStore);
            // The child's memory is not the parent's, so the error text travels through a file and
            // only the status through the exit code. The temporary stream closes here, ahead of
            // _exit.
            std::ofstream(errFile) << outcome.err;
            return outcome.status;
        });
        EXPECT_EQ(status, kConfigFailed);
        std::ifstream in(errFile);
        const std::string err((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(err, c.err);
    }
    EXPECT_EQ(storedText(db, "UNC1"), std::string(Setting::locationPath(1).startupDefault));
}

}  // namespace
}  // namespace tavrel::cli
