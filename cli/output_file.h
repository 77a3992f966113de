#pragma once
// A report written to a file whole: into a new file beside it first, then put in its
// place in one step, so a reader (a textfile collector, a monitoring agent) finds either
// the last report or this one, never a part of one or an empty file.

#include <string>

namespace tavrel::cli {

// Throws Error naming the file and the cause when the file cannot be written or replaced;
// the earlier file then stays as it was.
void replaceFileContents(const std::string& file, const std::string& contents);

}  // namespace tavrel::cli
