// The command-line check of a script: "ts8840 compile FILE.ksc [--words]".
#pragma once

#include <iosfwd>
#include <string>

namespace ts8840::script {

// Compiles the file and writes "debug_file.txt" in the current folder, as the Script Handler page does.
// Errors go to err, one per line without CR LF, with status 1: the checker's texts in order, "Error -
// Unable to open file", or "Error Script too large" above 4096 commands. Without errors the status is 0
// and out is empty, or with words holds one line per compiled command (its seven words as %04X), a line
// "data", and one line per data initialisation pair.
[[nodiscard]] int RunCompileCommand(const std::string& path, bool words, std::ostream& out,
                                    std::ostream& err);

}  // namespace ts8840::script
