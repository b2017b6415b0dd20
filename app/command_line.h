// The program's command line: global options that choose the bridge library, and the headless
// subcommands that drive the kit (or compile a script) without the GUI.
#pragma once

#include <iosfwd>
#include <string>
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

[[nodiscard]] int RunConsole(const GlobalOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
void PrintUsage(std::ostream& out);

}  // namespace ts8840::app
