/*
 * Builds a socket pair, spawns the prober with one end as its descriptor 3 and hands the other end
 * to the caller. The spawned process forks and exits, so its exit status tells whether the
 * detached child was made. startProber joins the two steps; a caller of spawnProber alone has to
 * reap the first process itself.
 */
#include "prober/prober_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"

extern char** environ;

namespace tavrel::prober {

namespace {

std::string errnoText(int error) {
    return std::strerror(error);
}

}  // namespace

SpawnedProber spawnProber(const std::string& program, OpenMode mode) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw Error("Cannot make the prober's channel: " + errnoText(errno));
    }
    // Its end goes to descriptor 3; keep it clear of 0 to 3 so the move is a real one.
    int theirs = ends[1];
    // The opens on 0 to 2 below would overwrite an end numbered there. An end at 3 is moved to the
    // lowest free descriptor from 10 up.
    if (theirs <= 3) {
        theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
        ::close(ends[1]);
        if (theirs < 0) {
            ::close(ends[0]);
            throw Error("Cannot make the prober's channel: " + errnoText(errno));
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Actions run in the order added. The copy at 3 lacks close-on-exec, so it survives the exec
    // while both original ends close.
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and defaults set above are ignored, and the prober would
    // inherit the caller's blocked and ignored signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string modeArgument = mode == OpenMode::ReadOnly ? "--read-only" : "--read-write";
    std::string programArgument = program;
    char* argv[] = {programArgument.data(), modeArgument.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(theirs);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawned != 0) {
        ::close(ends[0]);
        throw Error("Cannot start the prober " + program + ": " + errnoText(spawned));
    }
    return SpawnedProber{ends[0], pid};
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

int startProber(const std::string& program, OpenMode mode) {
    const SpawnedProber spawned = spawnProber(program, mode);
    if (!reapFirstProcess(spawned.firstProcess)) {
        ::close(spawned.channel);
        throw Error("Cannot start the prober " + program);
    }
    return spawned.channel;
}

}  // namespace tavrel::prober
