#pragma once
// Compares each copy a check found with the newest copy of the same file: by size, or by
// content, its bytes read through the check's file system under the check's deadline.

#include "cli/monitoring_check.h"
#include "cli/report.h"

namespace tavrel::cli {

// Does what the report's comparison mode asks; nothing when it asks none.
void compareCopies(Report& report, const CheckEnvironment& env);

}  // namespace tavrel::cli
