#include "platform/win32/win32_file_system.h"

#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/directory_order.h"
#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/sha256.h"
#include "platform/win32/win32_path.h"
#include "platform/win32/win32_text.h"

namespace tavrel::win32 {

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

// While it lives, a caller that gives up on this thread's call cancels the synchronous I/O
// the thread is waiting in (a share that does not answer), so the thread comes back.
class CancelOnGiveUp final {
public:
    CancelOnGiveUp() : m_giveUp(currentGiveUp()) {
        if (!m_giveUp) {
            return;
        }
        const HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
        if (!thread) {
            m_giveUp = nullptr;
            return;
        }
        m_target = std::make_shared<Target>();
        m_target->thread = thread;
        m_giveUp->setHook([target = m_target] {
            std::lock_guard lock(target->mutex);
            if (target->active) {
                CancelSynchronousIo(target->thread);
            }
        });
    }
    ~CancelOnGiveUp() {
        if (!m_giveUp) {
            return;
        }
        m_giveUp->clearHook();
        // A hook already running may not cancel a later call of this thread.
        std::lock_guard lock(m_target->mutex);
        m_target->active = false;
    }
    CancelOnGiveUp(const CancelOnGiveUp&) = delete;
    CancelOnGiveUp& operator=(const CancelOnGiveUp&) = delete;

private:
    struct Target {
        std::mutex mutex;
        HANDLE thread = nullptr;
        bool active = true;
        ~Target() { CloseHandle(thread); }
    };
    GiveUp* m_giveUp;
    std::shared_ptr<Target> m_target;
};

}  // namespace

FileTime fromFiletime(const FILETIME& filetime) {
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(filetime.dwHighDateTime) << 32) | filetime.dwLowDateTime);
    std::int64_t since1970 = ticks - kEpochDifference;
    std::int64_t seconds = since1970 / kTicksPerSecond;
    std::int64_t rest = since1970 % kTicksPerSecond;
    if (rest < 0) {  // before 1970: the fraction still counts forward from a whole second
        rest += kTicksPerSecond;
        --seconds;
    }
    return FileTime{seconds, static_cast<std::int32_t>(rest * 100)};
}

bool toFiletime(const FileTime& time, FILETIME& filetime) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t firstSecond = -kEpochDifference / kTicksPerSecond;
    const std::int64_t lastSecond = (kMax - kEpochDifference) / kTicksPerSecond - 1;
    if (time.seconds < firstSecond || time.seconds > lastSecond || time.nanoseconds < 0 ||
        time.nanoseconds >= 1000000000) {
        return false;
    }
    const std::int64_t ticks =
        time.seconds * kTicksPerSecond + time.nanoseconds / 100 + kEpochDifference;
    filetime.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xffffffffu);
    filetime.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return true;
}

bool Win32FileSystem::isDirectory(const std::string& path) {
    const auto wide = fileCallPath(path);
    if (!wide || wide->empty()) {
        return false;
    }
    const CancelOnGiveUp cancel;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileSystem::Found Win32FileSystem::findFirst(const std::string& pattern) {
    Found found;
    found.entry = findEntry(pattern);
    if (found.entry) {
        found.file = foundByName(*found.entry, [this, pattern] {
            return Measured{openForLength(pattern), std::nullopt};
        });
    }
    return found;
}

std::optional<DirEntry> Win32FileSystem::findEntry(const std::string& pattern) const {
    const auto wide = fileCallPath(pattern);
    if (!wide || wide->empty()) {
        return std::nullopt;
    }
    const CancelOnGiveUp cancel;
    WIN32_FIND_DATAW data{};
    const HANDLE search = FindFirstFileW(wide->c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // Every match, and of them the first in the order an NTFS directory lists them ("."
    // and ".." first, where the system gives them: in every directory but a volume's
    // root): the system gives them in that order only on NTFS (FAT volumes and Wine give
    // them in the order they are stored), so the least name is taken, never the first one
    // given.
    std::optional<DirEntry> first;
    do {
        std::string name = toUtf8(data.cFileName);
        if (first && !findsBefore(name, first->name)) {
            continue;
        }
        DirEntry entry;
        entry.name = std::move(name);
        entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.lastWriteUtc = fromFiletime(data.ftLastWriteTime);
        first = std::move(entry);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return first;
}

std::int64_t Win32FileSystem::openForLength(const std::string& path) const {
    const auto wide = fileCallPath(path);
    if (!wide) {
        // A name no file can have (a zero character, broken UTF-8).
        throw InOutError(ERROR_INVALID_NAME);
    }
    const CancelOnGiveUp cancel;
    const bool readOnly = m_mode == OpenMode::ReadOnly;
    // Read-only, the file is also shared for deletion, so the check never keeps anyone
    // from renaming or removing a copy while it takes the length.
    const DWORD access = readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD sharing =
        FILE_SHARE_READ | FILE_SHARE_WRITE | (readOnly ? FILE_SHARE_DELETE : DWORD{0});
    const HANDLE file = CreateFileW(wide->c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw InOutError(static_cast<int>(GetLastError()));
    }
    if (readOnly && GetFileType(file) != FILE_TYPE_DISK) {
        // A console, pipe or other device named like a copy is no copy.
        CloseHandle(file);
        throw InOutError(ERROR_FILE_NOT_FOUND);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        const DWORD code = GetLastError();
        CloseHandle(file);
        throw InOutError(static_cast<int>(code));
    }
    if (!CloseHandle(file)) {
        throw InOutError(static_cast<int>(GetLastError()));
    }
    return size.QuadPart;
}

FileSystem::Content Win32FileSystem::readContent(const std::string& path) {
    const auto wide = toWide(path);
    if (!wide) {
        throw InOutError(ERROR_INVALID_NAME);
    }
    const CancelOnGiveUp cancel;
    GiveUp* giveUp = currentGiveUp();
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw InOutError(static_cast<int>(GetLastError()));
    }
    // Closes the handle however the reading ends.
    const auto closing = std::unique_ptr<void, decltype(&CloseHandle)>(file, &CloseHandle);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        throw InOutError(ERROR_FILE_NOT_FOUND);
    }
    Sha256 digest;
    Content content;
    // Large pieces: on a share every read is a round trip.
    std::vector<unsigned char> piece(1 << 20);
    for (;;) {
        if (giveUp && giveUp->triggered()) {
            throw InOutError(ERROR_FILE_NOT_FOUND);
        }
        DWORD read = 0;
        if (!ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr)) {
            throw InOutError(static_cast<int>(GetLastError()));
        }
        if (read == 0) {
            break;
        }
        digest.add(piece.data(), read);
        content.bytesRead += read;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        throw InOutError(static_cast<int>(GetLastError()));
    }
    content.sha256 = digest.finish();
    content.length = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    content.lastWriteUtc = fromFiletime(information.ftLastWriteTime);
    return content;
}

}  // namespace tavrel::win32
