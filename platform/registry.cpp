/*
 * Keeps a group of value writes undoable for backends without transactions of their own. Inside a
 * change, set and remove note a value's present content in m_journal before they touch the store;
 * commitChange drops the notes and abandonChange plays them back.
 */
#include "platform/registry.h"

namespace tavrel {

const std::string& Registry::lastFailure() const {
    static const std::string kNone;
    return kNone;
}

bool RegistryKey::set(std::string_view name, std::uint32_t type,
                      const std::vector<std::uint8_t>& data) {
    if (!journal(name)) {
        return false;
    }
    if (!writeValue(name, type, data)) {
        // The store kept its old value, so the entry goes; otherwise abandonChange would write
        // back a value that was never replaced.
        forgetLastEntry();
        return false;
    }
    return true;
}

bool RegistryKey::remove(std::string_view name) {
    if (!journal(name)) {
        return false;
    }
    if (!removeValue(name)) {
        forgetLastEntry();
        return false;
    }
    return true;
}

bool RegistryKey::removeValue(std::string_view) {
    return false;
}

bool RegistryKey::beginChange() {
    m_journal.clear();
    m_inChange = true;
    return true;
}

bool RegistryKey::commitChange() {
    m_journal.clear();
    m_inChange = false;
    return true;
}

void RegistryKey::abandonChange() {
    // Closed first, so that putting the values back is not journaled in turn.
    m_inChange = false;
    std::vector<Replaced> journal;
    journal.swap(m_journal);
    // Newest first, so a value written twice gets back what it held before the first write.
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (it->before.status == RegistryValue::Status::Found) {
            writeValue(it->name, it->before.type, it->before.data);
        } else {
            removeValue(it->name);
        }
    }
}

bool RegistryKey::journal(std::string_view name) {
    // A backend that overrides beginChange without calling this one also leaves here: m_inChange
    // stays false, and its own transaction does the undoing.
    if (!m_inChange) {
        return true;
    }
    RegistryValue before = query(name);
    // Without the old content the write could not be undone, so it is not made.
    if (before.status == RegistryValue::Status::Refused) {
        return false;
    }
    m_journal.push_back({std::string(name), std::move(before)});
    return true;
}

void RegistryKey::forgetLastEntry() {
    if (m_inChange && !m_journal.empty()) {
        m_journal.pop_back();
    }
}

bool RegistryKey::applyAll(const std::vector<RegistryChange>& changes) {
    if (!beginChange()) {
        return false;
    }
    for (const RegistryChange& change : changes) {
        const bool done =
            change.remove ? remove(change.name) : set(change.name, change.type, change.data);
        if (!done) {
            abandonChange();
            return false;
        }
    }
    // A refused commit is not followed by abandonChange here, so an overriding commitChange must
    // undo its own writes.
    return commitChange();
}

}  // namespace tavrel
