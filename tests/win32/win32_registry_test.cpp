/*
 * Runs the registry backend against the real registry of the current user and checks what it
 * stores, refuses and creates. Most fixture tests open a key through the backend and write or
 * query it; several then look at the same key with plain Win32 calls, so a mistake that cancels
 * out between writing and reading still shows. The fixture's backend, raw reader and clean-up
 * share one base path. Tests that narrow the key's access list must give full access back before
 * the fixture is destroyed. The string tests at the middle check only the encoding and use no key.
 */
#include "platform/win32/win32_registry.h"

#include <sddl.h>
#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_text.h"
#include "tests/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using win32::Win32Registry;

// Relative to a backend's base key. Raw checks join it to m_base with a backslash to reach the key
// the backend opened.
constexpr std::string_view kSettingsPath = "Software\\Orvantis\\Tavrel";

// Takes ints so that one list can mix characters such as 'a' with numbers such as 0xfb; only the
// low byte of each is kept.
Bytes bytesOf(std::initializer_list<int> values) {
    Bytes result;
    for (const int v : values) {
        result.push_back(static_cast<std::uint8_t>(v));
    }
    return result;
}

// Each test works below a key of its own in HKEY_CURRENT_USER\Software and deletes it
// after.
class Win32RegistryTest : public ::testing::Test {
protected:
    // Deletes the base key with everything below it, also after an ASSERT has left the test early.
    // The result is ignored because some tests never create the key or have already deleted it.
    ~Win32RegistryTest() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, win32::toWide(m_base)->c_str());
    }

    // The value as the registry holds it, read past the backend.
    RegistryValue rawValue(const std::string& name) {
        // Returned unchanged when the key or the value cannot be read; the tests count on its
        // default status being Missing.
        RegistryValue result;
        HKEY key = nullptr;
        const std::string path = m_base + "\\" + std::string(kSettingsPath);
        if (RegOpenKeyExW(HKEY_CURRENT_USER, win32::toWide(path)->c_str(), 0, KEY_QUERY_VALUE,
                          &key) != ERROR_SUCCESS) {
            return result;
        }
        DWORD type = 0;
        DWORD size = 0;
        const auto wideName = win32::toWide(name);
        // Without a buffer the call reports only type and size; the second call then fills a
        // buffer of that size. A value of zero bytes succeeds as well, so it comes back as Found
        // with empty data.
        if (RegQueryValueExW(key, wideName->c_str(), nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS) {
            result.data.resize(size);
            RegQueryValueExW(key, wideName->c_str(), nullptr, &type, result.data.data(), &size);
            result.status = RegistryValue::Status::Found;
            result.type = type;
        }
        RegCloseKey(key);
        return result;
    }

    // Must stay declared before m_registry, whose initializer reads it: members are initialized in
    // the order of their declaration.
    std::string m_base = uniqueTestKeyPath("TavrelTest");
    Win32Registry m_registry{HKEY_CURRENT_USER, m_base};
};

TEST_F(Win32RegistryTest, ValuesKeepTheirTypeAndBytesAcrossOpenings) {
    struct Case {
        std::string name;
        std::uint32_t type;
        Bytes data;
    };
    // The numbers are Win32 type codes: 1 REG_SZ, 2 REG_EXPAND_SZ, 3 REG_BINARY, 4 REG_DWORD, 11
    // REG_QWORD. Numbers are little-endian, so fb ff ff ff is -5. The empty name addresses the
    // key's default value, and %SystemRoot% must come back unexpanded.
    const std::vector<Case> cases = {
        {"FileName", 1, encodeRegistryString("\\pstudent.dbf")},
        {"Empty", 1, encodeRegistryString("")},
        {"Expandable", 2, encodeRegistryString("%SystemRoot%\\x")},
        {"NumDayTooOld", 4, bytesOf({2, 0, 0, 0})},
        {"Negative", 4, bytesOf({0xfb, 0xff, 0xff, 0xff})},
        {"Blob", 3, bytesOf({1, 2, 3})},
        {"NoBytes", 3, {}},
        {"Quad", 11, bytesOf({1, 0, 0, 0, 0, 0, 0, 0})},
        {"", 1, encodeRegistryString("default value")},
        {"Schlüssel", 1, encodeRegistryString("Größe ✓")},
    };
    {
        // Lives only in this block, so the queries further down go through a second opening and
        // not through the object that wrote the values.
        const auto key = m_registry.openKey(kSettingsPath);
        ASSERT_NE(key, nullptr);
        for (const auto& c : cases) {
            EXPECT_TRUE(key->set(c.name, c.type, c.data)) << c.name;
        }
    }
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegistryValue value = key->query(c.name);
        EXPECT_EQ(value.status, RegistryValue::Status::Found);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
        // And it is really in the registry, at the key asked for.
        const RegistryValue raw = rawValue(c.name);
        EXPECT_EQ(raw.status, RegistryValue::Status::Found);
        EXPECT_EQ(raw.type, c.type);
        EXPECT_EQ(raw.data, c.data);
    }
    EXPECT_EQ(decodeRegistryString(key->query("Schlüssel").data), "Größe ✓");
}

