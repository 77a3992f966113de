#pragma once
// The readers' copy of the store: every value of the database, written by each writer
// after each change, for the users who may read the settings but not open the store.
// The live files of the store (the database, its log and the log's index) are open to
// the group of its writers only, so a lock that someone outside the group takes can never
// reach a writer; those users read this copy instead. It is read whole into memory, with
// no lock of any kind, and a copy that is being rewritten (or was left half written) is
// recognised by its checksum and read again or refused.

#include <filesystem>
#include <string>

struct sqlite3;

namespace tavrel {

// The copy beside a database file.
std::filesystem::path readersCopyOf(const std::filesystem::path& databaseFile);

// Writes every value the connection sees to the copy beside its database, in place (the
// copy is root's in a shared store, and rewriting it keeps it so). The copy is made only
// where this user may make files that nobody else owns: as root (it then gets the
// database's owner and group) or in a directory of this user's own. A copy that is not a
// regular file, or cannot be written, is left as it is. Call it while holding the store's
// write lock, so two writers never write the copy at once.
void writeReadersCopy(sqlite3* db, const std::filesystem::path& databaseFile);

// Reads the copy into the table of values of an empty in-memory database. False, with the
// reason in `failure`, when there is no copy or it cannot be read or is damaged.
bool loadReadersCopy(const std::filesystem::path& databaseFile, sqlite3* memory,
                     std::string& failure);

}  // namespace tavrel
