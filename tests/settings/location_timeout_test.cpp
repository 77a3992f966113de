/*
 * Checks locationTimeoutSeconds against an in-memory registry. A stored number from 1 to 600 comes
 * back as it is; a missing value, a number outside that range, a string or a key that cannot be
 * opened gives 20.
 */
#include "settings/location_timeout.h"

#include <gtest/gtest.h>

#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

using testing::MemoryRegistry;

TEST(LocationTimeoutTest, MissingValueGivesTheDefault) {
    MemoryRegistry registry;
    SettingsStore store(registry);
    SettingsKey key = store.open();
    EXPECT_EQ(locationTimeoutSeconds(key), 20);
    // Reading must not store the fallback, or a missing value would afterwards look like a chosen
    // one.
    EXPECT_FALSE(registry.get(std::string(Setting::kLocationTimeout.name)).has_value())
        << "the value was written";
}

TEST(LocationTimeoutTest, StoredNumbersFromOneToSixHundredCountOthersGiveTheDefault) {
    const struct {
        std::int32_t stored;
        int expected;
    } cases[] = {{1, 1}, {5, 5}, {600, 600}, {0, 20}, {-3, 20}, {601, 20}};
    for (const auto& c : cases) {
        // A fresh registry for each row keeps one stored number from reaching the next.
        MemoryRegistry registry;
        registry.putNumber(std::string(Setting::kLocationTimeout.name), c.stored);
        SettingsStore store(registry);
        SettingsKey key = store.open();
        EXPECT_EQ(locationTimeoutSeconds(key), c.expected) << "stored " << c.stored;
    }
}

TEST(LocationTimeoutTest, AValueOfAnotherTypeGivesTheDefault) {
    MemoryRegistry registry;
    // As a number 7 would be in range, so the 20 below shows that the stored type decides.
    registry.putString("locationtimeout", "7");  // names compare without case
    SettingsStore store(registry);
    SettingsKey key = store.open();
    EXPECT_EQ(locationTimeoutSeconds(key), 20);
}

TEST(LocationTimeoutTest, AStoreThatCannotBeOpenedGivesTheDefault) {
    MemoryRegistry registry;
    registry.refuseOpen(true);
    SettingsStore store(registry);
    SettingsKey key = store.open();
    EXPECT_EQ(locationTimeoutSeconds(key), 20);
}

}  // namespace
}  // namespace tavrel
