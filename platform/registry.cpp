#include "platform/registry.h"

namespace tavrel {

bool RegistryKey::remove(std::string_view) {
    return false;
}

bool RegistryKey::applyAll(const std::vector<RegistryChange>& changes) {
    // What each value was before, so a refused change can undo the earlier ones.
    std::vector<RegistryValue> before;
    before.reserve(changes.size());
    for (const RegistryChange& change : changes) {
        RegistryValue value = query(change.name);
        if (value.status == RegistryValue::Status::Refused) {
            return false;
        }
        before.push_back(std::move(value));
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const RegistryChange& change = changes[i];
        const bool done =
            change.remove ? remove(change.name) : set(change.name, change.type, change.data);
        if (!done) {
            for (std::size_t j = i + 1; j-- > 0;) {
                const RegistryValue& old = before[j];
                if (old.status == RegistryValue::Status::Found) {
                    set(changes[j].name, old.type, old.data);
                } else {
                    remove(changes[j].name);
                }
            }
            return false;
        }
    }
    return true;
}

}  // namespace tavrel
