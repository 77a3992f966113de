/*
 * Wraps an in-memory registry so that reads through an opened key pass straight to the inner key,
 * while a write must get past the refusal set and then the inner key before it is logged. Keys log
 * to the registry that opened them through a reference, so it must outlive them. Lookups by name
 * read the stored values, not the log, so clearing the log leaves them intact.
 */
#include "recording_registry.h"

#include <memory>

#include "platform/ascii_case.h"

namespace tavrel::testing {

namespace {

std::int32_t numberOf(const std::vector<std::uint8_t>& data) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i) {
        // The lowest byte comes first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300. Missing bytes
        // count as zero and those past the fourth are ignored.
        v |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(v);
}

class RecordingKey final : public RegistryKey {
public:
    RecordingKey(RecordingRegistry& owner, std::unique_ptr<RegistryKey> inner)
        : m_owner(owner), m_inner(std::move(inner)) {}

    RegistryValue query(std::string_view name) override { return m_inner->query(name); }

    bool set(std::string_view name, std::uint32_t type,
             const std::vector<std::uint8_t>& data) override {
        // Refusal is tested first, so a refused write never reaches the inner key.
        if (m_owner.refuses(name) || !m_inner->set(name, type, data)) {
            return false;
        }
        RecordingRegistry::Write write{std::string(name), {}, std::nullopt};
        // Data of any other type is decoded as a string, and number stays nullopt.
        if (type == static_cast<std::uint32_t>(RegistryType::Number)) {
            write.number = numberOf(data);
        } else {
            write.text = decodeRegistryString(data);
        }
        m_owner.record(std::move(write));
        return true;
    }

private:
    RecordingRegistry& m_owner;
    std::unique_ptr<RegistryKey> m_inner;
};

}  // namespace

std::unique_ptr<RegistryKey> RecordingRegistry::openKey(std::string_view path) {
    std::unique_ptr<RegistryKey> inner = memory.openKey(path);
    if (!inner) {
        return nullptr;
    }
    return std::make_unique<RecordingKey>(*this, std::move(inner));
}

std::vector<std::string> RecordingRegistry::writtenNames() const {
    std::vector<std::string> names;
    for (const Write& write : m_writes) {
        names.push_back(write.name);
    }
    return names;
}

std::optional<std::string> RecordingRegistry::string(const std::string& name) const {
    const std::optional<RegistryValue> value = memory.get(name);
    if (!value || value->type != static_cast<std::uint32_t>(RegistryType::String)) {
        return std::nullopt;
    }
    return decodeRegistryString(value->data);
}

std::optional<std::int32_t> RecordingRegistry::number(const std::string& name) const {
    const std::optional<RegistryValue> value = memory.get(name);
    if (!value || value->type != static_cast<std::uint32_t>(RegistryType::Number)) {
        return std::nullopt;
    }
    return numberOf(value->data);
}

std::string RecordingRegistry::lower(std::string_view text) {
    return asciiLower(text);
}

}  // namespace tavrel::testing
