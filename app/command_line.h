#pragma once
// The program's command line, read before any window or display is needed: --help and
// --version answer at once, --settings names another store file, and Qt's own options
// (-platform, -display, -style...) are let through to the application object.

#include <optional>

#include <QString>
#include <QStringList>

namespace tavrel {

// Exit statuses of a start that ends before the window opens.
inline constexpr int kExitUsage = 2;      // unknown option, missing or unexpected argument
inline constexpr int kExitNoDisplay = 1;  // no display to open the window on

struct CommandLine {
    // Set when the program ends at once, with what it prints: output to standard output
    // (help, version), error to standard error.
    std::optional<int> exitStatus;
    QString output;
    QString error;

    // The store file named by --settings; empty for the machine's store.
    QString settingsFile;
    // Qt's -platform and -display, which decide where the window opens; empty when not
    // given.
    QString platform;
    QString display;
};

// The arguments as the program received them, the program's name first.
QStringList commandLineArguments(int argc, char** argv);

// Reads the arguments (the program's name first). Needs no application object.
CommandLine readCommandLine(const QStringList& arguments);

}  // namespace tavrel
