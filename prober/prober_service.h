#pragma once
// The prober's side of the channel: makes each call it is sent on a thread of its own and
// answers it. A call on a location waits while an earlier call on it that its program gave
// up on is still running, and while another prober holds the location's lock, so a stuck
// location collects no more stuck calls; a call given up while it waits is answered so.

#include "platform/file_system.h"

namespace tavrel::prober {

// Serves the channel until it closes and every call made has returned, then ends the
// process; never returns.
[[noreturn]] void serve(int channel, OpenMode mode);

}  // namespace tavrel::prober
