// The console's register-table and trace commands: run the enabled rows of a register-set file, and save
// the kit's whole trace to a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "kit/kit_interface.h"

namespace ts8840::tools {

enum class ConsoleStatus {
    kDone,       // finished, or stopped with a message printed; the console goes on
    kKitFailed,  // the kit did not answer; nothing more may be sent
};

inline constexpr const char* kConsoleOkLine = "ok";

// Loads the file and runs its enabled rows like "Wr\Rd all" on the header: one line per row as it runs
// (the value for a read, "ok" for a write), or the message of the file error or of the first invalid row.
// A file that cannot be read whole runs nothing.
[[nodiscard]] ConsoleStatus RunTableFile(kit::CKitInterface& kit, std::uint8_t header,
                                         const std::filesystem::path& path, std::ostream& out);

// Saves the whole trace in the "Save Trace" format; prints "ok", or the message when the file could
// not be written (the old file then stays as it was).
[[nodiscard]] ConsoleStatus SaveWholeTrace(kit::CKitInterface& kit, const std::filesystem::path& path,
                                           std::ostream& out);

}  // namespace ts8840::tools
