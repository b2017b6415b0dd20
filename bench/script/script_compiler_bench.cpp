// Benchmark of a whole compilation as the Script Handler page runs it: read the file, compile, write the
// debug listing, check, and encode every command and data pair.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "script/script_compiler.h"

namespace {

using ts8840::script::CompiledCommand;
using ts8840::script::DataInitPair;
using ts8840::script::ScriptCompiler;

constexpr int kCommands = 4096;
constexpr int kDataLabels = 500;
constexpr int kCodeLabels = 500;
constexpr int kStrings = 256;  // a request carries the string number in one byte

// 4096 compiled commands, 500 data labels and 500 code labels, 256 strings (two per fopenr); straight code,
// conditional jumps, if/else blocks and while loops.
std::string GenerateScript() {
    std::string source = "// generated benchmark script\n";
    // 350 scalars, 50 word lists, 50 buffers, 50 constants.
    for (int i = 0; i < 350; ++i) {
        source += "v" + std::to_string(i) + " word " + std::to_string(i % 7) + "\n";
    }
    for (int i = 0; i < 50; ++i) {
        source += "t" + std::to_string(i) + " word 1 2 3 4\n";
        source += "b" + std::to_string(i) + " buffer 8\n";
        source += "c" + std::to_string(i) + " const " + std::to_string(1000 + i) + "\n";
    }
    int commands = 0;
    int labels = 0;
    int strings = 0;
    int block = 0;
    auto var = [](int n) { return "v" + std::to_string(n % 350); };
    auto label = [&labels]() {
        return labels < kCodeLabels ? "L" + std::to_string(labels++) : std::string();
    };
    // One block is 12 commands: copy, add, fopenr or cls, jmpc, if/else (4 after lowering), while (3),
    // indexed copy.
    while (commands + 12 <= kCommands) {
        const std::string a = var(block);
        const std::string b = var(block + 1);
        const std::string here = label();
        source += here + " copy " + a + " " + b + "\n";
        source += " add #c" + std::to_string(block % 50) + " " + a + "\n";
        if (strings + 2 <= kStrings) {
            source += " fopenr \"in" + std::to_string(block) + ".txt\" \"%d\" " + a + "\n";
            strings += 2;
        } else {
            source += " cls\n";
        }
        source += " jmpc " + a + " = 3 " + (here.empty() ? "L0" : here) + "\n";
        source += " if " + a + " > 5\n  sub 1 " + a + "\n else\n  add 1 " + a + "\n endif\n";
        source += " while " + b + " < 10\n  add 1 " + b + "\n endwhile\n";
        source += label() + " copy t" + std::to_string(block % 50) + "[" + a + "++] " + b + "\n";
        commands += 12;
        ++block;
    }
    while (commands < kCommands) {
        source += label() + " cls\n";
        ++commands;
    }
    return source;
}

void BM_CompileScript(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ts8840-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "bench.ksc";
    {
        std::ofstream file(path, std::ios::binary);
        file << GenerateScript();
    }
    std::size_t commands = 0;
    for (auto _ : state) {
        ScriptCompiler compiler;
        compiler.SetDebugListingFolder(folder);
        if (!compiler.PrepareScript(path)) {
            state.SkipWithError("cannot read the generated script");
            break;
        }
        compiler.CompileScript();
        (void)compiler.NextScriptError(true);
        if (compiler.NextScriptError(false)) {
            state.SkipWithError("the generated script does not compile");
            break;
        }
        CompiledCommand command{};
        (void)compiler.NextCompiledCommand(true, command);
        commands = 0;
        while (compiler.NextCompiledCommand(false, command)) {
            ++commands;
        }
        DataInitPair pair{};
        (void)compiler.NextDataInit(true, pair);
        while (compiler.NextDataInit(false, pair)) {
            benchmark::DoNotOptimize(pair);
        }
        benchmark::DoNotOptimize(command);
    }
    state.counters["commands"] = static_cast<double>(commands);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

BENCHMARK(BM_CompileScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
