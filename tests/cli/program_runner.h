#pragma once
// Runs a shell command for a test and gives back its exit status and what it printed,
// and the outside checkers the tests hand the outputs to (python3's json module,
// promtool).

#include <filesystem>
#include <string>

namespace tavrel::testing {

struct ProgramResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string output;
};

// Runs the command under /bin/sh with stdin from /dev/null unless the command redirects
// it; stdout is captured, stderr too when the command redirects it.
ProgramResult runShell(const std::string& command);

// A word for the shell, quoted.
std::string shellQuote(const std::string& word);

// The command that runs a program as the unprivileged user 65534 when the test runs as
// root, and as the test's own user otherwise.
std::string asUnprivilegedUser(const std::string& command);

// The path of tavrel-check where the unprivileged user can run it: the built program, or,
// when the build tree sits below a folder only its owner may enter (a clone in a mktemp -d
// folder), a copy in bin/ of the given directory with its prober in libexec/tavrel/, where
// the program looks for it. The directory must be open to that user.
std::string checkProgramForUnprivilegedUser(const std::string& program, const std::string& prober,
                                            const std::filesystem::path& dir);

// Writes the text to a file of the directory and gives its path.
std::filesystem::path writeTextFile(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& text);

// Parses the JSON file with python3's json module and prints it with the script given
// (the parsed document is "d").
ProgramResult readJsonWithPython(const std::filesystem::path& file, const std::string& script);

// promtool check metrics on the file: its verdict and messages.
ProgramResult promtoolCheck(const std::filesystem::path& file);

}  // namespace tavrel::testing
