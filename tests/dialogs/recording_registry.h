#pragma once
// A registry in memory that records every write with its value and can refuse the writes
// of chosen values, for following and breaking the dialog's stores one value at a time.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/fake_platform.h"

namespace tavrel::testing {

class RecordingRegistry final : public Registry {
public:
    struct Write {
        std::string name;
        std::string text;                    // string values
        std::optional<std::int32_t> number;  // number values
    };

    std::unique_ptr<RegistryKey> openKey(std::string_view path) override;

    // Writes of the named value (any ASCII case) are refused while it is in the set.
    void refuseWritesOf(const std::string& name) { m_refused.insert(lower(name)); }
    void allowWritesOf(const std::string& name) { m_refused.erase(lower(name)); }
    bool refuses(std::string_view name) const { return m_refused.count(lower(name)) > 0; }

    void record(Write write) { m_writes.push_back(std::move(write)); }
    const std::vector<Write>& writes() const { return m_writes; }
    std::vector<std::string> writtenNames() const;
    void clearWrites() { m_writes.clear(); }

    // The stored values; nullopt when missing or of another type.
    std::optional<std::string> string(const std::string& name) const;
    std::optional<std::int32_t> number(const std::string& name) const;

    MemoryRegistry memory;

private:
    static std::string lower(std::string_view text);

    std::set<std::string> m_refused;
    std::vector<Write> m_writes;
};

}  // namespace tavrel::testing
