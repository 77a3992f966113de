#pragma once
// The real implementations of the platform seams for the system Tavrel was built for.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"
#include "platform/registry.h"

namespace tavrel {

// The file system called in this process, opening files for their length as the mode says.
std::unique_ptr<FileSystem> makeSystemFileSystem(OpenMode mode = OpenMode::ReadWrite);
std::unique_ptr<Clock> makeSystemClock();
std::unique_ptr<LocaleFormat> makeSystemLocaleFormat();
// The per-machine store of settings values.
std::unique_ptr<Registry> makeSystemRegistry();
// Who may change the settings in that store and how a user becomes one of them, for a
// user it refuses a change because they may only read it; empty where nothing can be said.
std::string machineStoreWriters();

#ifndef _WIN32
// The database file of that store, as built.
std::filesystem::path systemRegistryFile();
// A store of settings values in another database file than the machine's. Windows keeps
// its settings in the registry only, so there is no such store there.
std::unique_ptr<Registry> makeFileRegistry(const std::filesystem::path& databaseFile);
#endif

}  // namespace tavrel
