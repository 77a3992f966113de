/*
 * Holds the table of setting declarations against what a first start really stores. The first test
 * runs activationBookkeeping on an empty registry and compares type, value and presence for each
 * declaration; the others cover lookup by name, the wording for the crossed row switches, and the
 * conversion of number texts with a setting's own range on top.
 */
#include "settings/setting_declarations.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "settings/settings_store.h"
#include "tests/fixtures/fake_platform.h"

namespace tavrel {
namespace {

TEST(SettingDeclarations, EveryStartupDefaultIsDeclaredWithItsTypeAndPassesItsOwnRule) {
    testing::MemoryRegistry registry;
    SettingsStore store(registry);
    store.activationBookkeeping();  // "Build", "Launched" and the start-up defaults
    std::set<std::string> declaredWithDefault;
    for (const SettingDeclaration& setting : settingDeclarations()) {
        SCOPED_TRACE(setting.name);
        const auto stored = registry.get(setting.name);
        // A declaration without a default text must leave no trace in the registry after a first
        // start.
        if (!setting.defaultText) {
            EXPECT_FALSE(stored) << "written by the defaults but declared without one";
            continue;
        }
        declaredWithDefault.insert(setting.name);
        // ASSERT ends the test here, because the lines below dereference the stored entry.
        ASSERT_TRUE(stored);
        SettingsKey key = store.open();
        if (setting.type == SettingType::Number) {
            EXPECT_EQ(stored->type, RegistryType::kNumber);
            // The number is turned back into decimal text to match the declaration. After this one
            // run "Build" and "Launched" both hold 1, so their declared text has to be "1".
            EXPECT_EQ(std::to_string(key.readInteger(setting.name)), *setting.defaultText);
        } else {
            EXPECT_EQ(stored->type, RegistryType::kString);
            EXPECT_EQ(key.readString(setting.name), *setting.defaultText);
        }
        EXPECT_NO_THROW(checkSettingText(setting, *setting.defaultText));
        EXPECT_FALSE(setting.meaning.empty());
    }
    // 3 files, 3 switches, 10 paths, 10 row switches, 4 colours, heading style,
    // threshold, height, "Launched" and "Build".
    EXPECT_EQ(declaredWithDefault.size(), 3u + 3u + 10u + 10u + 4u + 1u + 1u + 1u + 1u + 1u);
}

TEST(SettingDeclarations, NamesAreFoundWithoutRegardToCase) {
    struct Case {
        const char* asked;
        const char* found;  // nullptr: not a setting
    } cases[] = {
        {"NumDayTooOld", "NumDayTooOld"},
        {"numdaytooold", "NumDayTooOld"},
        {"UNC10BAR", "UNC10Bar"},
        {"filename", "FileName"},
        {"LocationTimeout", "LocationTimeout"},
        {"FileName4", nullptr},
        {"UNC11", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const SettingDeclaration* setting = findSettingDeclaration(c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(setting, nullptr) << c.asked;
        } else {
            // The pointer has to be checked before the name is read through it.
            ASSERT_NE(setting, nullptr) << c.asked;
            EXPECT_EQ(setting->name, c.found);
        }
    }
}

// UNC8Bar governs location 10 and UNC10Bar location 8, so the number in the name misleads there;
// UNC3Bar stands for a row that is not crossed.
TEST(SettingDeclarations, TheCrossedRowSwitchesSayWhichRowTheyGovern) {
    EXPECT_NE(findSettingDeclaration("UNC8Bar")->meaning.find("location 10"), std::string::npos);
    EXPECT_NE(findSettingDeclaration("UNC10Bar")->meaning.find("location 8"), std::string::npos);
    EXPECT_NE(findSettingDeclaration("UNC3Bar")->meaning.find("location 3"), std::string::npos);
}

TEST(SettingDeclarations, NumbersFollowTheIntegerRule) {
    const SettingDeclaration& days = *findSettingDeclaration("NumDayTooOld");
    EXPECT_EQ(settingNumber(days, " 0x1F"), 31);
    EXPECT_EQ(settingNumber(days, "$FFFFFFFF"), -1);
    try {
        settingNumber(days, "1.5");
        ADD_FAILURE() << "1.5 was taken";
    } catch (const ConvertError& refused) {
        EXPECT_STREQ(refused.what(), "'1.5' is not a valid integer value");
    }
    const SettingDeclaration& timeout = *findSettingDeclaration(Setting::kLocationTimeout.name);
    EXPECT_EQ(settingNumber(timeout, "1"), 1);
    // 601 converts without trouble, so this refusal comes from the setting's range and not from
    // the integer rule.
    EXPECT_THROW(settingNumber(timeout, "601"), Error);
}

}  // namespace
}  // namespace tavrel
