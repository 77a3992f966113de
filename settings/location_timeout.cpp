#include "settings/location_timeout.h"

#include "platform/errors.h"

namespace tavrel {

int locationTimeoutSeconds(SettingsKey& key) {
    if (!Setting::kLocationTimeout.exists(key)) {
        return kDefaultLocationTimeoutSeconds;
    }
    try {
        const int seconds = Setting::kLocationTimeout.read(key);
        if (seconds >= kMinLocationTimeoutSeconds && seconds <= kMaxLocationTimeoutSeconds) {
            return seconds;
        }
    } catch (const RegistryError&) {
        // A value of another type is no setting of ours; the default holds.
    }
    return kDefaultLocationTimeoutSeconds;
}

}  // namespace tavrel
