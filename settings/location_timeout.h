#pragma once
// How long a check waits for one file-system probe before it gives up on it: the optional
// value Setting::kLocationTimeout, in seconds. The program reads it and never writes it.

#include "settings/setting_values.h"
#include "settings/settings_store.h"

namespace tavrel {

inline constexpr int kDefaultLocationTimeoutSeconds = Setting::kLocationTimeout.startupDefault;
inline constexpr int kMinLocationTimeoutSeconds = Setting::kMinSeconds;
inline constexpr int kMaxLocationTimeoutSeconds = Setting::kMaxSeconds;

// The stored value when it is a number from 1 to 600; the default when it is missing, not
// a number or out of range. Never fails.
int locationTimeoutSeconds(SettingsKey& key);

}  // namespace tavrel
