#pragma once
// The real implementations of the platform seams for the system Tavrel was built for.

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"
#include "platform/registry.h"

namespace tavrel {

std::unique_ptr<FileSystem> makeSystemFileSystem();
std::unique_ptr<Clock> makeSystemClock();
std::unique_ptr<LocaleFormat> makeSystemLocaleFormat();
// The per-machine store of settings values.
std::unique_ptr<Registry> makeSystemRegistry();

}  // namespace tavrel
