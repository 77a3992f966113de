#include "settings/settings_store.h"

#include <algorithm>
#include <utility>

#include "platform/errors.h"
#include "platform/little_endian.h"
#include "settings/setting_values.h"

namespace tavrel {

namespace {

using RegistryType::kExpandString;
using RegistryType::kNumber;
using RegistryType::kString;

[[noreturn]] void failType(const std::string& name) {
    throw RegistryError("Invalid data type for '" + name + "'");
}

// A message's first line as the program has always written it, then the explanation.
std::string withExplanation(std::string firstLine, const std::string& explanation) {
    if (!explanation.empty()) {
        firstLine += "\n\n";
        firstLine += explanation;
    }
    return firstLine;
}

}  // namespace

std::string refusalExplanation(std::string_view reason, std::string_view whoMayChange) {
    std::string text(reason);
    if (text.empty()) {
        return text;
    }
    if (text.back() != '.' && text.back() != '!' && text.back() != '?') {
        text += '.';
    }
    if (!whoMayChange.empty()) {
        text += '\n';
        text += whoMayChange;
    }
    return text;
}

SettingsKey::SettingsKey(std::unique_ptr<RegistryKey> key, std::string refusal, bool readOnly)
    : m_key(std::move(key)), m_refusal(std::move(refusal)), m_readOnly(readOnly && m_key) {}
SettingsKey::SettingsKey(SettingsKey&&) noexcept = default;
SettingsKey& SettingsKey::operator=(SettingsKey&&) noexcept = default;
SettingsKey::~SettingsKey() = default;

bool SettingsKey::valueExists(const std::string& name) {
    if (!m_key) {
        return false;
    }
    return m_key->query(name).status == RegistryValue::Status::Found;
}

std::string SettingsKey::readString(const std::string& name) {
    if (!m_key) {
        return {};
    }
    const RegistryValue value = m_key->query(name);
    switch (value.status) {
        case RegistryValue::Status::Missing:
            return {};
        case RegistryValue::Status::Refused:
            failGet(name);
        case RegistryValue::Status::Found:
            break;
    }
    if (value.type != kString && value.type != kExpandString) {
        failType(name);
    }
    return decodeRegistryString(value.data);
}

std::int32_t SettingsKey::readInteger(const std::string& name) {
    if (!m_key) {
        failGet(name);
    }
    const RegistryValue value = m_key->query(name);
    if (value.status != RegistryValue::Status::Found) {
        failGet(name);
    }
    // The data must fit a 32-bit buffer before its type is looked at, so a string of more
    // than four bytes fails to be read while a shorter one is of the wrong type. A string
    // is measured as Windows holds it (UTF-16 with its terminator: "7" is four bytes,
    // "12" six), so both stores answer alike.
    const bool isString =
        value.type == RegistryType::kString || value.type == RegistryType::kExpandString;
    if ((isString ? windowsStringDataSize(value.data) : value.data.size()) > 4) {
        failGet(name);
    }
    if (value.type != RegistryType::kNumber) {
        failType(name);
    }
    return static_cast<std::int32_t>(littleEndian32Of(value.data));
}

void SettingsKey::writeString(const std::string& name, const std::string& text) {
    write(name, kString, encodeRegistryString(text));
}

void SettingsKey::writeInteger(const std::string& name, std::int32_t value) {
    write(name, kNumber, littleEndian32Bytes(static_cast<std::uint32_t>(value)));
}

void SettingsKey::write(const std::string& name, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) {
    if (m_readOnly) {
        // Storing again what is stored changes nothing, so a store that may only be read
        // refuses only real changes (a dialog filling its boxes stores each text again).
        const RegistryValue stored = m_key->query(name);
        if (stored.status == RegistryValue::Status::Found && stored.type == type &&
            stored.data == data) {
            return;
        }
        failSet(name);
    }
    if (!m_key || !m_key->set(name, type, data)) {
        failSet(name);
    }
}

void SettingsKey::failGet(const std::string& name) const {
    // A key that could not be opened at all refuses the read for the store's own reason.
    throw RegistryError(withExplanation("Failed to get data for '" + name + "'",
                                        m_key ? std::string() : m_refusal));
}

void SettingsKey::failSet(const std::string& name) const {
    throw RegistryError(withExplanation("Failed to set data for '" + name + "'", m_refusal));
}

SettingsKey SettingsStore::open() {
    std::unique_ptr<RegistryKey> key = m_registry.openKey(kSettingsKeyPath);
    // An opening that succeeded but says why it was not the one asked for could only read.
    const std::string& reason = m_registry.lastFailure();
    const bool readOnly = key != nullptr && !reason.empty();
    return SettingsKey(std::move(key),
                       refusalExplanation(reason, readOnly ? m_whoMayChange : std::string_view()),
                       readOnly);
}

void SettingsStore::activationBookkeeping() {
    {
        SettingsKey key = open();
        if (key.isReadOnly()) {
            return;
        }
        if (!Setting::kBuild.exists(key) || Setting::kBuild.read(key) <= 0) {
            Setting::kBuild.writeDefault(key);
        }
    }
    {
        SettingsKey key = open();
        if (Setting::kLaunched.exists(key)) {
            // Wraps rather than overflowing after 2^31 - 1 starts.
            const auto launched = static_cast<std::uint32_t>(Setting::kLaunched.read(key));
            Setting::kLaunched.write(key, static_cast<std::int32_t>(launched + 1u));
        } else {
            key.writeFirstStartValues(Setting::kLaunched.startupDefault);
        }
    }
}

void SettingsKey::writeFirstStartValuesWhenMissing() {
    if (!Setting::kLaunched.exists(*this)) {
        writeFirstStartValues(0);
    }
}

bool SettingsKey::applyAll(const std::vector<RegistryChange>& changes) {
    return m_key && !m_readOnly && m_key->applyAll(changes);
}

void SettingsKey::writeFirstStartValues(std::int32_t launched) {
    // One change: a program killed half-way leaves either none of the first start's
    // values or all of them, never a count of starts without defaults.
    writeTogether(std::string(Setting::kLaunched.name), [&] {
        Setting::kLaunched.write(*this, launched);
        writeStartupDefaults();
    });
}

void SettingsKey::writeTogether(const std::string& firstName, const std::function<void()>& writes) {
    // When no change can be started, the writes are not run at all.
    if (!m_key || !m_key->beginChange()) {
        failSet(firstName);
    }
    try {
        writes();
    } catch (...) {
        // The change is dropped before the exception travels on, so the caller sees the failure of
        // the write itself and not one naming firstName.
        m_key->abandonChange();
        throw;
    }
    if (!m_key->commitChange()) {
        failSet(firstName);
    }
}

std::int32_t SettingsKey::readWindowSize() {
    // A stored -5 gives 0 and 20000 gives 16384; a failing read still throws, since only a value
    // that was read is clamped.
    return std::clamp(Setting::kWindowSize.read(*this), 0, kMaxWindowSize);
}

}  // namespace tavrel
