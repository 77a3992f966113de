#pragma once
// The no-pile-up locks the probers of one user share: a prober holds a file system's lock
// while it has calls on it running, so a file system whose call is stuck is not called
// again by the next check, in this program or in another one, under whatever spelling of
// whichever of its paths. The kernel lets go of a lock when its stuck prober finally ends.
//
// A file system has kLockSlots slots, each a lock file "fs-<major>-<minor>-<slot>.lock":
// byte 0 locked by the slot's holder, byte 1 locked by it as well while one of its calls
// there has been given up by its program and has not returned (it is stuck). A prober
// may take a slot only when every slot before it is held by a stuck holder, so a dead file
// system holds at most kLockSlots stuck probers of a user, and a share that answers again
// is checked by the next run even while an old call on it is still stuck.

#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/posix/file_descriptor.h"

namespace tavrel::prober {

inline constexpr int kLockSlots = 2;

// The directory the locks are kept in, or why none can be had.
struct LockPlace {
    FileDescriptor descriptor;  // open, close-on-exec; none when there is none
    std::string path;           // where it is, or where it should have been
    std::string problem;        // empty when it can be used
};

// What the choice of the lock directory depends on: the environment and the places of
// the machine (separate for tests).
struct LockPlaceInputs {
    std::string runtimeDirectory;  // $RUNTIME_DIRECTORY, set by systemd for a unit
    std::string xdgRuntimeDir;     // $XDG_RUNTIME_DIR
    std::string packageRun = "/run/tavrel";
    std::string tmp = "/tmp";
    uid_t euid = 0;
};

// The first of these that applies, and only that one: the unit's runtime directory; the
// user's directory under /run/tavrel, which the package makes; "tavrel" in the user's
// runtime directory; "/tmp/tavrel-<uid>". A place that is there but that the user does not
// own alone (another user made it, it is a link, a file or a FIFO, others may write it), or
// that cannot be made, is refused with the reason and the fix; the next place is never tried.
LockPlace chooseLockPlace(const LockPlaceInputs& inputs);
// The same for this process.
LockPlace openLockPlace();

// The path as written, spelled absolute and folded by its text alone: ".", "..", repeated
// and trailing separators go; a relative path is taken from the working directory.
std::string foldPath(const std::string& path);

// The file system a location is on, found by its folded path's text in a mount table in
// the form of /proc/self/mountinfo: "fs-<major>-<minor>" of the mount with the longest
// mount point that holds the path. Nothing when the table names no mount that holds it.
std::optional<std::string> fileSystemKeyIn(const std::string& mountTable,
                                           const std::string& foldedPath);

// The lock key of the location a call on this path is made on (the directory itself for a
// directory test, the directory holding the file for a look-up or an open). Keys by the
// mount table of this process, read again whenever it changes; where it cannot be read, by
// the folded path's text ("path-<hash>"), which then bounds nothing across spellings.
std::string lockKeyOfDirectory(const std::string& path);
std::string lockKeyOfFile(const std::string& path);

// Opens (and makes, mode 0600) the lock file of a slot of a key in the directory, never
// through a link and never anything but a regular file of the user's; -1 when it cannot.
int openLockFile(int directory, const std::string& key, int slot);

// Byte-range locks of the open file description (so threads of one prober do not share
// them, and they go with the last descriptor). Neither waits.
bool tryLockHolder(int lockFile);
void markStuck(int lockFile, bool stuck);
// Whether someone else holds the slot and has marked it stuck.
bool markedStuckByOther(int lockFile);

}  // namespace tavrel::prober
