#pragma once
// Stand-in for the settings' own reader of "LocationTimeout" until it is available.

#include "settings/settings_store.h"

namespace tavrel {

inline constexpr int kDefaultLocationTimeoutSeconds = 20;
inline constexpr int kMinLocationTimeoutSeconds = 1;
inline constexpr int kMaxLocationTimeoutSeconds = 600;

inline int locationTimeoutSeconds(SettingsKey& key) {
    try {
        if (key.valueExists("LocationTimeout")) {
            const int value = key.readInteger("LocationTimeout");
            if (value >= kMinLocationTimeoutSeconds && value <= kMaxLocationTimeoutSeconds) {
                return value;
            }
        }
    } catch (const std::exception&) {
    }
    return kDefaultLocationTimeoutSeconds;
}

}  // namespace tavrel
