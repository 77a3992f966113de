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

// Writes the text to a file of the directory and gives its path.
std::filesystem::path writeTextFile(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& text);

// Parses the JSON file with python3's json module and prints it with the script given
// (the parsed document is "d").
ProgramResult readJsonWithPython(const std::filesystem::path& file, const std::string& script);

// promtool check metrics on the file: its verdict and messages.
ProgramResult promtoolCheck(const std::filesystem::path& file);

}  // namespace tavrel::testing
