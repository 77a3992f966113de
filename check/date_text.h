#pragma once
// Formats a file's local time stamp for a date cell in the user's conventions: the short
// date pattern, then, unless the time is exactly midnight, a space and the time of day.

#include <string>

#include "platform/clock.h"
#include "platform/locale_format.h"

namespace tavrel {

std::string formatShortDate(const LocalDateTime& t, const LocaleConventions& conventions);
std::string formatTimeOfDay(const LocalDateTime& t, const LocaleConventions& conventions);
std::string formatDateCell(const LocalDateTime& t, const LocaleConventions& conventions);

}  // namespace tavrel
