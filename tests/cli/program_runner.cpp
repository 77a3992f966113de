/*
 * Commands are built as strings, run through popen, and come back as an exit status with the
 * captured output. The JSON and promtool checkers are thin command lines over that one runner,
 * with file names quoted for the shell. Another helper uses it to find out whether a different
 * user can run a program.
 */
#include "tests/cli/program_runner.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrel::testing {

// Throws only when popen itself fails. A command the shell cannot find is an ordinary result with
// status 127.
ProgramResult runShell(const std::string& command) {
    ProgramResult result;
    // The command's own redirections come after the outer one and win over it.
    FILE* pipe = popen(("(" + command + ") </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    char buffer[4096];
    std::size_t got = 0;
    // Reads to the end of the output before pclose waits for the shell, so a command that prints
    // more than the pipe holds can finish.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '' and still
// counts as an argument.
std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::filesystem::path writeTextFile(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& text) {
    auto file = dir / name;
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // path is returned.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
}

ProgramResult readJsonWithPython(const std::filesystem::path& file, const std::string& script) {
    const std::string program =
        "import json, sys\nd = json.load(open(sys.argv[1], encoding='utf-8'))\n" + script;
    return runShell("PYTHONIOENCODING=utf-8 python3 -c " + shellQuote(program) + " " +
                    shellQuote(file.string()) + " 2>&1");
}

ProgramResult promtoolCheck(const std::filesystem::path& file) {
    return runShell("promtool check metrics < " + shellQuote(file.string()) + " 2>&1");
}

// The prefix covers only the first simple command of the string; what follows a shell operator
// keeps the test's own user.
std::string asUnprivilegedUser(const std::string& command) {
    return (::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups -- " : "") +
           command;
}

std::string checkProgramForUnprivilegedUser(const std::string& program, const std::string& prober,
                                            const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    if (runShell(asUnprivilegedUser("test -x " + shellQuote(program))).status == 0) {
        return program;
    }
    const auto install = [](const fs::path& from, const fs::path& to) {
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        // Mode 0755 is set outright, whatever the umask or the source file's mode.
        fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    };
    const fs::path copy = dir / "bin" / "tavrel-check";
    install(program, copy);
    install(prober, dir / "libexec" / "tavrel" / "tavrel-prober");
    return copy.string();
}

}  // namespace tavrel::testing
