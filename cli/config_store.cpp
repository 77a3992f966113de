#include "cli/config_store.h"

#include "settings/settings_store.h"

#ifdef _WIN32
#include "platform/win32/win32_registry.h"
#else
#include "platform/sqlite/sqlite_registry.h"
#endif

namespace tavrel::cli {

std::unique_ptr<RegistryKey> openConfigKey(const std::optional<std::string>& settingsFile,
                                           [[maybe_unused]] const std::string& machineStore,
                                           bool readOnly, std::string& failure) {
#ifdef _WIN32
    const auto access =
        readOnly ? win32::Win32Registry::Access::ReadOnly : win32::Win32Registry::Access::Full;
    if (settingsFile) {
        // A registry root, or a key that stands in for it, as tavrel-check takes it.
        win32::Win32Registry registry(*settingsFile, access);
        auto key = registry.openKey(kSettingsKeyPath);
        if (!key) {
            failure = registry.lastFailure();
        }
        return key;
    }
    win32::Win32Registry registry(HKEY_LOCAL_MACHINE, {}, access);
    auto key = registry.openKey(kSettingsKeyPath);
    if (!key) {
        failure =
            "the registry refused to open " + settingsKeyFileName() +
            (readOnly ? " for reading (is it there?)" : " for writing (run as an administrator)");
    }
    return key;
#else
    SqliteRegistry registry(
        settingsFile.value_or(machineStore),
        readOnly ? SqliteRegistry::Access::ReadOnly : SqliteRegistry::Access::ReadWrite);
    auto key = registry.openKey(kSettingsKeyPath);
    // Also for a key opened that may only be read: why it may only be read.
    failure = registry.lastFailure();
    return key;
#endif
}

// Export writes this name and import compares against it, so changing it would make files exported
// earlier unacceptable.
std::string settingsKeyFileName() {
    return std::string("HKEY_LOCAL_MACHINE\\") + kSettingsKeyPath;
}

}  // namespace tavrel::cli
