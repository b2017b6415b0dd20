// Global options, the command line's report, and the console: one kit command per input line.
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <string_view>

#include "devices/console_device_commands.h"
#include "image/console_image_commands.h"
#include "kit/kit_interface.h"
#include "kit/startup_sequence.h"
#include "script/script_console.h"
#include "tools/console_commands.h"
#include "tools/console_register_commands.h"

namespace ts8840::app {

namespace {

// The usage text that PrintUsage writes: to standard output for --help or -h, and to standard
// error after a bad option or command. The console's own help is printed from the rows of
// ConsoleCommands, so a new console command needs a line in both places.
constexpr const char* kUsage =
    "Usage: ts8840 [--emulator | --d2xx PATH] [COMMAND]\n"
    "\n"
    "With no command the program window opens. Commands:\n"
    "  console                 start the kit, then read commands from standard input, one per line:\n"
    "                          info | header 1|2 | write ADDR DATA | write16 ADDR DATA |\n"
    "                          read ADDR | read16 ADDR | reset | table FILE | trace FILE |\n"
    "                          load FILE | load-memory | program STUB IMAGE | run FILE.ksc |\n"
    "                          pages | show KEY [\"LABEL\"] | set KEY \"LABEL\" VALUE |\n"
    "                          press KEY \"BUTTON\" | reg KEY ADDR | setreg KEY ADDR VALUE |\n"
    "                          writeall KEY | help | quit\n"
    "                          (table runs the enabled rows of a register-set file; trace saves the\n"
    "                          kit's whole H-WIRE trace to FILE; load puts a function image into the\n"
    "                          target, load-memory has the target load the image in its board's serial\n"
    "                          memory, program writes IMAGE there through the thick stub STUB;\n"
    "                          run compiles, downloads and runs a kit script; the lines after it\n"
    "                          answer its dialogs: empty or y for OK/Yes, n for No, a for Abort,\n"
    "                          or a value; pages lists the device register pages, which show, set,\n"
    "                          press, reg, setreg and writeall drive; help lists the commands)\n"
    "  compile FILE.ksc [--words]\n"
    "                          compile a kit script and write debug_file.txt in the current folder\n"
    "\n"
    "  --emulator              use the emulated kit installed beside the program\n"
    "  --d2xx PATH             load the USB bridge library from PATH (also: TS8840_D2XX)\n";

// The reply of a successful header command; the other commands leave their replies to the tools
// they call.
constexpr const char* kOkLine = "ok";
constexpr const char* kUnknownCommand = "Error - Unknown command: ";
constexpr const char* kBadHeader = "Error - Header must be 1 or 2";
constexpr const char* kMissingFile = "Error - A file name is needed";
// help is answered in RunConsole before the table is searched, so it has no row of its own, and
// kHelpRow adds its line at the end of the help text.
constexpr std::string_view kHelpCommand = "help";
constexpr const char* kHelpRow = "help                    lists the commands";
constexpr const char* kHelpQuoting = "A file name with blanks goes in double quotes.";
// The width the "name arguments" column of help is padded to. "set KEY \"LABEL\" VALUE" has 21
// characters and gets 3 blanks, while a usage of 24 characters or more is followed by a single
// blank.
constexpr std::size_t kHelpColumn = 24;
// Only blanks and tabs separate words; a carriage return would stay in the last word, which is why
// RunConsole strips it before parsing.
constexpr std::string_view kBlanks = " \t";
constexpr char kQuote = '"';

// Waits on the main thread for the boot-loader poll's outcome.
class PollWaiter : public kit::IBootLoaderEvents {
public:
    explicit PollWaiter(std::ostream& err) : m_err(err) {}
    // Either callback ends the wait by storing its outcome under the mutex; should both run, the
    // later one overwrites the earlier.
    void LoaderReady() override { Finish(Outcome::kReady); }
    void ThreadError() override { Finish(Outcome::kError); }
    // Prints the prompt under the same mutex but leaves the outcome pending, so Wait keeps
    // blocking while the poll goes on.
    void DisplayDialog() override {
        std::lock_guard lock(m_mutex);
        m_err << kit::kResetPrompt << std::endl;
    }
    enum class Outcome { kPending, kReady, kError };
    // The predicate form returns at once if the outcome was set before Wait began, and it ignores
    // spurious wake-ups, so it never returns kPending.
    Outcome Wait() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_outcome != Outcome::kPending; });
        return m_outcome;
    }

