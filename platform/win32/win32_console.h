#pragma once
// The standard streams of a Windows console program.

namespace tavrel::win32 {

// Puts standard output and standard error in binary mode, so "\n" is written as it is
// rather than as CR LF and text reaches a pipe or a file unchanged.
void useBinaryStandardStreams();

}  // namespace tavrel::win32
