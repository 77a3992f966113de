#include "prober/prober_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"

extern char** environ;

namespace tavrel::prober {

namespace {

std::string errnoText(int error) {
    return std::strerror(error);
}

}  // namespace

SpawnedProber spawnProber(const std::string& program, OpenMode mode) {
    // Made before anything is opened, so nothing that throws can come between an open and
    // its owner.
    std::string modeArgument = mode == OpenMode::ReadOnly ? "--read-only" : "--read-write";
    std::string programArgument = program;
    char* argv[] = {programArgument.data(), modeArgument.data(), nullptr};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw Error("Cannot make the prober's channel: " + errnoText(errno));
    }
    // Both ends are close-on-exec: no other child of this program inherits either, and the
    // prober gets its end only through the dup2 below.
    FileDescriptor ours(ends[0]);
    FileDescriptor theirs(ends[1]);
    // Its end goes to descriptor 3; keep it clear of 0 to 3 so the move is a real one.
    if (theirs.get() <= 3) {
        FileDescriptor moved(::fcntl(theirs.get(), F_DUPFD_CLOEXEC, 10));
        const int error = errno;
        theirs = std::move(moved);
        if (!theirs.isOpen()) {
            throw Error("Cannot make the prober's channel: " + errnoText(error));
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The prober has its own copy now, or there is none: this one goes either way.
    theirs.reset();
    if (spawned != 0) {
        throw Error("Cannot start the prober " + program + ": " + errnoText(spawned));
    }
    return SpawnedProber{std::move(ours), pid};
}

bool reapFirstProcess(pid_t firstProcess) {
    int status = 0;
    // A signal may interrupt the wait, so EINTR tries again.
    while (::waitpid(firstProcess, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FileDescriptor startProber(const std::string& program, OpenMode mode) {
    SpawnedProber spawned = spawnProber(program, mode);
    if (!reapFirstProcess(spawned.firstProcess)) {
        spawned.channel.reset();
        throw Error("Cannot start the prober " + program);
    }
    return std::move(spawned.channel);
}

}  // namespace tavrel::prober