private:
    void Finish(Outcome outcome) {
        std::lock_guard lock(m_mutex);
        // The outcome is written under the lock that Wait's predicate reads it with, so the waiter
        // cannot miss it between its check and its sleep.
        m_outcome = outcome;
        m_done.notify_all();
    }
    std::ostream& m_err;
    std::mutex m_mutex;
    std::condition_variable m_done;
    Outcome m_outcome = Outcome::kPending;
};

// Builds the info reply with the name and variant from the interface and the rest from KitInfo;
// for example, major 3 and minor 1 print as "Version 3.1". snprintf cuts the numeric part at 255
// characters, and the two word counts are cast to int to match %d.
std::string InfoLine(const kit::CKitInterface& kitInterface, const kit::KitInfo& info) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "KF3370 Version %d.%d; Command Buffer Size: %d commands; Data Buffer Size: %d words; "
                  "File Buffer Size: %d words",
                  info.majorVersion, info.minorVersion, info.commandBufferSize,
                  static_cast<int>(info.dataBufferSize), static_cast<int>(info.fileBufferSize));
    return "Name: " + kitInterface.KitName() + "; Variant: " + kitInterface.KitVariant() + "; " + buffer;
}

}  // namespace

// Only the text reaches the user, since caption and icon are dropped. The text is ended with one
// newline unless it already has one, so an empty text prints an empty line, and the stream is
// flushed at once so the message is not held behind later output.
void StreamReport::ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) {
    (void)caption;
    (void)icon;
    m_err << text;
    if (text.empty() || text.back() != '\n') {
        m_err << '\n';
    }
    m_err.flush();
}

std::string EmulatorLibraryPath() {
#if defined(_WIN32)
    const char* name = "kitsim.dll";
#elif defined(__APPLE__)
    const char* name = "libkitsim.dylib";
#else
    const char* name = "libkitsim.so";
#endif
    // Joins the program's folder with the platform's library file name, for example libkitsim.so
    // on Linux.
    return (std::filesystem::path(kit::ExecutableFolder()) / name).string();
}

