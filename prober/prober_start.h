#pragma once
// Starting a prober: its own process on one end of a new socket pair, detached from its
// caller (see prober_main.cpp).

#include <string>
#include <sys/types.h>

#include "platform/file_system.h"
#include "platform/posix/file_descriptor.h"

namespace tavrel::prober {

// A prober on its way: the caller's end of its channel (close-on-exec), and its first
// process, which ends as soon as the detached prober runs and must then be reaped.
struct SpawnedProber {
    FileDescriptor channel;
    pid_t firstProcess = -1;
};
// Spawns the prober program in the open mode without waiting for it: the channel takes
// calls at once. Raises Error with the reason when it cannot.
SpawnedProber spawnProber(const std::string& program, OpenMode mode);
// Waits for (reaps) the first process; false when it did not detach the prober.
bool reapFirstProcess(pid_t firstProcess);

// Both: the channel of a prober that has started. Raises Error with the reason when it
// cannot be started.
FileDescriptor startProber(const std::string& program, OpenMode mode);

}  // namespace tavrel::prober