// A stored string takes two bytes per UTF-16 unit, the final zero included: "abc" needs (3 + 1) *
// 2 = 8 bytes and "a" needs 4.
TEST_F(Win32RegistryTest, StringSizesAreThoseOfUtf16WithTheTerminatingZero) {
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->set("Three", 1, encodeRegistryString("abc")));
    ASSERT_TRUE(key->set("One", 1, encodeRegistryString("a")));
    // 8 bytes: more than a number holds, so reading it as an integer fails to get data.
    EXPECT_EQ(key->query("Three").data, bytesOf({'a', 0, 'b', 0, 'c', 0, 0, 0}));
    // 4 bytes, the size of a number, but of string type: an invalid data type.
    const RegistryValue one = key->query("One");
    EXPECT_EQ(one.type, 1u);
    EXPECT_EQ(one.data, bytesOf({'a', 0, 0, 0}));
}

TEST_F(Win32RegistryTest, MissingValuesAreMissing) {
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    // The key exists by now, so only the value is absent. That is Missing, a different status from
    // the Refused of a failed read.
    const RegistryValue value = key->query("Launched");
    EXPECT_EQ(value.status, RegistryValue::Status::Missing);
    EXPECT_TRUE(value.data.empty());
}

TEST_F(Win32RegistryTest, NamesCompareWithoutCaseAndWritesReplace) {
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->set("NumDayTooOld", 1, encodeRegistryString("two")));
    // The same name in capitals must hit the existing value and replace its type as well as its
    // data: the string "two" becomes the number 7.
    ASSERT_TRUE(key->set("NUMDAYTOOOLD", 4, bytesOf({7, 0, 0, 0})));
    const RegistryValue value = key->query("numdaytooold");
    EXPECT_EQ(value.status, RegistryValue::Status::Found);
    EXPECT_EQ(value.type, 4u);
    EXPECT_EQ(value.data, bytesOf({7, 0, 0, 0}));
}

TEST_F(Win32RegistryTest, LargeValuesAreReadWhole) {
    Bytes large(200000);
    for (std::size_t i = 0; i < large.size(); ++i) {
        // The bytes run 0, 7, 14, ... 252, 3, ... and repeat only after 256, so a read that is cut
        // short or shifted by a few bytes does not compare equal.
        large[i] = static_cast<std::uint8_t>(i * 7);
    }
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->set("Large", 3, large));
    EXPECT_EQ(key->query("Large").data, large);
}

TEST_F(Win32RegistryTest, OpeningCreatesTheKey) {
    // The raw reader opens without creating, so this first look cannot itself bring the key into
    // being.
    EXPECT_EQ(rawValue("x").status, RegistryValue::Status::Missing);
    ASSERT_NE(m_registry.openKey(kSettingsPath), nullptr);
    HKEY key = nullptr;
    const std::string path = m_base + "\\" + std::string(kSettingsPath);
    // RegOpenKeyExW never creates a key, so success here means that openKey made the whole path,
    // the keys in between included.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win32::toWide(path)->c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Win32RegistryTest, RefusedOpeningsGiveNoKey) {
    // A handle that is no key.
    Win32Registry broken(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)));
    EXPECT_EQ(broken.openKey(kSettingsPath), nullptr);
    // A zero character would make the call open a different, shorter path.
    EXPECT_EQ(m_registry.openKey(std::string("Software") + std::string(1, '\0') + "x"), nullptr);
}

