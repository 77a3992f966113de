/*
 * Turns text into the bytes of a registry string and back, and opens keys whose values can be
 * queried, listed, set and removed. A store is a root and an optional base; openKey joins a path
 * to the base, opens the key with the rights its access mode needs, and hands the handle to a key
 * object that closes it. Names pass through toWide on the way in and toUtf8 on the way out. A
 * refused opening leaves its reason in m_lastFailure.
 */
#include "platform/win32/win32_registry.h"

#include <cctype>
#include <limits>

#include "platform/win32/win32_text.h"

namespace tavrel {

// Gives the UTF-16 units low byte first, followed by a two-byte terminator. "A" becomes 41 00 00
// 00, and empty text becomes the terminator alone.
std::vector<std::uint8_t> encodeRegistryString(std::string_view text) {
    // Broken UTF-8 is written with U+FFFD in its place rather than lost as a whole.
    std::wstring wide;
    // MultiByteToWideChar takes its length as an int, so the size must fit in one before the cast.
    if (!text.empty() && text.size() <= 0x7fffffff) {
        const int length = static_cast<int>(text.size());
        const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
        if (needed > 0) {
            wide.resize(static_cast<std::size_t>(needed));
            MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
        }
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve((wide.size() + 1) * 2);
    for (const wchar_t unit : wide) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xff));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Stops at the first zero unit or at the end of the data, so a value stored without a terminator
// is read as well. An odd last byte is dropped: 41 00 42 gives "A".
std::string decodeRegistryString(const std::vector<std::uint8_t>& data) {
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (unit == L'\0') {
            break;
        }
        wide += unit;
    }
    return win32::toUtf8(wide);
}

std::size_t windowsStringDataSize(const std::vector<std::uint8_t>& data) {
    return data.size();
}

}  // namespace tavrel

namespace tavrel::win32 {

namespace {

// The rights the program uses on its key, and no more: querying values (which lists them
// too) and setting them. An opening that asked for more (KEY_READ's listing of subkeys,
// KEY_WRITE's making of them, DELETE, WRITE_DAC) would be refused to an ordinary user,
// whom the installer grants exactly these two on the machine's key.
constexpr REGSAM kValueAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY;
// Names the 64-bit view just as kValueAccess does, so that a reader and a writer of the same path
// meet the same key.
constexpr REGSAM kReadAccess = KEY_QUERY_VALUE | KEY_WOW64_64KEY;

// Owns the open handle. Copying is deleted because two objects would close the same handle. A
// read-only key turns down writes and removals itself, before the registry is called.
class Win32RegistryKey final : public RegistryKey {
public:
    Win32RegistryKey(HKEY key, bool readOnly) : m_key(key), m_readOnly(readOnly) {}
    ~Win32RegistryKey() override {
        // The flush asks for written values to reach the disk. It needs the handle still open, so
        // it comes before the close.
        if (!m_readOnly) {
            RegFlushKey(m_key);
        }
        RegCloseKey(m_key);
    }
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

