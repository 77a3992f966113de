#pragma once
// One lock per checked location, shared by every prober of the user: a prober holds a
// location's lock while it has a call on it running, so a location whose call is stuck is
// not called again by the next check, in this program or in another one. The kernel lets
// go of the lock when the stuck prober finally ends.

#include <string>

namespace tavrel::prober {

// The location a call on this path is made on: a directory test's own path, or the
// directory holding a looked-up or opened file; native, without trailing slashes.
std::string locationOfDirectory(const std::string& path);
std::string locationOfFile(const std::string& path);

// The user's private directory of lock files: "tavrel" in the runtime directory, or a
// directory of the user's own under /tmp when there is none. Made with mode 0700 when
// missing; a directory that is a link, belongs to someone else or that others may enter
// is not used. Returns its descriptor, or -1 when no safe directory can be had (the
// locks then hold within this prober only).
int openLockDirectory();

// Opens (and makes, mode 0600) the lock file of a location in that directory, never
// through a link; -1 when it cannot. The caller takes the lock with flock.
int openLockFile(int directory, const std::string& location);

}  // namespace tavrel::prober