TEST_F(Win32RegistryTest, AKeyDeletedWhileOpenRefusesReadsAndWrites) {
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->set("FileName", 1, encodeRegistryString("a")));
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, win32::toWide(m_base)->c_str()), ERROR_SUCCESS);
    // The handle is still open, but Windows fails calls on a deleted key. That has to come out as
    // Refused, since Missing would look like a value that was never set.
    EXPECT_EQ(key->query("FileName").status, RegistryValue::Status::Refused);
    EXPECT_FALSE(key->set("FileName", 1, encodeRegistryString("b")));
}

TEST_F(Win32RegistryTest, NamesWithAZeroCharacterAreRefused) {
    const auto key = m_registry.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->set("File", 1, encodeRegistryString("a")));
    // Joined from pieces because a std::string built from a plain literal would end at the zero.
    const std::string name = std::string("File") + std::string(1, '\0') + "Name";
    EXPECT_EQ(key->query(name).status, RegistryValue::Status::Refused);
    EXPECT_FALSE(key->set(name, 1, encodeRegistryString("b")));
    // Cut at the zero, the refused name would be "File". Its value is still "a", so the refused
    // write did not land there.
    EXPECT_EQ(decodeRegistryString(key->query("File").data), "a");
}

TEST(Win32RegistryStrings, EncodeAsUtf16LittleEndianWithTerminatingZero) {
    struct Case {
        std::string text;
        Bytes bytes;
    };
    // Units are stored low byte first, so U+20AC gives ac 20. The last row is U+1F600: less
    // 0x10000 it is 0xF600, whose upper ten bits make D83D and lower ten DE00, stored as 3d d8 00
    // de.
    const std::vector<Case> cases = {
        {"", bytesOf({0, 0})},
        {"abc", bytesOf({'a', 0, 'b', 0, 'c', 0, 0, 0})},
        {"\\\\srv", bytesOf({'\\', 0, '\\', 0, 's', 0, 'r', 0, 'v', 0, 0, 0})},
        {"é", bytesOf({0xe9, 0, 0, 0})},
        {"€", bytesOf({0xac, 0x20, 0, 0})},
        {"\xF0\x9F\x98\x80", bytesOf({0x3d, 0xd8, 0x00, 0xde, 0, 0})},  // a surrogate pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encodeRegistryString(c.text), c.bytes);
        EXPECT_EQ(decodeRegistryString(c.bytes), c.text);
    }
    // Broken UTF-8 is kept as U+FFFD rather than dropped with the text around it.
    EXPECT_EQ(encodeRegistryString("a\xff"), bytesOf({'a', 0, 0xfd, 0xff, 0, 0}));
}

// The registry keeps the bytes a writer hands over without checking them, so string data can lack
// its zero, go on after it or have an odd length.
TEST(Win32RegistryStrings, DecodeStopsAtTheFirstZeroAndAcceptsDataWithoutOne) {
    struct Case {
        Bytes bytes;
        std::string text;
    };
    // Three bytes hold one whole unit, 'a', and the left-over byte is dropped. A lone D83D becomes
    // U+FFFD, which is EF BF BD in UTF-8, and the x after it is kept.
    const std::vector<Case> cases = {
        {{}, ""},
        {bytesOf({'a', 0, 'b', 0}), "ab"},                       // no terminating zero
        {bytesOf({'a', 0, 0, 0, 'b', 0, 0, 0}), "a"},            // stops at the first
        {bytesOf({'a', 0, 'b'}), "a"},                           // an odd byte at the end
        {bytesOf({0x3d, 0xd8, 'x', 0, 0, 0}), "\xEF\xBF\xBDx"},  // an unpaired surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeRegistryString(c.bytes), c.text);
    }
}

// The current user's SID in SDDL form ("S-1-5-21-..."), empty when it cannot be read.
std::string currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    // Called with no buffer to learn the size needed, so its failure is expected; a size still 0
    // afterwards ends the attempt below.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::string result;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR text = nullptr;
        // The TOKEN_USER at the start of the buffer points to a SID stored in the same buffer, so
        // the buffer must live until the conversion is done. The text is allocated by the call and
        // released with LocalFree.
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            result = win32::toUtf8(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return result;
}

