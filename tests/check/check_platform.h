#pragma once
// What the check tests stand on: a real temporary directory seen through the counting
// file system, a clock fixed at 2024-03-10 and US conventions.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "check/cell_check.h"
#include "check/check_run.h"
#include "check/probe_pool.h"
#include "check/slots.h"
#include "platform/system.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/temp_locations.h"

namespace tavrel::testing {

class CheckPlatform {
protected:
    CellCheckEnvironment env() { return {m_fs, m_clock, m_locale}; }

    // Every location at a directory of its own holding a current (4321 bytes, modified
    // yesterday) and an old copy (of the given size, nine days ago) of files 1 and 2 and no
    // file 3; the columns searching, old after two days.
    CheckSettings tempLocations(std::uintmax_t oldSize) {
        CheckSettings settings;
        settings.fileNames = {"/current.dbf", "/old.dbf", "/missing.dbf"};
        testing::TempLocations locations(m_dir);
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            locations.copy(slot, "current.dbf", 4321, utcTime(2024, 3, 9, 13));
            locations.copy(slot, "old.dbf", oldSize, utcTime(2024, 3, 1, 13));
            settings.paths[static_cast<std::size_t>(slot - 1)] = locations.path(slot);
        }
        settings.daysTooOld = 2;
        for (int f = 1; f <= kFileSlotCount; ++f) {
            settings.columnStates[static_cast<std::size_t>(f - 1)] = ColumnState::searching(f);
        }
        return settings;
    }

    // What a CheckRun of location 1 alone showed, through the file system given, once the
    // run is over; `quiet` tells whether the pool's workers had let go of everything within
    // the bound on a hang.
    struct FirstRow {
        std::vector<CellOutcome> cells;
        bool quiet = false;
    };
    FirstRow checkFirstRow(ProbePool& pool, FileSystem& fs, const CheckSettings& settings) {
        class Cells final : public CheckRunObserver {
        public:
            void rowStarted(int, const std::string&,
                            const std::array<std::string, kFileSlotCount>&) override {}
            void cellChecked(int, int, const CellOutcome& outcome) override {
                shown.push_back(outcome);
            }
            std::vector<CellOutcome> shown;
        };
        CheckRunSpec spec;
        spec.locationSlots = {1};
        spec.settings = settings;
        spec.deadline = std::chrono::seconds(30);
        spec.onFailure = OnFailure::Stop;
        Cells observer;
        {
            CheckRun run(pool, CellCheckEnvironment{fs, m_clock, m_locale}, spec, observer);
            run.runToEnd();
        }
        FirstRow row;
        row.quiet = pool.waitUntilQuiet(std::chrono::seconds(30));
        row.cells = std::move(observer.shown);
        return row;
    }

    TempDir m_dir;
    std::unique_ptr<FileSystem> m_system = makeSystemFileSystem();
    InstrumentedFileSystem m_fs{*m_system};
    FixedClock m_clock{LocalDate{2024, 3, 10}};
    FixedLocale m_locale{usConventions()};
};

}  // namespace tavrel::testing