// Options are taken only from the front: the first other argument ends them and starts rest, so
// "--emulator console --d2xx X" leaves "console --d2xx X" in rest. Among repeated options the last
// one wins, since each one overwrites libraryPath and emulator.
GlobalOptions ParseGlobalOptions(const std::vector<std::string>& args) {
    GlobalOptions options;
    std::size_t i = 0;
    bool chosen = false;
    for (; i < args.size(); ++i) {
        if (args[i] == "--emulator") {
            options.emulator = true;
            options.libraryPath = EmulatorLibraryPath();
            chosen = true;
        } else if (args[i] == "--d2xx") {
            // A trailing --d2xx with no path returns at once, with error set and rest left empty.
            if (i + 1 >= args.size()) {
                options.error = "--d2xx needs the path of the USB bridge library";
                return options;
            }
            options.libraryPath = args[++i];
            options.emulator = false;
            chosen = true;
        } else {
            break;
        }
    }
    // The environment is read only when no option chose a library; an unset or empty TS8840_D2XX
    // leaves libraryPath empty.
    if (!chosen) {
        if (const char* env = std::getenv("TS8840_D2XX"); env != nullptr && *env != '\0') {
            options.libraryPath = env;
        }
    }
    // i is now the index of the first non-option argument, or args.size() when every argument was
    // an option.
    options.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

void PrintUsage(std::ostream& out) {
    out << kUsage;
}

// Words are separated by blanks and tabs. A word that begins with a double quote runs to the next
// quote, which is dropped, and a missing closing quote takes the rest of the line. Trace: 'table
// "my file.txt" x' gives command "table", words "my file.txt" and "x", and starts 6 and 20.
ConsoleLine ParseConsoleLine(std::string_view line) {
    ConsoleLine parsed;
    parsed.text = std::string(line);
    std::vector<std::string> tokens;
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(kBlanks, at);
        if (at == std::string_view::npos) {
            break;
        }
        starts.push_back(at);
        if (line[at] == kQuote) {
            const std::size_t close = line.find(kQuote, at + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            tokens.emplace_back(line.substr(at + 1, end - at - 1));
            // A quoted word ends at its closing quote even with no blank after it, so '"a"b' gives
            // the two words a and b.
            at = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            // find_first_of returns npos for the last word, and min turns that into the line's
            // length.
            const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
            tokens.emplace_back(line.substr(at, end - at));
            at = end;
        }
    }
    // A blank line gives an empty command, which RunConsole skips.
    if (tokens.empty()) {
        return parsed;
    }
    parsed.command = tokens.front();
    parsed.words.assign(tokens.begin() + 1, tokens.end());
    // The command's own start is dropped so that starts[i] belongs to words[i].
    parsed.starts.assign(starts.begin() + 1, starts.end());
    return parsed;
}

std::string ConsoleLine::Word(std::size_t index) const {
    return index < words.size() ? words[index] : std::string();
}

// Trace: "load my file.bin" has the words "my" and "file.bin". PathFrom(0) is not the last word,
// so it returns the text from starts[0] = 5 to the end, which is "my file.bin".
std::string ConsoleLine::PathFrom(std::size_t index) const {
    if (index >= words.size()) {
        return {};
    }
    if (index + 1 == words.size()) {
        return words[index];
    }
    // More words follow: the name as typed up to the end of the line, blanks and all.
    std::string_view rest = std::string_view(text).substr(starts[index]);
    // starts[index] points at a non-blank character, so this trim only cuts trailing blanks and
    // tabs and never empties the text.
    rest = rest.substr(0, rest.find_last_not_of(kBlanks) + 1);
    // One outer pair of quotes is removed, and only when the remaining text both begins and ends
    // with one.
    if (rest.size() >= 2 && rest.front() == kQuote && rest.back() == kQuote) {
        rest = rest.substr(1, rest.size() - 2);
    }
    return std::string(rest);
}

namespace {

// A console command's outcome: go on with the next line, end with the communication failure, or end.
enum class Step { kNext, kKitFailed, kQuit };

// What the commands share while the console runs.
struct ConsoleState {
    // These references point to objects that RunConsole creates before its command loop and keeps
    // until it returns.
    kit::CKitInterface& kit;
    // The run command reads its dialog answers from this same stream, so the answers come from the
    // lines that follow it.
    std::istream& in;
    std::ostream& out;
    script::ScriptConsole& scripts;
    devices::CDeviceConsole& devices;
    // Starts at 1 and is changed only by the header command, which also passes it to the device
    // console. The register, reset, table, load and program commands all address this header.
    std::uint8_t header = 1;
};

// One row of the console: its name, its arguments as help shows them, a line on what it does, and
// the handler that takes the parsed line.
struct ConsoleRow {
    // Matched exactly, case included, against the line's command word.
    std::string_view name;
    std::string_view arguments;
    std::string_view description;
    std::function<Step(ConsoleState&, const ConsoleLine&)> run;
};

// Every status other than kKitFailed lets the console go on with the next line.
Step FromStatus(tools::ConsoleStatus status) {
    return status == tools::ConsoleStatus::kKitFailed ? Step::kKitFailed : Step::kNext;
}

Step FromImage(image::ImageResult result) {
    return result == image::ImageResult::kKitFailed ? Step::kKitFailed : Step::kNext;
}

// A row handled by the device pages' console: the words after the command, quotes removed.
std::function<Step(ConsoleState&, const ConsoleLine&)> DeviceRow(std::string_view command) {
    // The view names a string literal from ConsoleCommands, so capturing it by value stays valid.
    // The device console gets the words with their quotes removed, not PathFrom's raw text.
    return [command](ConsoleState& state, const ConsoleLine& line) {
        return devices::RunDeviceCommand(state.devices, command, line.words, state.out) ==
                       devices::DeviceCommandStatus::kKitFailed
                   ? Step::kKitFailed
                   : Step::kNext;
    };
}

// The bytes go in as a u8string so the path reads them as UTF-8, not in the platform's narrow
// encoding.
std::filesystem::path Utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A command on one file: the file name, or the console's message when none was given.
Step WithFile(ConsoleState& state, const ConsoleLine& line,
              const std::function<Step(const std::string& path)>& run) {
    const std::string path = line.PathFrom(0);
    // With no file name, the console prints its message and goes on rather than ending.
    if (path.empty()) {
        state.out << kMissingFile << std::endl;
        return Step::kNext;
    }
    return run(path);
}

// The rows' order is the order help prints them in; the lookup takes the first row whose name
// matches.
std::vector<ConsoleRow> ConsoleCommands() {
    std::vector<ConsoleRow> rows = {
        {"info", "", "the kit's name, variant, firmware version and buffer sizes",
         [](ConsoleState& state, const ConsoleLine&) {
             kit::KitInfo info;
             // A failed info query counts as a lost kit and ends the console.
             if (!state.kit.GetKitInfo(&info)) {
                 return Step::kKitFailed;
             }
             state.out << InfoLine(state.kit, info) << std::endl;
             return Step::kNext;
         }},
        {"header", "1|2", "the H-WIRE header of the commands that follow",
         [](ConsoleState& state, const ConsoleLine& line) {
             const std::string header = line.Word(0);
             // Only the exact words "1" and "2" are accepted. "01" or a missing word gets the
             // error line and leaves the header as it was.
             if (header == "1" || header == "2") {
                 // '1' - '0' gives 1, and '2' - '0' gives 2.
                 state.header = static_cast<std::uint8_t>(header[0] - '0');
                 state.devices.SetHeader(state.header);
                 state.out << kOkLine << std::endl;
             } else {
                 state.out << kBadHeader << std::endl;
             }
             return Step::kNext;
         }},
        {"write", "ADDR DATA", "8-bit register write",
         [](ConsoleState& state, const ConsoleLine& line) {
             // The flag is true for the 8-bit forms and false for write16 and read16.
             return FromStatus(tools::ConsoleWriteRegister(state.kit, state.header, line.Word(0),
                                                           line.Word(1), true, state.out));
         }},
        {"write16", "ADDR DATA", "16-bit register write",
         [](ConsoleState& state, const ConsoleLine& line) {
             return FromStatus(tools::ConsoleWriteRegister(state.kit, state.header, line.Word(0),
                                                           line.Word(1), false, state.out));
         }},
        {"read", "ADDR", "8-bit register read",
         [](ConsoleState& state, const ConsoleLine& line) {
             return FromStatus(
                 tools::ConsoleReadRegister(state.kit, state.header, line.Word(0), true, state.out));
         }},
        {"read16", "ADDR", "16-bit register read",
         [](ConsoleState& state, const ConsoleLine& line) {
             return FromStatus(
                 tools::ConsoleReadRegister(state.kit, state.header, line.Word(0), false, state.out));
         }},
        {"reset", "", "general reset of the target on the current header",
         [](ConsoleState& state, const ConsoleLine&) {
             return FromStatus(tools::ConsoleGeneralReset(state.kit, state.header, state.out));
         }},
        {"table", "FILE", "runs the enabled rows of a register-set file",
         [](ConsoleState& state, const ConsoleLine& line) {
             return WithFile(state, line, [&state](const std::string& path) {
                 return FromStatus(tools::RunTableFile(state.kit, state.header, path, state.out));
             });
         }},
        {"trace", "FILE", "saves the kit's whole H-WIRE trace to FILE",
         [](ConsoleState& state, const ConsoleLine& line) {
             return WithFile(state, line, [&state](const std::string& path) {
                 return FromStatus(tools::SaveWholeTrace(state.kit, path, state.out));
             });
         }},
        {"load", "FILE", "loads a function image into the target",
         [](ConsoleState& state, const ConsoleLine& line) {
             return FromImage(
                 image::ConsoleLoad(state.kit, state.header, Utf8Path(line.PathFrom(0)), state.out));
         }},
        {"load-memory", "", "the target loads the image held in its board's serial memory",
         [](ConsoleState& state, const ConsoleLine&) {
             return FromImage(image::ConsoleLoadMemory(state.kit, state.header, state.out));
         }},
        {"program", "STUB IMAGE", "thick stub, then IMAGE into the board's serial memory",
         [](ConsoleState& state, const ConsoleLine& line) {
             // The stub is one word, so a stub name with blanks needs quotes, while the image,
             // taken with PathFrom(1), may run unquoted to the end of the line.
             return FromImage(image::ConsoleProgram(state.kit, state.header, Utf8Path(line.Word(0)),
                                                    Utf8Path(line.PathFrom(1)), state.out));
         }},
        {"run", "FILE.ksc", "compiles, downloads and runs a kit script; the next lines answer its dialogs",
         [](ConsoleState& state, const ConsoleLine& line) {
             return WithFile(state, line, [&state](const std::string& path) {
                 return state.scripts.Run(path, state.in, state.out) == script::ConsoleRunResult::kKitFailed
                            ? Step::kKitFailed
                            : Step::kNext;
             });
         }},
        {"pages", "", "lists the device pages: key and tab title", DeviceRow("pages")},
        {"show", "KEY [\"LABEL\"]", "every field of a device page, or one field's value", DeviceRow("show")},
        {"set", "KEY \"LABEL\" VALUE", "sets a field of a device page as a user would", DeviceRow("set")},
        {"press", "KEY \"BUTTON\"", "presses a button of a device page", DeviceRow("press")},
        {"reg", "KEY ADDR", "the register as the device page composes it", DeviceRow("reg")},
        {"setreg", "KEY ADDR VALUE", "sets a register value into the device page", DeviceRow("setreg")},
        {"writeall", "KEY", "writes every register of the device page", DeviceRow("writeall")},
        {"quit", "", "ends the program (so does the end of input)",
         [](ConsoleState&, const ConsoleLine&) { return Step::kQuit; }},
    };
    return rows;
}

// Each line holds the name, then the arguments after one blank, then the description starting at
// kHelpColumn.
void PrintHelp(const std::vector<ConsoleRow>& rows, std::ostream& out) {
    for (const ConsoleRow& row : rows) {
        std::string usage(row.name);
        if (!row.arguments.empty()) {
            usage += ' ';
            usage += row.arguments;
        }
        if (usage.size() < kHelpColumn) {
            usage.resize(kHelpColumn, ' ');
        } else {
            usage += ' ';
        }
        out << usage << row.description << '\n';
    }
    // help has no row, so its line is written by hand after the table.
    out << kHelpRow << '\n';
    out << kHelpQuoting << std::endl;
}

}  // namespace

// Startup runs in a fixed order: set the library, open the link, start the boot-loader poll and
// wait for it, then complete the start. Any failure there ends with kExitKitFailure before a line
// is read. After that, each input line runs one row until quit, end of input or a kit failure.
int RunConsole(const GlobalOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    StreamReport report(err);
    kit::CKitInterface kitInterface(&report);
    // The library path is set on the link before the startup sequence opens it.
    kitInterface.Link().SetLibraryPath(options.libraryPath);
    kit::CStartupSequence startup(kitInterface, report);
    if (!startup.OpenLink()) {
        return kExitKitFailure;
    }
    PollWaiter waiter(err);
    startup.StartPolling(waiter);
    // The main thread blocks here until the poll reports the loader ready or a thread error.
    if (waiter.Wait() == PollWaiter::Outcome::kError) {
        // Polling is stopped before the error is reported.
        startup.StopPolling();
        startup.ReportThreadError();
        return kExitKitFailure;
    }
    // A quit requested through the report during startup also ends the console, even when the
    // start itself succeeded.
    if (!startup.CompleteAfterLoader(nullptr, nullptr) || report.QuitRequested()) {
        return kExitKitFailure;
    }

    script::ScriptConsole scripts(kitInterface);
    devices::CDeviceConsole deviceConsole(kitInterface);
    // header keeps its default of 1 until a header command changes it.
    ConsoleState state{kitInterface, in, out, scripts, deviceConsole};
    const std::vector<ConsoleRow> rows = ConsoleCommands();
    std::string text;
    while (std::getline(in, text)) {
        // Input with Windows line ends leaves a '\r' at the end of each line that getline does not
        // remove.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        const ConsoleLine line = ParseConsoleLine(text);
        if (line.command.empty()) {
            continue;
        }
        if (line.command == kHelpCommand) {
            PrintHelp(rows, out);
            continue;
        }
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&line](const ConsoleRow& r) { return r.name == line.command; });
        if (row == rows.end()) {
            out << kUnknownCommand << line.command << std::endl;
            continue;
        }
        // A command that fails on its own arguments still returns kNext; only quit or a lost kit
        // leaves the loop.
        switch (row->run(state, line)) {
            case Step::kNext:
                break;
            case Step::kQuit:
                return kExitOk;
            case Step::kKitFailed:
                // The communication failure is reported once here rather than in each handler.
                kit::ReportCommunicationFailure(report);
                return kExitKitFailure;
        }
    }
    // End of input ends the console the way quit does, with kExitOk.
    return kExitOk;
}

}  // namespace ts8840::app
