// Runs the built program through the shell with files for its standard streams.
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ts8840::testing {

namespace {

// Wraps text in single quotes for the shell; an embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Numbers the calls so that each run in this process gets its own folder; being atomic, concurrent
// calls never share a number.
std::atomic<int> g_runs{0};

}  // namespace

std::string ProgramPath() {
    return TS8840_PROGRAM_PATH;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input,
                      const std::vector<std::string>& env) {
    // The folder name joins the process id and the run number, e.g. ts8840_run_4711_0, so runs
    // from parallel test processes do not collide.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("ts8840_run_" + std::to_string(getpid()) + "_" + std::to_string(g_runs++));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "in", std::ios::binary) << input;
    // Changing into the folder makes the relative in, out and err redirections land there; env
    // sets the given variables for this command only.
    std::string command = "cd " + Quote(folder.string()) + " && env";
    for (const std::string& e : env) {
        command += " " + Quote(e);
    }
    command += " " + Quote(ProgramPath());
    for (const std::string& a : args) {
        command += " " + Quote(a);
    }
    command += " <in >out 2>err";
    const int status = std::system(command.c_str());
    ProgramRun run;
    // A run that did not exit normally, such as one killed by a signal, is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(folder / "out");
    run.err = ReadAll(folder / "err");
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing and losing the result already
    // read.
    std::filesystem::remove_all(folder, ignored);
    return run;
}

}  // namespace ts8840::testing
