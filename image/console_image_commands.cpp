// The console's "load", "load-memory" and "program" commands.
#include "image/console_image_commands.h"

#include <filesystem>
#include <string>

#include "image/function_image_load.h"
#include "image/serial_memory_program.h"

namespace ts8840::image {

namespace {

constexpr std::string_view kLoadCommand = "load";
constexpr std::string_view kLoadMemoryCommand = "load-memory";
constexpr std::string_view kProgramCommand = "program";
constexpr std::string_view kBlanks = " \t";
constexpr char kQuote = '"';

// The message texts of a page, printed as the console's result lines.
class PrintingReport : public link::IReport {
public:
    explicit PrintingReport(std::ostream& out) : m_out(out) {}
    void ShowMessage(const std::string&, const std::string& text, link::MessageIcon) override {
        m_out << text << std::endl;
    }
    void RequestQuit() override {}

private:
    std::ostream& m_out;
};

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A path as typed: in double quotes when it holds blanks.
std::filesystem::path PathOf(std::string_view text) {
    text = Trimmed(text);
    if (text.size() >= 2 && text.front() == kQuote && text.back() == kQuote) {
        text = text.substr(1, text.size() - 2);
    }
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The first path of "program": up to the first blank, or the quoted text; the rest is the second path.
std::string_view SplitFirstPath(std::string_view text, std::string_view* rest) {
    text = Trimmed(text);
    std::size_t end = 0;
    if (!text.empty() && text.front() == kQuote) {
        const std::size_t close = text.find(kQuote, 1);
        end = close == std::string_view::npos ? text.size() : close + 1;
    } else {
        end = std::min(text.find_first_of(kBlanks), text.size());
    }
    *rest = text.substr(end);
    return text.substr(0, end);
}

}  // namespace

bool IsImageCommand(std::string_view command) {
    return command == kLoadCommand || command == kLoadMemoryCommand || command == kProgramCommand;
}

ImageResult RunImageCommand(kit::CKitInterface& kit, std::uint8_t header, std::string_view command,
                            std::string_view arguments, std::ostream& out) {
    PrintingReport report(out);
    if (command == kProgramCommand) {
        std::string_view imageText;
        const std::string_view stubText = SplitFirstPath(arguments, &imageText);
        SerialMemoryProgram program(kit, report);
        return program.Load(header, PathOf(stubText), PathOf(imageText));
    }
    // The console has no Options dialog: the download-only option stays off, as at the program's start.
    FunctionImageLoad load(kit, report);
    if (command == kLoadMemoryCommand) {
        return load.LoadFromSerialMemory(header);
    }
    return load.LoadFromPc(header, PathOf(arguments), false);
}

}  // namespace ts8840::image
