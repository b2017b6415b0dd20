// The program's command line: global options that choose the bridge library, and the headless
// subcommands that drive the kit (or compile a script) without the GUI.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "link/report.h"

namespace ts8840::app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitKitFailure = 2;

struct GlobalOptions {
    std::string libraryPath;  // empty: the platform's default library name
    bool emulator = false;
    std::vector<std::string> rest;  // the subcommand and its arguments
    std::string error;              // set when the options could not be parsed
};

// Reads --emulator / --d2xx PATH from the front of the arguments; TS8840_D2XX names the library
// when neither is given.
[[nodiscard]] GlobalOptions ParseGlobalOptions(const std::vector<std::string>& args);
// The emulated kit installed beside the program.
[[nodiscard]] std::string EmulatorLibraryPath();

// The command line's way of telling the user: standard error, and a flag for the quit request.
class StreamReport : public link::IReport {
public:
    explicit StreamReport(std::ostream& err) : m_err(err) {}
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override;
    void RequestQuit() override { m_quit = true; }
    [[nodiscard]] bool QuitRequested() const { return m_quit; }

private:
    std::ostream& m_err;
    bool m_quit = false;
};

// One console line: the command word and its arguments, each a word or a double-quoted text that
// may hold blanks (the quotes removed).
struct ConsoleLine {
    std::string command;
    std::vector<std::string> words;
    std::vector<std::size_t> starts;  // where each argument starts in text
    std::string text;                 // the line as typed

    // The argument, or an empty text when there are fewer.
    [[nodiscard]] std::string Word(std::size_t index) const;
    // A file name from the argument on: the argument itself when it is the last one, else the line
    // as typed from it to its end, so that an unquoted name with blanks still works as the last
    // argument.
    [[nodiscard]] std::string PathFrom(std::size_t index) const;
};

[[nodiscard]] ConsoleLine ParseConsoleLine(std::string_view line);

// Starts the kit, then runs one command of the console's table per input line ("help" lists them).
[[nodiscard]] int RunConsole(const GlobalOptions& options, std::istream& in, std::ostream& out,
                             std::ostream& err);
void PrintUsage(std::ostream& out);

}  // namespace ts8840::app
