#pragma once
// Starting a prober: its own process on one end of a new socket pair, detached from its
// caller (see prober_main.cpp).

#include <string>

#include "platform/file_system.h"

namespace tavrel::prober {

// Starts the prober program in the open mode and gives the caller's end of its channel
// (close-on-exec). Raises Error with the reason when it cannot.
int startProber(const std::string& program, OpenMode mode);

}  // namespace tavrel::prober