    RegistryValue query(std::string_view name) override {
        RegistryValue result;
        // Refused is the starting status, so each early return below reports it unless the value
        // was found or is known to be missing.
        result.status = RegistryValue::Status::Refused;
        const auto wide = toWide(name);
        if (!wide) {
            return result;
        }
        // The value can grow between the size query and the read; ask again then.
        for (int attempt = 0; attempt < 8; ++attempt) {
            DWORD type = 0;
            DWORD size = 0;
            LSTATUS status = RegQueryValueExW(m_key, wide->c_str(), nullptr, &type, nullptr, &size);
            if (status == ERROR_FILE_NOT_FOUND) {
                result.status = RegistryValue::Status::Missing;
                return result;
            }
            if (status != ERROR_SUCCESS) {
                return result;
            }
            std::vector<std::uint8_t> data(size);
            status = RegQueryValueExW(m_key, wide->c_str(), nullptr, &type,
                                      data.empty() ? nullptr : data.data(), &size);
            if (status == ERROR_MORE_DATA) {
                continue;
            }
            if (status == ERROR_FILE_NOT_FOUND) {
                result.status = RegistryValue::Status::Missing;
                return result;
            }
            if (status != ERROR_SUCCESS) {
                return result;
            }
            // The second call sets size to the bytes it delivered. A value that shrank from 10
            // bytes to 6 in between would otherwise keep four stray zeros.
            data.resize(size);
            result.status = RegistryValue::Status::Found;
            result.type = type;
            result.data = std::move(data);
            return result;
        }
        // Reached when the value outgrew the buffer on all eight attempts; the status is still
        // Refused.
        return result;
    }

protected:
    bool writeValue(std::string_view name, std::uint32_t type,
                    const std::vector<std::uint8_t>& data) override {
        const auto wide = toWide(name);
        // The size is checked against DWORD because the cast below would cut a larger one short.
        if (m_readOnly || !wide || data.size() > std::numeric_limits<DWORD>::max()) {
            return false;
        }
        // The data() of an empty vector may be null, so empty data is passed as a real address
        // with length 0.
        const BYTE none = 0;
        return RegSetValueExW(m_key, wide->c_str(), 0, type, data.empty() ? &none : data.data(),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

public:
    // Gives either the whole list or nothing: a failure midway drops the names gathered so far. A
    // key without values gives an empty list.
    std::optional<std::vector<std::string>> valueNames() override {
        DWORD count = 0;
        DWORD longest = 0;
        if (RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                             &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        // The longest length is in characters and leaves out the terminator, for which one more is
        // added.
        std::wstring buffer(static_cast<std::size_t>(longest) + 1, L'\0');
        for (DWORD index = 0;; ++index) {
            // The call takes the buffer's capacity in size and overwrites it with the name's
            // length, so it is set again on each turn.
            auto size = static_cast<DWORD>(buffer.size());
            const LSTATUS status = RegEnumValueW(m_key, index, buffer.data(), &size, nullptr,
                                                 nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) {
                return names;
            }
            if (status == ERROR_MORE_DATA) {
                // A longer name came in after the size was asked: start over, larger.
                buffer.assign(buffer.size() * 2, L'\0');
                names.clear();
                // The loop's ++index wraps this to 0. The names were cleared first, since the new
                // pass would list them a second time.
                index = static_cast<DWORD>(-1);
                continue;
            }
            if (status != ERROR_SUCCESS) {
                return std::nullopt;
            }
            names.push_back(toUtf8(std::wstring_view(buffer.data(), size)));
        }
    }

protected:
    // A value that is already gone counts as removed, so repeating a removal succeeds.
    bool removeValue(std::string_view name) override {
        const auto wide = toWide(name);
        if (m_readOnly || !wide) {
            return false;
        }
        const LSTATUS status = RegDeleteValueW(m_key, wide->c_str());
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }

private:
    HKEY m_key;
    bool m_readOnly;
};

// The backslash goes in only between two non-empty parts: "A" and "B" give "A\B", while an empty
// base or path leaves the other part unchanged.
std::string joinedPath(const std::string& base, std::string_view path) {
    std::string full = base;
    if (!full.empty() && !path.empty()) {
        full += '\\';
    }
    full += path;
    return full;
}

std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which bytes above 127 can be in a plain char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

const char* rootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) {
        return "HKEY_LOCAL_MACHINE";
    }
    if (root == HKEY_CURRENT_USER) {
        return "HKEY_CURRENT_USER";
    }
    return "the registry";
}

// Why an opening failed, for people to read.
std::string openingFailure(const std::string& shown, LSTATUS status) {
    switch (status) {
        case ERROR_FILE_NOT_FOUND:
            return shown + ": the key does not exist";
        case ERROR_ACCESS_DENIED:
            return shown + ": access is denied";
        default:
            return shown + ": cannot be opened (error " + std::to_string(status) + ")";
    }
}

}  // namespace

Win32Registry::Win32Registry(HKEY root, std::string base, Access access)
    : m_root(root), m_base(std::move(base)), m_access(access), m_rootName(rootName(root)) {}

// "hklm\Software\X" gives the root HKLM and the base "Software\X". Without a backslash the whole
// text is the root and the base stays empty.
Win32Registry::Win32Registry(const std::string& store, Access access)
    : m_root(nullptr), m_access(access) {
    const auto separator = store.find('\\');
    const std::string root = upperCase(store.substr(0, separator));
    if (separator != std::string::npos) {
        m_base = store.substr(separator + 1);
    }
    if (root == "HKEY_LOCAL_MACHINE" || root == "HKLM") {
        m_root = HKEY_LOCAL_MACHINE;
    } else if (root == "HKEY_CURRENT_USER" || root == "HKCU") {
        m_root = HKEY_CURRENT_USER;
    } else {
        // m_root stays null, which openKey tests before it calls Windows; the name is kept as
        // written for the message.
        m_rootName = store;
        return;
    }
    m_rootName = rootName(m_root);
}

// The key object returned is independent of this store and holds its own handle. Each way out sets
// or clears m_lastFailure, so the text describes the latest call.
std::unique_ptr<RegistryKey> Win32Registry::openKey(std::string_view path) {
    const std::string relative = joinedPath(m_base, path);
    const std::string shown = m_rootName + (relative.empty() ? "" : "\\" + relative);
    if (m_root == nullptr) {
        m_lastFailure =
            m_rootName + ": not a registry key (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)";
        return nullptr;
    }
    const auto wide = toWide(relative);
    if (!wide) {
        m_lastFailure = shown + ": not a valid key name";
        return nullptr;
    }
    HKEY key = nullptr;
    const bool readOnly = m_access == Access::ReadOnly;
    // RegCreateKeyExW opens an existing key or makes a missing one, including missing keys on the
    // way to it. A reader uses RegOpenKeyExW, for which a missing key is a failure.
    const LSTATUS status =
        readOnly ? RegOpenKeyExW(m_root, wide->c_str(), 0, kReadAccess, &key)
                 : RegCreateKeyExW(m_root, wide->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   kValueAccess, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        m_lastFailure = openingFailure(shown, status);
        return nullptr;
    }
    m_lastFailure.clear();
    return std::make_unique<Win32RegistryKey>(key, readOnly);
}

}  // namespace tavrel::win32
