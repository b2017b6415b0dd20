// Global options, the command line's report, and the console: one kit command per input line.
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>

#include "image/console_image_commands.h"
#include "kit/kit_interface.h"
#include "kit/startup_sequence.h"
#include "script/script_console.h"
#include "tools/console_commands.h"
#include "tools/hwire_access.h"

namespace ts8840::app {

namespace {

constexpr const char* kUsage =
    "Usage: ts8840 [--emulator | --d2xx PATH] [COMMAND]\n"
    "\n"
    "With no command the program window opens. Commands:\n"
    "  console                 start the kit, then read commands from standard input, one per line:\n"
    "                          info | header 1|2 | write ADDR DATA | write16 ADDR DATA |\n"
    "                          read ADDR | read16 ADDR | reset | table FILE | trace FILE |\n"
    "                          load FILE | load-memory | program STUB IMAGE | run FILE.ksc | quit\n"
    "                          (table runs the enabled rows of a register-set file; trace saves the\n"
    "                          kit's whole H-WIRE trace to FILE; load puts a function image into the\n"
    "                          target, load-memory has the target load the image in its board's serial\n"
    "                          memory, program writes IMAGE there through the thick stub STUB;\n"
    "                          run compiles, downloads and runs a kit script; the lines after it\n"
    "                          answer its dialogs: empty or y for OK/Yes, n for No, a for Abort,\n"
    "                          or a value)\n"
    "  compile FILE.ksc [--words]\n"
    "                          compile a kit script and write debug_file.txt in the current folder\n"
    "\n"
    "  --emulator              use the emulated kit installed beside the program\n"
    "  --d2xx PATH             load the USB bridge library from PATH (also: TS8840_D2XX)\n";

constexpr const char* kOkLine = "ok";
constexpr std::size_t kAddressLimit = 2;
constexpr std::size_t kDataLimit = 4;
constexpr const char* kAddressTooLong = "Error - Register address is at most 2 hexadecimal digits";
constexpr const char* kDataTooLong = "Error - Register data is at most 4 hexadecimal digits";
constexpr const char* kUnknownCommand = "Error - Unknown command: ";
constexpr const char* kBadHeader = "Error - Header must be 1 or 2";
constexpr const char* kMissingFile = "Error - A file name is needed";

// Waits on the main thread for the boot-loader poll's outcome.
class PollWaiter : public kit::IBootLoaderEvents {
public:
    explicit PollWaiter(std::ostream& err) : m_err(err) {}
    void LoaderReady() override { Finish(Outcome::kReady); }
    void ThreadError() override { Finish(Outcome::kError); }
    void DisplayDialog() override {
        std::lock_guard lock(m_mutex);
        m_err << kit::kResetPrompt << std::endl;
    }
    enum class Outcome { kPending, kReady, kError };
    Outcome Wait() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_outcome != Outcome::kPending; });
        return m_outcome;
    }

private:
    void Finish(Outcome outcome) {
        std::lock_guard lock(m_mutex);
        m_outcome = outcome;
        m_done.notify_all();
    }
    std::ostream& m_err;
    std::mutex m_mutex;
    std::condition_variable m_done;
    Outcome m_outcome = Outcome::kPending;
};

