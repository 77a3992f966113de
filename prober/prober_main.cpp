// tavrel-prober: makes a program's file-system calls on its checked locations, so that a
// call stuck in the kernel on a dead share holds this helper and never the program.
//
//   tavrel-prober --read-only | --read-write     (the channel is descriptor 3)
//
// It keeps nothing of its caller: its standard streams are /dev/null, every descriptor
// but the channel is closed, and setsid() detaches it from its caller's terminal and process
// group. It ends by itself once the channel closes and its calls have returned.

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "prober/prober_service.h"

namespace {

constexpr int kChannel = 3;

// Closes every descriptor above the channel, whatever the caller left open. They are the
// caller's leftovers, which nothing in this process owns, so they are closed by hand here,
// before anything of the prober's own is opened.
void closeOthers() {
    std::vector<int> open;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd > kChannel && fd != own) {
                open.push_back(fd);
            }
        }
        ::closedir(dir);
    } else {
        for (int fd = kChannel + 1; fd < 1024; ++fd) {
            open.push_back(fd);
        }
    }
    for (const int fd : open) {
        ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 ||
        (std::strcmp(argv[1], "--read-only") != 0 && std::strcmp(argv[1], "--read-write") != 0)) {
        return 2;
    }
    if (::fcntl(kChannel, F_GETFD) < 0) {
        return 2;
    }
    const auto mode = std::strcmp(argv[1], "--read-only") == 0 ? tavrel::OpenMode::ReadOnly
                                                               : tavrel::OpenMode::ReadWrite;
    closeOthers();
    // The program that started us waits only for this first process, which ends at once;
    // its child carries on detached from any terminal (setsid), nobody's child but init's.
    const pid_t child = ::fork();
    if (child < 0) {
        return 1;
    }
    if (child > 0) {
        ::_exit(0);
    }
    ::setsid();
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    tavrel::prober::serve(kChannel, mode);
}
