#pragma once
// The per-machine settings: one key of typed named values, opened for each short
// sequence of reads or writes and closed again, so every change is stored at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/registry.h"

namespace tavrel {

// The tallest rows container "WindowSize" may ask for, far taller than any screen; what
// is stored beyond it (or below 0) is taken as this bound before any arithmetic.
inline constexpr std::int32_t kMaxWindowSize = 16384;

// The key below the machine root that holds every setting.
inline constexpr const char* kSettingsKeyPath = "Software\\Orvantis\\Tavrel";

// One opening of the settings key; destroying it closes the key and flushes it. When the
// key could not be opened for full access the opening behaves as empty and read-only:
// nothing exists, strings read empty, integer reads and every write fail.
class SettingsKey final {
public:
    explicit SettingsKey(std::unique_ptr<RegistryKey> key);
    SettingsKey(SettingsKey&&) noexcept;
    SettingsKey& operator=(SettingsKey&&) noexcept;
    ~SettingsKey();

    bool isOpen() const { return m_key != nullptr; }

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

    void writeStartupDefaults();
    void writeWindowFallbackDefaults();
    void writeDialogFallbackDefaults();

private:
    std::unique_ptr<RegistryKey> m_key;
};

class SettingsStore final {
public:
    explicit SettingsStore(Registry& registry) : m_registry(registry) {}

    // Opens the key for full access, creating it when missing.
    SettingsKey open();

    // The start-up bookkeeping, each step in its own opening: "Build" is set to 1 when
    // missing or not positive; "Launched" is counted up, or written as 1 together with
    // the start-up defaults on a first run.
    void activationBookkeeping();

private:
    Registry& m_registry;
};

// The site's default server names for the location defaults: slots 1 to 9 name a file
// server, slot 10 the workstation; any other slot gives the empty text.
std::string defaultServerName(int slot);
std::string defaultDialogServerNameOfSlot8();
std::string defaultWorkstationName();

}  // namespace tavrel
