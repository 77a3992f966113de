#include "platform/win32/win32_registry.h"

#include <limits>

#include "platform/win32/win32_text.h"

namespace tavrel {

std::vector<std::uint8_t> encodeRegistryString(std::string_view text) {
    // Broken UTF-8 is written with U+FFFD in its place rather than lost as a whole.
    std::wstring wide;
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

}  // namespace tavrel

namespace tavrel::win32 {

namespace {

class Win32RegistryKey final : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : m_key(key) {}
    ~Win32RegistryKey() override {
        RegFlushKey(m_key);
        RegCloseKey(m_key);
    }
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

    RegistryValue query(std::string_view name) override {
        RegistryValue result;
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
            data.resize(size);
            result.status = RegistryValue::Status::Found;
            result.type = type;
            result.data = std::move(data);
            return result;
        }
        return result;
    }

    bool set(std::string_view name, std::uint32_t type,
             const std::vector<std::uint8_t>& data) override {
        const auto wide = toWide(name);
        if (!wide || data.size() > std::numeric_limits<DWORD>::max()) {
            return false;
        }
        const BYTE none = 0;
        return RegSetValueExW(m_key, wide->c_str(), 0, type, data.empty() ? &none : data.data(),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

private:
    HKEY m_key;
};

}  // namespace

Win32Registry::Win32Registry(HKEY root, std::string base) : m_root(root), m_base(std::move(base)) {}

std::unique_ptr<RegistryKey> Win32Registry::openKey(std::string_view path) {
    std::string full = m_base;
    if (!full.empty() && !path.empty()) {
        full += '\\';
    }
    full += path;
    const auto wide = toWide(full);
    if (!wide) {
        return nullptr;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(m_root, wide->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return std::make_unique<Win32RegistryKey>(key);
}

}  // namespace tavrel::win32
