/*
 * Each call passes a gate, then goes on to the wrapped file system. The gate parks the calling
 * thread while its path matches a registered prefix. Once opened it stays open, as nothing clears
 * the flag.
 */
#include "tests/cli/hanging_file_system.h"

namespace tavrel::testing {

void HangingFileSystem::hangUnder(const std::string& prefix) {
    std::lock_guard lock(m_mutex);
    m_prefixes.insert(prefix);
}

void HangingFileSystem::release() {
    std::lock_guard lock(m_mutex);
    m_letGo = true;
    m_released.notify_all();
}

int HangingFileSystem::held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

void HangingFileSystem::holdIfChosen(const std::string& path) {
    std::unique_lock lock(m_mutex);
    for (const auto& prefix : m_prefixes) {
        if (path.rfind(prefix, 0) == 0) {
            ++m_held;
            // Waiting gives up the mutex, so release() and held() can still take it; after a
            // release the condition already holds and nothing blocks.
            m_released.wait(lock, [this] { return m_letGo; });
            --m_held;
            return;
        }
    }
}

bool HangingFileSystem::isDirectory(const std::string& path) {
    holdIfChosen(path);
    return m_inner.isDirectory(path);
}

std::optional<DirEntry> HangingFileSystem::findFirst(const std::string& pattern) {
    holdIfChosen(pattern);
    return m_inner.findFirst(pattern);
}

std::int64_t HangingFileSystem::openForLength(const std::string& path) {
    holdIfChosen(path);
    return m_inner.openForLength(path);
}

}  // namespace tavrel::testing
