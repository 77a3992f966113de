#pragma once
// How long a check waits for one file-system probe before it gives up on it: the optional
// value "LocationTimeout", in seconds. The program reads it and never writes it.

#include "settings/settings_store.h"

namespace tavrel {

inline constexpr int kDefaultLocationTimeoutSeconds = 20;
inline constexpr int kMinLocationTimeoutSeconds = 1;
inline constexpr int kMaxLocationTimeoutSeconds = 600;

// The stored value when it is a number from 1 to 600; the default when it is missing, not
// a number or out of range. Never fails.
int locationTimeoutSeconds(SettingsKey& key);

}  // namespace tavrel
