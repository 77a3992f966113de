// tavrel-config: the settings without a window.

#include <iostream>
#include <string>
#include <vector>

#include "cli/config_command.h"
#include "platform/system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "platform/win32/win32_text.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef _WIN32
    // The arguments in full Unicode rather than in the console's code page.
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments.clear();
        for (int i = 1; i < count; ++i) {
            arguments.push_back(tavrel::win32::toUtf8(wide[i]));
        }
        LocalFree(wide);
    }
    // An export to standard output is UTF-16 bytes, not text to be translated.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifndef TAVREL_SETTINGS_DB
#define TAVREL_SETTINGS_DB ""
#endif
    const tavrel::cli::ConfigEnvironment env{TAVREL_SETTINGS_DB, tavrel::machineStoreWriters()};
    const int status = tavrel::cli::runConfigCommand(arguments, env, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