// Gives the key at path (below HKEY_CURRENT_USER) an access list of its own, protected
// from its parent's: only the current user, with these rights.
bool restrictKey(const std::string& path, const char* rights) {
    HKEY key = nullptr;
    // WRITE_DAC alone: the owner keeps it whatever the list says.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::toWide(path)->c_str(), 0, nullptr, 0, WRITE_DAC,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // In SDDL, D: starts the access list, P keeps inherited entries out and A allows. Rights "0x3"
    // give D:P(A;;0x3;;;S-1-5-21-...); "KA" stands for full key access.
    const std::string sddl = "D:P(A;;" + std::string(rights) + ";;;" + currentUserSid() + ")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool done = ConvertStringSecurityDescriptorToSecurityDescriptorW(
        win32::toWide(sddl)->c_str(), SDDL_REVISION_1, &descriptor, nullptr);
    if (done) {
        // Replaces the access list only. Windows checks rights when a key is opened, so a handle
        // opened earlier keeps what it was granted and the new list counts for later openings.
        done = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
        LocalFree(descriptor);
    }
    RegCloseKey(key);
    return done;
}

// Whether the key at path (below HKEY_CURRENT_USER) can be opened with these rights.
bool opensWith(const std::string& path, REGSAM rights) {
    HKEY key = nullptr;
    // False for a failure of whatever kind, so a key that does not exist counts as one that cannot
    // be opened.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win32::toWide(path)->c_str(), 0, rights, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The settings key as the installer leaves it for an ordinary user: querying and setting
// values (KEY_QUERY_VALUE | KEY_SET_VALUE) and nothing else, neither the listing or
// making of subkeys of KEY_READ and KEY_WRITE nor DELETE, WRITE_DAC or WRITE_OWNER.
TEST_F(Win32RegistryTest, AUserWhoMayOnlyQueryAndSetValuesUsesTheKey) {
    const std::string path = m_base + "\\" + std::string(kSettingsPath);
    // The backend has not opened the key yet, so restrictKey's RegCreateKeyExW creates it. 0x3 is
    // KEY_QUERY_VALUE (1) plus KEY_SET_VALUE (2).
    ASSERT_TRUE(restrictKey(path, "0x3"));
    // The rights are really checked: asking for any one more of the key's own is refused.
    // (The test's user owns the key, and an owner keeps the rights to its access list.)
    const std::vector<REGSAM> more = {KEY_CREATE_SUB_KEY, KEY_ENUMERATE_SUB_KEYS, KEY_NOTIFY,
                                      KEY_CREATE_LINK};
    for (const REGSAM right : more) {
        SCOPED_TRACE(right);
        ASSERT_FALSE(opensWith(path, KEY_QUERY_VALUE | KEY_SET_VALUE | right));
    }
    // The two rights alone do open the key, so the refusals above come from the one right added
    // and not from an unusable list.
    ASSERT_TRUE(opensWith(path, KEY_QUERY_VALUE | KEY_SET_VALUE));

    {
        // An opening is granted all the rights it asks for or fails, so the backend gets a key
        // here only if it can manage with these two.
        auto key = m_registry.openKey(kSettingsPath);
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->set("Build", 4, bytesOf({1, 0, 0, 0})));
        EXPECT_TRUE(key->set("FileName", 1, encodeRegistryString("\\a.dbf")));
        EXPECT_EQ(key->query("Build").data, bytesOf({1, 0, 0, 0}));
        // Listing value names needs only KEY_QUERY_VALUE, unlike listing subkeys, and removing a
        // value needs only KEY_SET_VALUE.
        EXPECT_EQ(key->valueNames(), (std::vector<std::string>{"Build", "FileName"}));
        EXPECT_TRUE(key->remove("FileName"));
    }
    EXPECT_EQ(rawValue("Build").data, bytesOf({1, 0, 0, 0}));
    EXPECT_EQ(rawValue("FileName").status, RegistryValue::Status::Missing);
    // Let the fixture's clean-up delete the key again.
    ASSERT_TRUE(restrictKey(path, "KA"));
}

