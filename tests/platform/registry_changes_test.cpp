/*
 * Checks that a RegistryKey makes a group of changes either whole or not at all, using an
 * in-memory subclass as the store. The tests fill the subclass's maps directly, then go through
 * the base class: applyAll for a ready list, or beginChange, set and remove, then commitChange or
 * abandonChange. Those calls reach the map through writeValue and removeValue. A copy of the map
 * taken beforehand is compared with the map afterwards, so a leftover, lost or altered value
 * shows.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"

namespace tavrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A key in memory without transactions of its own, refusing the values it is told to.
class PlainKey final : public RegistryKey {
public:
    RegistryValue query(std::string_view name) override {
        const auto found = m_values.find(std::string(name));
        if (found == m_values.end()) {
            return {};
        }
        return {RegistryValue::Status::Found, found->second.first, found->second.second};
    }
    std::map<std::string, std::pair<std::uint32_t, Bytes>> m_values;
    // Only the presence of a name counts here; the bool is never read.
    std::map<std::string, bool> m_refused;

protected:
    bool writeValue(std::string_view name, std::uint32_t type, const Bytes& data) override {
        if (m_refused.count(std::string(name)) != 0) {
            return false;
        }
        m_values[std::string(name)] = {type, data};
        return true;
    }
    bool removeValue(std::string_view name) override {
        if (m_refused.count(std::string(name)) != 0) {
            return false;
        }
        // The erased count is ignored, so removing a name that is not there succeeds; only a
        // refused name gives false.
        m_values.erase(std::string(name));
        return true;
    }
};

TEST(RegistryChanges, AllAreMadeWhenNoneIsRefused) {
    PlainKey key;
    key.m_values["Old"] = {1, {'o', 0}};
    EXPECT_TRUE(key.applyAll({{"A", false, 4, {1, 0, 0, 0}}, {"Old", true, 0, {}}}));
    EXPECT_EQ(key.query("A").data, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(key.query("Old").status, RegistryValue::Status::Missing);
}

TEST(RegistryChanges, ARefusedChangeUndoesTheOnesBefore) {
    struct Case {
        const char* what;
        std::vector<RegistryChange> changes;
    } cases[] = {
        {"set refused after a set and a remove",
         {{"Kept", false, 1, {'n', 0}}, {"Gone", true, 0, {}}, {"Refused", false, 1, {'x', 0}}}},
        {"remove refused after a new value", {{"New", false, 3, {9}}, {"Refused", true, 0, {}}}},
        {"one name changed twice, then a refusal",
         {{"Kept", false, 1, {'1', 0}}, {"Kept", false, 1, {'2', 0}}, {"Refused", false, 3, {}}}},
    };
    for (const Case& c : cases) {
        PlainKey key;
        key.m_values["Kept"] = {1, {'k', 0}};
        key.m_values["Gone"] = {4, {2, 0, 0, 0}};
        key.m_refused["Refused"] = true;
        // "Refused" is never in this copy, nor is "New", so equality also shows that values
        // created before the refusal were taken out again. In the third case "Kept" goes from 'k'
        // to '1' to '2' and must end as 'k', not as the intermediate '1'.
        const auto before = key.m_values;
        EXPECT_FALSE(key.applyAll(c.changes)) << c.what;
        EXPECT_EQ(key.m_values, before) << c.what;
    }
}

TEST(RegistryChanges, AChangeWrittenValueByValueIsKeptOrPutBackWhole) {
    struct Case {
        const char* what;
        bool commit;
        bool keptAfterwards;
    } cases[] = {
        {"committed", true, true},
        {"abandoned", false, false},
    };
    for (const Case& c : cases) {
        PlainKey key;
        key.m_values["Kept"] = {1, {'k', 0}};
        key.m_values["Gone"] = {4, {2, 0, 0, 0}};
        const auto before = key.m_values;
        ASSERT_TRUE(key.beginChange()) << c.what;
        EXPECT_TRUE(key.set("Kept", 1, {'1', 0})) << c.what;
        // A second write of one name inside the change: abandoning must bring back 'k', the value
        // before beginChange, not '1'.
        EXPECT_TRUE(key.set("Kept", 1, {'2', 0})) << c.what;
        EXPECT_TRUE(key.set("New", 3, {9})) << c.what;
        EXPECT_TRUE(key.remove("Gone")) << c.what;
        if (c.commit) {
            EXPECT_TRUE(key.commitChange()) << c.what;
        } else {
            key.abandonChange();
        }
        // "Gone" is absent because its removal is part of the committed change.
        const std::map<std::string, std::pair<std::uint32_t, Bytes>> changed = {
            {"Kept", {1, {'2', 0}}}, {"New", {3, {9}}}};
        EXPECT_EQ(key.m_values, c.keptAfterwards ? changed : before) << c.what;
        // Once the change is over, writes are plain writes again: nothing puts them back.
        key.abandonChange();
        EXPECT_TRUE(key.set("After", 1, {'a', 0})) << c.what;
        key.abandonChange();
        EXPECT_EQ(key.query("After").status, RegistryValue::Status::Found) << c.what;
    }
}

}  // namespace
}  // namespace tavrel
