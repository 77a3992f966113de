/*
 * Checks listing, removing and batched changes of values kept in an SQLite file. The fixture opens
 * the settings key on one temporary store with the access a test asks for, so a test can write
 * through one opening and check through another. A batch passed to applyAll takes effect as a
 * whole or not at all, and a read-only opening can list but not change.
 */
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sqlite/sqlite_registry.h"
#include "settings/settings_store.h"
#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SqliteRegistryChanges : public ::testing::Test {
protected:
    std::unique_ptr<RegistryKey> open(SqliteRegistry::Access access) {
        // The registry object ends with this function, so the returned key has to work without it.
        SqliteRegistry registry(store, access);
        auto key = registry.openKey(kSettingsKeyPath);
        EXPECT_TRUE(key) << registry.lastFailure();
        return key;
    }

    // The directory must be declared before the path that is built from it.
    testing::TempDir dir;
    std::filesystem::path store = dir.path() / "settings.db";
};

TEST_F(SqliteRegistryChanges, ListsRemovesAndAppliesSeveralAtOnce) {
    auto key = open(SqliteRegistry::Access::ReadWrite);
    ASSERT_TRUE(key->set("b", 1, {'x', 0}));
    ASSERT_TRUE(key->set("A", 4, {1, 0, 0, 0}));
    SqliteRegistry other(store);
    // A value under another key of the same file must not turn up in the listing below.
    ASSERT_TRUE(other.openKey("Software\\Elsewhere")->set("c", 1, {'y', 0}));
    EXPECT_EQ(key->valueNames(), (std::vector<std::string>{"A", "b"}));

    // The flag after the name asks for removal, and its type and data then go unused. "B" removes
    // the value stored as "b", since names ignore case.
    EXPECT_TRUE(key->applyAll({{"C", false, 3, {7}}, {"B", true, 0, {}}}));
    EXPECT_EQ(key->valueNames(), (std::vector<std::string>{"A", "C"}));
    // Removing a value that does not exist counts as success.
    EXPECT_TRUE(key->remove("never there"));
}

TEST_F(SqliteRegistryChanges, AFailedChangeLeavesEveryValueAsItWas) {
    {
        // This opening creates the table that the trigger below is attached to.
        auto key = open(SqliteRegistry::Access::ReadWrite);
        ASSERT_TRUE(key->set("Kept", 1, {'k', 0}));
    }
    // A trigger stands in for any failure of a statement within the batch.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON registry_values"
                           " WHEN NEW.name = 'Refused' BEGIN SELECT RAISE(ABORT, 'no'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto key = open(SqliteRegistry::Access::ReadWrite);
    // The refused change comes last, so the two before it have to be undone.
    EXPECT_FALSE(key->applyAll(
        {{"Kept", false, 1, {'n', 0}}, {"New", false, 3, {1}}, {"Refused", false, 1, {}}}));
    // A separate opening shows what the file holds, whatever the writing key may still keep.
    auto reader = open(SqliteRegistry::Access::ReadOnly);
    EXPECT_EQ(reader->query("Kept").data, (Bytes{'k', 0}));
    EXPECT_EQ(reader->query("New").status, RegistryValue::Status::Missing);
    // The key is usable again afterwards.
    EXPECT_TRUE(key->applyAll({{"New", false, 3, {1}}}));
}

TEST_F(SqliteRegistryChanges, AReadOnlyOpeningListsButChangesNothing) {
    // The store has to be filled through a writable opening before the read-only one can list
    // anything.
    open(SqliteRegistry::Access::ReadWrite)->set("A", 1, {'a', 0});
    auto reader = open(SqliteRegistry::Access::ReadOnly);
    EXPECT_EQ(reader->valueNames(), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(reader->remove("A"));
    EXPECT_FALSE(reader->applyAll({{"B", false, 1, {'b', 0}}}));
    EXPECT_EQ(reader->valueNames(), (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace tavrel
