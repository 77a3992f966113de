#pragma once
// The standard streams of a Windows console program.

namespace tavrel::win32 {

// Puts standard output and standard error in binary mode, so "\n" is written as it is
// rather than as CR LF and a report reaches a pipe or a file exactly as on Linux; and
// lets a console that standard output is take the colour escapes of the text report.
void prepareConsoleOutput();

// For a window program started from a console (cmd.exe, PowerShell), which Windows starts
// without one: attaches to the console of the program that started it, when there is
// one, and sends there whichever of standard output and standard error is not already
// going somewhere (a pipe, a file), so that --help and --version print where they were
// typed. Does nothing when there is no such console.
void attachParentConsole();

}  // namespace tavrel::win32
