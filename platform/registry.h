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
namespace RegistryType {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kString = 1;        // REG_SZ
inline constexpr std::uint32_t kExpandString = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kBinary = 3;        // REG_BINARY
inline constexpr std::uint32_t kNumber = 4;        // REG_DWORD, 32 bits little-endian
inline constexpr std::uint32_t kMultiString = 7;   // REG_MULTI_SZ
}  // namespace RegistryType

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
//
// Several values are written at once as one change: beginChange, the writes and
// removals, then commitChange (or abandonChange). A store with transactions of its own
// overrides the three and keeps the change whole even when the program is killed half-way;
// without them, the change is kept in a journal of what each write replaced, and an
// abandoned change puts those values back.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual RegistryValue query(std::string_view name) = 0;
    // Creates or replaces the value; false when the store refuses the write.
    bool set(std::string_view name, std::uint32_t type, const std::vector<std::uint8_t>& data);
    // Removes the value; true when it is gone afterwards, also when it never existed.
    bool remove(std::string_view name);

    // The names of the key's values in the store's order; nothing when it refuses to list
    // them. A store that cannot list gives nothing.
    virtual std::optional<std::vector<std::string>> valueNames() { return std::nullopt; }

    // Starts a change: the writes up to commitChange are stored whole or not at all.
    // False when the store cannot start one.
    virtual bool beginChange();
    // Stores the change; false when refused, and then none of its writes is stored.
    virtual bool commitChange();
    // Drops the change: none of its writes is kept.
    virtual void abandonChange();

    // Makes every change in order as one change or, when the store refuses one, none.
    bool applyAll(const std::vector<RegistryChange>& changes);

protected:
    // What set and remove do to the store itself; a store that cannot remove values
    // refuses every removal.
    virtual bool writeValue(std::string_view name, std::uint32_t type,
                            const std::vector<std::uint8_t>& data) = 0;
    virtual bool removeValue(std::string_view name);

private:
    // Notes what the value holds before a write of the open change replaces it; false when
    // the store refuses to tell.
    bool journal(std::string_view name);
    void forgetLastEntry();

    struct Replaced {
        std::string name;
        RegistryValue before;
    };
    bool m_inChange = false;
    std::vector<Replaced> m_journal;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens (creating when missing) the key at the path below the machine root for full
    // access; nullptr when that is refused.
    virtual std::unique_ptr<RegistryKey> openKey(std::string_view path) = 0;
    // Why the last opening was refused, or could only read, for people to read; empty when
    // it succeeded as asked, and always for a store that gives no reasons.
    virtual const std::string& lastFailure() const;
};

// The bytes of a string value as this platform's registry keeps them, terminating zero
// included (UTF-8 on Linux, UTF-16LE on Windows), and back. Decoding stops at the first
// terminating zero and accepts data without one.
std::vector<std::uint8_t> encodeRegistryString(std::string_view text);
std::string decodeRegistryString(const std::vector<std::uint8_t>& data);
// How many bytes Windows' registry holds for a string value with this data: its UTF-16
// code units, terminating zero included, two bytes each (on Windows, the data's own size).
std::size_t windowsStringDataSize(const std::vector<std::uint8_t>& data);

}  // namespace tavrel
