// The settings store over the real registry: its types, sizes, messages, defaults and
// bookkeeping as a Windows user meets them.

#include <string>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"
#include "settings/settings_store.h"
#include "tests/fixtures/fake_platform.h"
#include "tests/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

using win32::Win32Registry;

// Runs the settings store against a real key under HKEY_CURRENT_USER to check first-run defaults,
// the count of starts, error texts and a root that cannot be opened. Each test gets its own
// randomly named key, which the fixture deletes with everything below it when the test ends.
class Win32SettingsStoreTest : public ::testing::Test {
protected:
    ~Win32SettingsStoreTest() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, win32::toWide(m_base)->c_str());
    }

    // Declaration order matters: the registry is built from the path and the store from the
    // registry.
    std::string m_base = uniqueTestKeyPath("TavrelStoreTest");
    Win32Registry m_registry{HKEY_CURRENT_USER, m_base};
    SettingsStore m_store{m_registry};
};

TEST_F(Win32SettingsStoreTest, FirstRunThenACountedStart) {
    m_store.activationBookkeeping();
    {
        SettingsKey key = m_store.open();
        EXPECT_EQ(key.readInteger("Build"), 1);
        EXPECT_EQ(key.readInteger("Launched"), 1);
        EXPECT_EQ(key.readInteger("WindowSize"), 342);
        EXPECT_EQ(key.readString("FileName"), "\\pstudent.dbf");
        EXPECT_EQ(key.readString("ColorHeading"), "clSilver");
        EXPECT_EQ(key.readString("UNC8Bar"), "True");
    }
    m_store.activationBookkeeping();
    EXPECT_EQ(m_store.open().readInteger("Launched"), 2);
}

TEST_F(Win32SettingsStoreTest, MessagesFollowTheUtf16Sizes) {
    SettingsKey key = m_store.open();
    key.writeString("One", "a");      // 4 bytes with its zero: fits, wrong type
    key.writeString("Three", "abc");  // 8 bytes: does not fit
    key.writeInteger("Number", 7);
    // Size decides the message. Four bytes fill an integer exactly, so only the type is wrong;
    // eight bytes do not fit, so the read itself fails.
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("One"); }), "Invalid data type for 'One'");
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("Three"); }), "Failed to get data for 'Three'");
    EXPECT_EQ(registryErrorOf([&] { key.readInteger("Missing"); }),
              "Failed to get data for 'Missing'");
    EXPECT_EQ(registryErrorOf([&] { key.readString("Number"); }), "Invalid data type for 'Number'");
    // A missing string reads as empty, while a missing integer is an error.
    EXPECT_EQ(key.readString("Missing"), "");
    EXPECT_EQ(key.readString("THREE"), "abc");
    EXPECT_EQ(key.readInteger("number"), 7);
}

TEST_F(Win32SettingsStoreTest, ARefusedKeyIsEmptyAndReadOnly) {
    Win32Registry refused{reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), m_base};
    SettingsStore store(refused);
    SettingsKey key = store.open();
    EXPECT_FALSE(key.isOpen());
    EXPECT_FALSE(key.valueExists("FileName"));
    // The first line as the program has always written it, then the registry's reason.
    ASSERT_FALSE(refused.lastFailure().empty());
    EXPECT_EQ(registryErrorOf([&] { store.activationBookkeeping(); }),
              "Failed to set data for 'Build'\n\n" + refused.lastFailure() + ".");
}

}  // namespace
}  // namespace tavrel::testing
