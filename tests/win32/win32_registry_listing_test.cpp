/*
 * Exercises listing, removing and grouped changes of registry values, and the read-only way of
 * opening a key. The fixture holds two Win32Registry objects over the same base key, one with full
 * access and one that may only read, so that one prepares what the other sees. Grouped changes go
 * through applyAll, or through beginChange and abandonChange, and must leave the key untouched
 * when they do not complete.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"
#include "tests/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

using win32::Win32Registry;

constexpr std::string_view kPath = "Software\\Orvantis\\Tavrel";

// Below a key of its own in HKEY_CURRENT_USER\Software, deleted after.
class Win32RegistryListing : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, and takes the settings key below m_base with it.
    ~Win32RegistryListing() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, win32::toWide(m_base)->c_str());
    }
    // Declared before the two registries because members are built in this order and both take
    // m_base.
    std::string m_base = uniqueTestKeyPath("TavrelListing");
    Win32Registry m_full{HKEY_CURRENT_USER, m_base};
    Win32Registry m_reader{HKEY_CURRENT_USER, m_base, Win32Registry::Access::ReadOnly};
};

TEST_F(Win32RegistryListing, ListsRemovesAndAppliesSeveralAtOnce) {
    auto key = m_full.openKey(kPath);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->set("FileName", 1, encodeRegistryString("\\a.dbf")));
    ASSERT_TRUE(key->set("Größe", 4, {1, 0, 0, 0}));
    ASSERT_TRUE(key->set("", 1, encodeRegistryString("default")));
    auto names = key->valueNames();
    ASSERT_TRUE(names);
    // The registry promises no order when values are enumerated, so the names are sorted before
    // they are compared.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"", "FileName", "Größe"}));

    // The flag after the name marks a removal: "New" is written with its type and data, "FileName"
    // is deleted, and its type and data play no part.
    EXPECT_TRUE(key->applyAll({{"New", false, 3, {7}}, {"FileName", true, 0, {}}}));
    EXPECT_EQ(key->query("FileName").status, RegistryValue::Status::Missing);
    EXPECT_EQ(key->query("New").data, (std::vector<std::uint8_t>{7}));
    // The value is gone afterwards either way, so removing one that is not there counts as
    // success.
    EXPECT_TRUE(key->remove("never there"));
}

// The registry has no transactions: what a change that does not go through replaced is
// put back by hand, new values removed, removed ones written again.
TEST_F(Win32RegistryListing, AChangeThatDoesNotGoThroughLeavesTheKeyAsItWas) {
    struct Case {
        const char* what;
        std::function<bool(RegistryKey&)> change;
    };
    const std::vector<Case> cases = {
        {"abandoned",
         [](RegistryKey& key) {
             EXPECT_TRUE(key.beginChange());
             EXPECT_TRUE(key.set("FileName", 1, encodeRegistryString("\\b.dbf")));
             EXPECT_TRUE(key.set("New", 3, {7}));
             EXPECT_TRUE(key.remove("Größe"));
             key.abandonChange();
             // An abandoned change reports nothing itself; false lets this case share the check
             // below with the refused one.
             return false;
         }},
        // A name that is no UTF-8 cannot be written, after two changes that could.
        {"refused", [](RegistryKey& key) {
             // "New" is written and "Größe" removed before the third entry fails, so there is an
             // addition and a removal to undo.
             return key.applyAll({{"New", false, 3, {7}},
                                  {"Größe", true, 0, {}},
                                  {"\xff", false, 1, encodeRegistryString("x")}});
         }}};
    for (const Case& c : cases) {
        auto key = m_full.openKey(kPath);
        ASSERT_NE(key, nullptr);
        // The key outlives each round, so the starting values are written again for the next case.
        ASSERT_TRUE(key->set("FileName", 1, encodeRegistryString("\\a.dbf")));
        ASSERT_TRUE(key->set("Größe", 4, {1, 0, 0, 0}));
        EXPECT_FALSE(c.change(*key)) << c.what;
        auto names = key->valueNames();
        ASSERT_TRUE(names) << c.what;
        std::sort(names->begin(), names->end());
        EXPECT_EQ(*names, (std::vector<std::string>{"FileName", "Größe"})) << c.what;
        EXPECT_EQ(decodeRegistryString(key->query("FileName").data), "\\a.dbf") << c.what;
        const RegistryValue size = key->query("Größe");
        // A removed value must return with its type as well as its bytes.
        EXPECT_EQ(size.type, 4u) << c.what;
        EXPECT_EQ(size.data, (std::vector<std::uint8_t>{1, 0, 0, 0})) << c.what;
    }
}

TEST_F(Win32RegistryListing, AReadOnlyOpeningNeverCreatesTheKeyAndChangesNothing) {
    EXPECT_EQ(m_reader.openKey(kPath), nullptr);
    HKEY probe = nullptr;
    const std::string path = m_base + "\\" + std::string(kPath);
    // Asks the registry directly, since a null result alone would not show whether the key had
    // been created on the way.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, win32::toWide(path)->c_str(), 0, KEY_READ, &probe),
              ERROR_SUCCESS);

    ASSERT_TRUE(m_full.openKey(kPath)->set("A", 1, encodeRegistryString("a")));
    auto reader = m_reader.openKey(kPath);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->valueNames(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(reader->query("A").status, RegistryValue::Status::Found);
    // Writes through a reader report false and do not throw; the list of names at the end confirms
    // that nothing got through.
    EXPECT_FALSE(reader->set("B", 1, encodeRegistryString("b")));
    EXPECT_FALSE(reader->remove("A"));
    EXPECT_FALSE(reader->applyAll({{"C", false, 1, encodeRegistryString("c")}}));
    EXPECT_EQ(reader->valueNames(), (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace tavrel::testing
