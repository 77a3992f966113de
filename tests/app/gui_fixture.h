#pragma once
// What the GUI tests share: a presenter that records the boxes instead of showing them,
// and an environment over a store in memory, temporary locations and a fixed clock.

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QString>

#include "app/environment.h"
#include "app/error_report.h"
#include "app/event_guard.h"
#include "check/row_check.h"
#include "platform/system.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel::testing {

class RecordingPresenter final : public MessagePresenter {
public:
    void showErrorReport(const QString& title, const QString& text) override {
        reportTitles.push_back(title);
        reports.push_back(text);
    }
    void showLaunchError(const QString& text) override {
        launchErrors.push_back(text);
        if (onLaunchError) {
            onLaunchError();
        }
    }

    std::vector<QString> reportTitles;
    std::vector<QString> reports;
    std::vector<QString> launchErrors;
    // Runs while the launch error dialog would be on screen.
    std::function<void()> onLaunchError;
};

class GuiEnvironment {
public:
    GuiEnvironment();
    ~GuiEnvironment();

    MemoryRegistry registry;
    SettingsStore store{registry};
    std::unique_ptr<FileSystem> systemFileSystem = makeSystemFileSystem();
    InstrumentedFileSystem fileSystem{*systemFileSystem};
    FixedClock clock{LocalDate{2024, 3, 10}};
    FixedLocale locale{usConventions()};
    RecordingPresenter presenter;
    EventGuard guard{presenter};
    ProbePool probePool{kProbesPerCheckAll};
    Environment env{store, fileSystem, clock, locale, presenter, guard, probePool};
    TempDir dir;
};

}  // namespace tavrel::testing

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
