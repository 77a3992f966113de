#pragma once
// The standard streams of a Windows console program.

namespace tavrel::win32 {

// Puts standard output and standard error in binary mode, so "\n" is written as it is
// rather than as CR LF and a report reaches a pipe or a file exactly as on Linux; and
// lets a console that standard output is take the colour escapes of the text report.
void prepareConsoleOutput();

}  // namespace tavrel::win32