// What follows the command word, without surrounding blanks: a file name may hold spaces.
std::string ArgumentText(const std::string& line, const std::string& command) {
    const std::size_t start = line.find(command) + command.size();
    const std::size_t first = line.find_first_not_of(" \t", start);
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

// The console's fields behave like the page's edit fields: letters become capitals.
std::string Capitals(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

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
    return (std::filesystem::path(kit::ExecutableFolder()) / name).string();
}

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
    if (!chosen) {
        if (const char* env = std::getenv("TS8840_D2XX"); env != nullptr && *env != '\0') {
            options.libraryPath = env;
        }
    }
    options.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

void PrintUsage(std::ostream& out) { out << kUsage; }

int RunConsole(const GlobalOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    StreamReport report(err);
    kit::CKitInterface kitInterface(&report);
    kitInterface.Link().SetLibraryPath(options.libraryPath);
    kit::CStartupSequence startup(kitInterface, report);
    if (!startup.OpenLink()) {
        return kExitKitFailure;
    }
    PollWaiter waiter(err);
    startup.StartPolling(waiter);
    if (waiter.Wait() == PollWaiter::Outcome::kError) {
        startup.StopPolling();
        startup.ReportThreadError();
        return kExitKitFailure;
    }
    if (!startup.CompleteAfterLoader(nullptr, nullptr) || report.QuitRequested()) {
        return kExitKitFailure;
    }

    std::uint8_t header = 1;
    script::ScriptConsole scripts(kitInterface);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string command;
        std::string first;
        std::string second;
        words >> command >> first >> second;
        if (command.empty()) {
            continue;
        }
        tools::AccessResult result;
        std::string printed;
        if (command == "quit") {
            return kExitOk;
        } else if (command == "info") {
            kit::KitInfo info;
            if (!kitInterface.GetKitInfo(&info)) {
                result.status = tools::AccessStatus::kKitFailed;
            } else {
                printed = InfoLine(kitInterface, info);
            }
        } else if (command == "header") {
            if (first == "1" || first == "2") {
                header = static_cast<std::uint8_t>(first[0] - '0');
                printed = kOkLine;
            } else {
                printed = kBadHeader;
            }
        } else if (command == "write" || command == "write16") {
            first = Capitals(first);
            second = Capitals(second);
            if (first.size() > kAddressLimit) {
                printed = kAddressTooLong;
            } else if (second.size() > kDataLimit) {
                printed = kDataTooLong;
            } else {
                result = tools::WriteRegisterText(kitInterface, first, second, command == "write", header);
                printed = result.IsValidationError() ? result.message : kOkLine;
            }
        } else if (command == "read" || command == "read16") {
            first = Capitals(first);
            if (first.size() > kAddressLimit) {
                printed = kAddressTooLong;
            } else {
                result = tools::ReadRegisterText(kitInterface, first, command == "read", header);
                printed = result.IsValidationError() ? result.message : result.readText;
            }
        } else if (command == "table" || command == "trace") {
            const std::string path = ArgumentText(line, command);
            if (path.empty()) {
                printed = kMissingFile;
            } else {
                const tools::ConsoleStatus status = command == "table"
                                                        ? tools::RunTableFile(kitInterface, header, path, out)
                                                        : tools::SaveWholeTrace(kitInterface, path, out);
                if (status == tools::ConsoleStatus::kKitFailed) {
                    kit::ReportCommunicationFailure(report);
                    return kExitKitFailure;
                }
                continue;  // the command printed its own lines
            }
        } else if (image::IsImageCommand(command)) {
            if (image::RunImageCommand(kitInterface, header, command, ArgumentText(line, command), out) ==
                image::ImageResult::kKitFailed) {
                kit::ReportCommunicationFailure(report);
                return kExitKitFailure;
            }
            continue;  // the command printed its own lines
        } else if (command == "run") {
            const std::string path = ArgumentText(line, command);
            if (path.empty()) {
                printed = kMissingFile;
            } else {
                if (scripts.Run(path, in, out) == script::ConsoleRunResult::kKitFailed) {
                    kit::ReportCommunicationFailure(report);
                    return kExitKitFailure;
                }
                continue;  // the run printed its own lines
            }
        } else if (command == "reset") {
            result = tools::GeneralResetHeader(kitInterface, header);
            printed = kOkLine;
        } else {
            printed = kUnknownCommand + command;
        }
        if (result.status == tools::AccessStatus::kKitFailed) {
            kit::ReportCommunicationFailure(report);
            return kExitKitFailure;
        }
        out << printed << std::endl;
    }
    return kExitOk;
}

}  // namespace ts8840::app
