// Runs the built program as a user would: arguments, standard input, environment, and what it printed.
#pragma once

#include <string>
#include <vector>

namespace ts8840::testing {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// env holds "NAME=value" entries set for this run only.
[[nodiscard]] ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input,
                                    const std::vector<std::string>& env = {});
// Path of the built ts8840 executable.
[[nodiscard]] std::string ProgramPath();

}  // namespace ts8840::testing
