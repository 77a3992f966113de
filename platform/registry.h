#pragma once
// The registry seam: raw typed values under one key. Backends only move bytes; the
// meaning of the values, their types and their messages belong to the SettingsStore.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Value types, numbered as the Windows registry numbers them.
enum class RegistryType : std::uint32_t {
    None = 0,
    String = 1,        // REG_SZ
    ExpandString = 2,  // REG_EXPAND_SZ
    Binary = 3,        // REG_BINARY
    Number = 4,        // REG_DWORD, 32 bits little-endian
};

struct RegistryValue {
    enum class Status { Found, Missing, Refused };
    Status status = Status::Missing;
    std::uint32_t type = 0;  // a RegistryType code, or any other the store holds
    std::vector<std::uint8_t> data;
};

// One change of a value: set it to type and data, or remove it.
struct RegistryChange {
    std::string name;
    bool remove = false;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// One opening of one key. Destroying it closes the key and flushes its writes.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual RegistryValue query(std::string_view name) = 0;
    // Creates or replaces the value; false when the store refuses the write.
    virtual bool set(std::string_view name, std::uint32_t type,
                     const std::vector<std::uint8_t>& data) = 0;

    // The names of the key's values in the store's order; nothing when it refuses to list
    // them. A store that cannot list gives nothing.
    virtual std::optional<std::vector<std::string>> valueNames() { return std::nullopt; }
    // Removes the value; true when it is gone afterwards, also when it never existed.
    virtual bool remove(std::string_view name);
    // Makes every change or, when the store refuses one, none: the values changed before
    // the refusal are put back as they were. A store with transactions overrides it.
    virtual bool applyAll(const std::vector<RegistryChange>& changes);
    // Groups the writes up to commitChange into one change that is stored whole or not at
    // all, so a program killed half-way leaves none of them. A store without such changes
    // stores each write at once.
    virtual bool beginChange() { return true; }
    // Stores the grouped writes; false when refused, and then none of them is stored.
    virtual bool commitChange() { return true; }
    // Drops the grouped writes.
    virtual void abandonChange() {}
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens (creating when missing) the key at the path below the machine root for full
    // access; nullptr when that is refused.
    virtual std::unique_ptr<RegistryKey> openKey(std::string_view path) = 0;
};

// The bytes of a string value as this platform's registry keeps them, terminating zero
// included (UTF-8 on Linux, UTF-16LE on Windows), and back. Decoding stops at the first
// terminating zero and accepts data without one.
std::vector<std::uint8_t> encodeRegistryString(std::string_view text);
std::string decodeRegistryString(const std::vector<std::uint8_t>& data);

}  // namespace tavrel