TEST_F(Win32RegistryTest, AReaderNeedsOnlyTheRightToReadAndNeverWrites) {
    {
        // The value is written before the list is narrowed, because afterwards this user may not
        // set values either.
        auto key = m_registry.openKey(kSettingsPath);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(key->set("FileName", 1, encodeRegistryString("\\a.dbf")));
    }
    const std::string path = m_base + "\\" + std::string(kSettingsPath);
    // Querying values alone: no listing of subkeys, no notification, no setting.
    ASSERT_TRUE(restrictKey(path, "0x1"));
    // KEY_READ also includes listing subkeys and notification, so a reader that asked for it would
    // be turned away from this key. Asking for KEY_QUERY_VALUE alone works.
    ASSERT_FALSE(opensWith(path, KEY_READ));
    ASSERT_FALSE(opensWith(path, KEY_QUERY_VALUE | KEY_SET_VALUE));

    Win32Registry reader(HKEY_CURRENT_USER, m_base, Win32Registry::Access::ReadOnly);
    auto key = reader.openKey(kSettingsPath);
    ASSERT_NE(key, nullptr) << reader.lastFailure();
    EXPECT_EQ(decodeRegistryString(key->query("FileName").data), "\\a.dbf");
    EXPECT_FALSE(key->set("FileName", 1, encodeRegistryString("\\b.dbf")));
    key.reset();
    // Read past the backend, to show that the refused set left the stored value as it was.
    EXPECT_EQ(decodeRegistryString(rawValue("FileName").data), "\\a.dbf");
    // Works in spite of the narrow list because the owner may still change it; the fixture's
    // clean-up needs the full access.
    ASSERT_TRUE(restrictKey(path, "KA"));
}

TEST_F(Win32RegistryTest, AReaderNeverCreatesTheKeyAndSaysWhyItFoundNone) {
    Win32Registry reader(HKEY_CURRENT_USER, m_base, Win32Registry::Access::ReadOnly);
    EXPECT_EQ(reader.openKey(kSettingsPath), nullptr);
    EXPECT_EQ(reader.lastFailure(), "HKEY_CURRENT_USER\\" + m_base + "\\" +
                                        std::string(kSettingsPath) + ": the key does not exist");
    // Looks at the base, above the settings key, so a parent key left behind by the reader would
    // be noticed too.
    EXPECT_FALSE(opensWith(m_base, KEY_READ));
}

TEST_F(Win32RegistryTest, AReaderIsNamedAsPeopleWriteRegistryKeys) {
    {
        auto key = m_registry.openKey(kSettingsPath);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(key->set("FileName", 1, encodeRegistryString("\\a.dbf")));
    }
    struct Case {
        std::string store;
        bool opens;
        std::string failure;
    };
    // The root may be written long, short or in small letters, but failures spell it out in full.
    // A store with an unsupported root or none is echoed as given, without the settings path,
    // since no key was looked for.
    const std::vector<Case> cases = {
        {"HKEY_CURRENT_USER\\" + m_base, true, ""},
        {"HKCU\\" + m_base, true, ""},
        {"hkcu\\" + m_base, true, ""},
        {"HKCU\\" + m_base + "-other", false,
         "HKEY_CURRENT_USER\\" + m_base + "-other\\" + std::string(kSettingsPath) +
             ": the key does not exist"},
        {"HKEY_CLASSES_ROOT\\" + m_base, false,
         "HKEY_CLASSES_ROOT\\" + m_base +
             ": not a registry key (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)"},
        {"C:\\settings.db", false,
         "C:\\settings.db: not a registry key (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)"},
    };
    for (const Case& c : cases) {
        Win32Registry reader(c.store, Win32Registry::Access::ReadOnly);
        auto key = reader.openKey(kSettingsPath);
        EXPECT_EQ(key != nullptr, c.opens) << c.store;
        // Also compared for stores that open, where the failure text must be empty.
        EXPECT_EQ(reader.lastFailure(), c.failure) << c.store;
        if (key) {
            EXPECT_EQ(decodeRegistryString(key->query("FileName").data), "\\a.dbf");
        }
    }
}

}  // namespace
}  // namespace tavrel::testing
