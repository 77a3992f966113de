#pragma once
// The prober's side of the channel: makes each call it is sent on a thread of its own and
// answers it. A call is made only under a slot of its file system's lock (see
// location_lock.h): a file system whose holders are stuck collects no more stuck calls, and
// a call given up while it waits is answered so. Without a lock directory it makes no call
// at all and answers each with the reason.

#include "platform/file_system.h"

namespace tavrel::prober {

// Serves the channel until it closes and every call made has returned, then ends the
// process; never returns.
[[noreturn]] void serve(int channel, OpenMode mode);

}  // namespace tavrel::prober
