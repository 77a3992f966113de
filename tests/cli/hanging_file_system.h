#pragma once
// A file system whose calls on chosen paths hang until the test lets them go, as a dead
// server's share does: for ending a check at its deadline without waiting in the test.

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace tavrel::testing {

class HangingFileSystem final : public FileSystem {
public:
    explicit HangingFileSystem(FileSystem& inner) : m_inner(inner) {}
    // Lets every held call go on, and every later one through.
    ~HangingFileSystem() override { release(); }

    // Every call whose path starts with the prefix hangs.
    void hangUnder(const std::string& prefix);
    void release();
    // Calls that are hanging now.
    int held() const;

    bool isDirectory(const std::string& path) override;
    std::optional<DirEntry> findFirst(const std::string& pattern) override;
    std::int64_t openForLength(const std::string& path) override;

private:
    void holdIfChosen(const std::string& path);

    FileSystem& m_inner;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_prefixes;
    bool m_letGo = false;
    int m_held = 0;
};

}  // namespace tavrel::testing
