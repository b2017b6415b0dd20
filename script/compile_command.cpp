// The command-line check of a script.
#include "script/compile_command.h"

#include <cstdio>
#include <ostream>
#include <string_view>

#include "script/script_compiler.h"

namespace ts8840::script {

namespace {

constexpr const char* kUnableToOpenText = "Error - Unable to open file";
constexpr const char* kTooLargeText = "Error Script too large";
constexpr const char* kDataTitle = "data";
constexpr std::string_view kLineEnd = "\r\n";

// Each word becomes four upper-case hex digits, separated by single blanks: 0x1A and 0x200 give
// "001A 0200"; the 8-byte buffer holds the four digits and the NUL.
void WriteWords(std::ostream& out, const std::uint16_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", unsigned{words[i]});
        out << (i == 0 ? "" : " ") << text;
    }
    out << '\n';
}

}  // namespace

int RunCompileCommand(const std::string& path, bool words, std::ostream& out, std::ostream& err) {
    ScriptCompiler compiler;
    // When the file cannot be prepared, nothing is compiled and the status is 1.
    if (!compiler.PrepareScript(path)) {
        err << kUnableToOpenText << '\n';
        return 1;
    }
    compiler.CompileScript();
    // A read failure found during the compile gets the same text as a file that cannot be opened.
    if (compiler.ReadFailed()) {
        err << kUnableToOpenText << '\n';
        return 1;
    }
    bool failed = false;
    (void)compiler.NextScriptError(true);
    while (const auto error = compiler.NextScriptError(false)) {
        std::string_view text = *error;
        // The checker's texts end in CR LF: "bad label\r\n" is written as "bad label" followed by
        // a plain newline.
        if (text.size() >= kLineEnd.size() && text.substr(text.size() - kLineEnd.size()) == kLineEnd) {
            text.remove_suffix(kLineEnd.size());
        }
        err << text << '\n';
        failed = true;
    }
    // Checker errors come first, so "too large" is reported only for a script that has no other
    // error.
    if (failed) {
        return 1;
    }
    if (compiler.TooLarge()) {
        err << kTooLargeText << '\n';
        return 1;
    }
    // Without words, a clean script writes nothing to out.
    if (words) {
        CompiledCommand command{};
        (void)compiler.NextCompiledCommand(true, command);
        while (compiler.NextCompiledCommand(false, command)) {
            // Each command writes kDownloadedCommandWords words, while each data pair writes as
            // many words as the pair holds.
            WriteWords(out, command.data(), kDownloadedCommandWords);
        }
        out << kDataTitle << '\n';
        DataInitPair pair{};
        (void)compiler.NextDataInit(true, pair);
        while (compiler.NextDataInit(false, pair)) {
            WriteWords(out, pair.data(), pair.size());
        }
    }
    return 0;
}

}  // namespace ts8840::script
