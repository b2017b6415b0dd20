// main(): the program window by default, headless subcommands otherwise.
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/gui_launch.h"
#include "script/compile_command.h"

int main(int argc, char** argv) {
    using namespace ts8840::app;
    // The program name is left out, so args[0] is the first real argument.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const GlobalOptions options = ParseGlobalOptions(args);
    if (!options.error.empty()) {
        std::cerr << options.error << '\n';
        PrintUsage(std::cerr);
        return kExitUsage;
    }
    // No command after the options opens the program window.
    if (options.rest.empty()) {
        return RunGui(options, argc, argv);
    }
    const std::string& command = options.rest[0];
    if (command == "--help" || command == "-h") {
        PrintUsage(std::cout);
        return kExitOk;
    }
    if (command == "console") {
        return RunConsole(options, std::cin, std::cout, std::cerr);
    }
    if (command == "compile") {
        // compile takes exactly one file, optionally followed by "--words"; "compile a.ksc -w" or
        // a fourth argument prints the usage and ends with 1.
        const bool words = options.rest.size() == 3 && options.rest[2] == "--words";
        if (options.rest.size() < 2 || (options.rest.size() == 3 && !words) || options.rest.size() > 3) {
            PrintUsage(std::cerr);
            return kExitUsage;
        }
        return ts8840::script::RunCompileCommand(options.rest[1], words, std::cout, std::cerr);
    }
    // Any other first word prints the usage and ends with kExitUsage.
    std::cerr << "Unknown command: " << command << '\n';
    PrintUsage(std::cerr);
    return kExitUsage;
}
