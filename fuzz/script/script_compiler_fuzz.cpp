// libFuzzer target: compiles arbitrary bytes as a script, walks the errors, commands, data pairs and line
// numbers, and formats every string (and the input itself as a string) with values taken from the input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "script/script_compiler.h"
#include "script/script_format.h"

namespace {

using ts8840::script::CompiledCommand;
using ts8840::script::DataInitPair;
using ts8840::script::ScriptCompiler;

// Where the debug listing goes, one folder per fuzzing process.
std::filesystem::path g_listingFolder;

// Index runs 0 through StringCount inclusive, so one index past the last string is tried too, each
// with the input value and the edge values 0, 0x8000 and 0xFFFF.
void FormatAll(const ScriptCompiler& compiler, std::uint16_t value) {
    for (std::uint32_t i = 0; i <= compiler.StringCount(); ++i) {
        for (const std::uint16_t v :
             {value, std::uint16_t{0}, std::uint16_t{0x8000}, std::uint16_t{0xFFFF}}) {
            (void)compiler.FormatScriptText(i, v, true);
            (void)compiler.FormatScriptValue(i, v);
        }
        (void)compiler.FormatScriptText(i, value, false);
        (void)compiler.TypeLetterOf(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code error;
    // Failures land in the error code instead of throwing; a failed temp lookup yields an empty
    // base path.
    g_listingFolder = std::filesystem::temp_directory_path(error) / "ts8840-fuzz-script";
    std::filesystem::create_directories(g_listingFolder, error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first two bytes, high byte first, give the format value; for example, bytes 0x12 0x34
    // give 0x1234, and shorter inputs use 0.
    const std::uint16_t value = size >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : 0;

    (void)ts8840::script::FormatScriptString(text, value, true);
    (void)ts8840::script::FormatScriptStringValue(text, value);
    (void)ts8840::script::ScriptTypeLetter(text);

    ScriptCompiler compiler;
    compiler.SetDebugListingFolder(g_listingFolder);
    // Text that preparation rejects ends the run here, so compilation only sees prepared text.
    if (!compiler.PrepareScriptText(text)) {
        return 0;
    }
    compiler.CompileScript();
    (void)compiler.NextScriptError(true);
    while (compiler.NextScriptError(false)) {
    }
    CompiledCommand command{};
    (void)compiler.NextCompiledCommand(true, command);
    std::uint32_t index = 0;
    while (compiler.NextCompiledCommand(false, command)) {
        (void)compiler.LineOfCommand(index);
        (void)compiler.FormatRuntimeError(index % 24, index);
        ++index;
    }
    (void)compiler.LineOfCommand(index);
    DataInitPair pair{};
    (void)compiler.NextDataInit(true, pair);
    while (compiler.NextDataInit(false, pair)) {
    }
    FormatAll(compiler, value);
    // Releases the compiled script before the compiler goes out of scope.
    compiler.ReleaseScript();
    return 0;
}
