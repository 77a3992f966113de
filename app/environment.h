#pragma once
// Everything the windows reach outside themselves, handed to them in their constructors.
// main() builds the real one; tests build one over a temporary store and directories.

#include "app/error_report.h"
#include "app/event_guard.h"
#include "check/probe_pool.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"
#include "settings/settings_store.h"

namespace tavrel {

struct Environment {
    SettingsStore& store;
    FileSystem& fileSystem;
    const Clock& clock;
    LocaleFormat& locale;
    MessagePresenter& presenter;
    // Where the windows' handler guards report the failures that escape a handler.
    EventGuard& guard;
    // Where the checks' file-system probes run; it must not outlive the file system.
    ProbePool& probePool;
};

}  // namespace tavrel
