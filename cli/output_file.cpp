/*
 * Replaces a file by writing a temporary one in the same directory, flushing it and renaming it
 * over the target. The platform decides which replaceFileContentsHere is built, and
 * replaceFileContents calls that one. The target is not touched before the rename, and a failure
 * after the temporary file was created deletes it before Error is thrown.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_descriptor.h"
#endif

namespace tavrel::cli {

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& cause) {
    throw Error("cannot write " + file + ": " + cause);
}

#ifdef _WIN32

std::string windowsMessage(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

void replaceFileContentsHere(const std::string& file, const std::string& contents) {
    const std::filesystem::path target(file);
    // The temporary file has to share the target's directory, because a rename in one step needs
    // both on the same volume. A bare file name has no parent, so "." is used.
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
    std::filesystem::path temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary =
            directory / ("." + target.filename().string() + ".tmp-" +
                         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt));
        handle = CreateFileW(temporary.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        // CREATE_NEW fails if the name is taken, and the next attempt number gives a new name. Any
        // other error ends the loop at once, and attempt 101 is the last.
        if (handle == INVALID_HANDLE_VALUE &&
            (GetLastError() != ERROR_FILE_EXISTS || attempt > 100)) {
            fail(file, windowsMessage(GetLastError()));
        }
    }
    DWORD written = 0;
    const bool stored = WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()),
                                  &written, nullptr) &&
                        written == contents.size() && FlushFileBuffers(handle);
    // Read before CloseHandle and DeleteFileW, which may overwrite the last error.
    const DWORD code = GetLastError();
    // The file was opened without sharing, so it can be neither renamed nor deleted until this
    // handle is closed.
    CloseHandle(handle);
    if (!stored) {
        DeleteFileW(temporary.wstring().c_str());
        fail(file, windowsMessage(code));
    }
    if (!MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD moveCode = GetLastError();
        DeleteFileW(temporary.wstring().c_str());
        fail(file, windowsMessage(moveCode));
    }
}

#else

void replaceFileContentsHere(const std::string& file, const std::string& contents) {
    const std::filesystem::path target(file);
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
    // A name collectors skip (they read "*.prom"), made by this run alone.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (directory / name).string();
    // mkstemp replaces the six X characters in place, so temporary holds the real name from here
    // on.
    FileDescriptor fd(mkstemp(temporary.data()));
    if (!fd.isOpen()) {
        fail(file, std::strerror(errno));
    }
    // Readable as a file made by the program itself would be (mkstemp makes it private).
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one is put back directly. With a mask of
    // 022 the file gets 0666 & ~022 = 0644.
    umask(mask);
    bool stored = fchmod(fd.get(), 0666 & ~mask) == 0;
    std::size_t done = 0;
    while (stored && done < contents.size()) {
        // write may take only part of the data, so the loop goes on from done. An interrupted call
        // is repeated, and a step of 0 counts as a failure, which keeps the loop from spinning.
        const ssize_t step = write(fd.get(), contents.data() + done, contents.size() - done);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        stored = step > 0;
        done += stored ? static_cast<std::size_t>(step) : 0;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    stored = stored && fsync(fd.get()) == 0;
    const int code = errno;
    // close comes first in the expression so that it runs even when an earlier step failed.
    stored = fd.close() == 0 && stored;
    if (!stored) {
        unlink(temporary.c_str());
        fail(file, std::strerror(code != 0 ? code : EIO));
    }
    // On POSIX, rename replaces an existing target in one step.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int renameCode = errno;
        unlink(temporary.c_str());
        fail(file, std::strerror(renameCode));
    }
}

#endif

}  // namespace

void replaceFileContents(const std::string& file, const std::string& contents) {
    replaceFileContentsHere(file, contents);
}

}  // namespace tavrel::cli
