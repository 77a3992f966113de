#include "settings/location_timeout.h"

#include "platform/errors.h"
#include "settings/setting_values.h"

namespace tavrel {

int locationTimeoutSeconds(SettingsKey& key) {
    const std::string kName(Setting::kLocationTimeoutName);
    if (!key.valueExists(kName)) {
        return kDefaultLocationTimeoutSeconds;
    }
    try {
        const int seconds = key.readInteger(kName);
        if (seconds >= kMinLocationTimeoutSeconds && seconds <= kMaxLocationTimeoutSeconds) {
            return seconds;
        }
    } catch (const RegistryError&) {
        // A value of another type is no setting of ours; the default holds.
    }
    return kDefaultLocationTimeoutSeconds;
}

}  // namespace tavrel
