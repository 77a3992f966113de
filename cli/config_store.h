#pragma once
// Where tavrel-config finds the settings key: the machine's store (the SQLite file on
// Linux, the registry on Windows) or another one: a store file on Linux, on Windows a
// registry root or a key standing in for it (HKEY_CURRENT_USER\Software\Test).

#include <memory>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace tavrel::cli {

// One opening of the settings key; read-only openings never create or change the store.
// nullptr when the store refuses, with the reason in failure. An opening for writing of a
// store that may only be read reads it and refuses every write, with the reason in failure.
std::unique_ptr<RegistryKey> openConfigKey(const std::optional<std::string>& settingsFile,
                                           const std::string& machineStore, bool readOnly,
                                           std::string& failure);

// How the key is named in a registry file.
std::string settingsKeyFileName();

}  // namespace tavrel::cli
