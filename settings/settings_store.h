#pragma once
// The per-machine settings: one key of typed named values, opened for each short
// sequence of reads or writes and closed again, so every change is stored at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace tavrel {

// The tallest rows container "WindowSize" may ask for, far taller than any screen; what
// is stored beyond it (or below 0) is taken as this bound before any arithmetic.
inline constexpr std::int32_t kMaxWindowSize = 16384;

// The key below the machine root that holds every setting.
inline constexpr const char* kSettingsKeyPath = "Software\\Orvantis\\Tavrel";

// What follows the first line of a message about a refused write: the store's own reason
// for refusing, as a sentence, and, where that is known, who may change the settings and
// how to become one of them. Empty when the store gave no reason.
std::string refusalExplanation(std::string_view reason, std::string_view whoMayChange);

// One opening of the settings key; destroying it closes the key and flushes it. When the
// key could not be opened for full access the opening behaves as empty and read-only:
// nothing exists, strings read empty, integer reads and every write fail. An opening of a
// store that may only be read reads it and refuses every write.
class SettingsKey final {
public:
    // refusal: the lines every refused write's message gets after its first one (see
    // refusalExplanation); readOnly: the store was opened but may only be read.
    explicit SettingsKey(std::unique_ptr<RegistryKey> key, std::string refusal = {},
                         bool readOnly = false);
    SettingsKey(SettingsKey&&) noexcept;
    SettingsKey& operator=(SettingsKey&&) noexcept;
    ~SettingsKey();

    bool isOpen() const { return m_key != nullptr; }
    // Opened, but this user may only read the store: every write fails.
    bool isReadOnly() const { return m_readOnly; }
    // What a refused write's message says after its first line; empty when the store gave
    // no reason.
    const std::string& refusal() const { return m_refusal; }

    bool valueExists(const std::string& name);
    // A missing value reads as the empty text; an expandable string is read unexpanded.
    // Throws RegistryError "Invalid data type for '<name>'" for any other type.
    std::string readString(const std::string& name);
    // Throws RegistryError "Failed to get data for '<name>'" when the value is missing or
    // holds more than four bytes, "Invalid data type for '<name>'" when it is no number.
    std::int32_t readInteger(const std::string& name);
    // Throw RegistryError "Failed to set data for '<name>'" when refused.
    void writeString(const std::string& name, const std::string& text);
    void writeInteger(const std::string& name, std::int32_t value);

    // "WindowSize" as readInteger reads it, brought into 0..kMaxWindowSize.
    std::int32_t readWindowSize();

    // Runs the writes as one change that is stored whole or not at all; a failure to
    // start or store the change fails naming the first value.
    void writeTogether(const std::string& firstName, const std::function<void()>& writes);

    // The start-up defaults of the values that are not stored; a value already stored
    // (set from a shell, imported) is kept.
    void writeStartupDefaults();
    // The first start's values as one change: "Launched" as given, then the start-up
    // defaults of whatever is not stored. Fails naming "Launched".
    void writeFirstStartValues(std::int32_t launched);
    // The first start's values when "Launched" is not stored, with "Launched" 0 (no start
    // yet), so whatever is changed from outside the window is changed on top of them and
    // the window's first start finds them in place.
    void writeFirstStartValuesWhenMissing();
    // Makes the changes as one change, or none of them; false when the store refuses.
    bool applyAll(const std::vector<RegistryChange>& changes);
    void writeWindowFallbackDefaults();
    void writeDialogFallbackDefaults();

private:
    void write(const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data);
    [[noreturn]] void failGet(const std::string& name) const;
    [[noreturn]] void failSet(const std::string& name) const;

    std::unique_ptr<RegistryKey> m_key;
    std::string m_refusal;
    bool m_readOnly = false;
};

class SettingsStore final {
public:
    // whoMayChange: who may change the settings of this store and how to become one of
    // them, told with every write refused because the store may only be read; empty
    // where nothing can be said.
    explicit SettingsStore(Registry& registry, std::string whoMayChange = {})
        : m_registry(registry), m_whoMayChange(std::move(whoMayChange)) {}

    // Opens the key for full access, creating it when missing.
    SettingsKey open();

    // The start-up bookkeeping, each step in its own opening: "Build" is set to 1 when
    // missing or not positive; "Launched" is counted up, or written as 1 together with
    // the start-up defaults on a first run. A store this user may only read is left as it
    // is: the bookkeeping is not theirs to do.
    void activationBookkeeping();

private:
    Registry& m_registry;
    std::string m_whoMayChange;
};

// The site's default server names for the location defaults: slots 1 to 9 name a file
// server, slot 10 the workstation; any other slot gives the empty text.
std::string defaultServerName(int slot);
std::string defaultDialogServerNameOfSlot8();
std::string defaultWorkstationName();

}  // namespace tavrel
