#pragma once
// What the check tests stand on: a real temporary directory seen through the counting
// file system, a clock fixed at 2024-03-10 and US conventions.

#include <cstdint>
#include <memory>
#include <string>

#include "check/cell_check.h"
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

    TempDir m_dir;
    std::unique_ptr<FileSystem> m_system = makeSystemFileSystem();
    InstrumentedFileSystem m_fs{*m_system};
    FixedClock m_clock{LocalDate{2024, 3, 10}};
    FixedLocale m_locale{usConventions()};
};

}  // namespace tavrel::testing
