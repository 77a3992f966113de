/*
 * Builds the POSIX and SQLite backends behind the platform-neutral interfaces; each factory gives
 * its caller sole ownership of a new object.
 */
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_locale_format.h"
#include "platform/sqlite/sqlite_registry.h"
#include "platform/system.h"

namespace tavrel {

std::unique_ptr<FileSystem> makeSystemFileSystem(OpenMode mode) {
    return std::make_unique<PosixFileSystem>(mode);
}
std::unique_ptr<Clock> makeSystemClock() {
    return std::make_unique<PosixClock>();
}
std::unique_ptr<LocaleFormat> makeSystemLocaleFormat() {
    // The constructor already calls reload, so the conventions can be asked for at once.
    return std::make_unique<PosixLocaleFormat>();
}
std::unique_ptr<Registry> makeSystemRegistry() {
    // Building it only keeps the path; the file is opened at openKey, so a store that cannot be
    // opened shows itself there as nullptr.
    return std::make_unique<SqliteRegistry>(TAVREL_SETTINGS_DB);
}
std::string machineStoreWriters() {
    // The group the package makes the store writable for (docs/administering.md).
    return "Only the members of group tavrel may change the settings: an administrator "
           "adds a user with \"adduser USER tavrel\", and it takes effect when the user "
           "next logs in.";
}
std::filesystem::path systemRegistryFile() {
    return TAVREL_SETTINGS_DB;
}
std::unique_ptr<Registry> makeFileRegistry(const std::filesystem::path& databaseFile) {
    return std::make_unique<SqliteRegistry>(databaseFile);
}

}  // namespace tavrel
