// The console's function image commands on the current header: "load FILE" (from the PC), "load-memory"
// (from the board's serial memory) and "program STUB IMAGE" (the serial memory), printing the pages' texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "image/stream_function_image.h"
#include "kit/kit_interface.h"

namespace ts8840::image {

// Every message the page would show is printed on out, one text per line; kKitFailed leaves the
// communication message to the caller. The console has no Options dialog: a load from the PC
// checks its blocks, as at the program's start.
[[nodiscard]] ImageResult ConsoleLoad(kit::CKitInterface& kit, std::uint8_t header,
                                      const std::filesystem::path& path, std::ostream& out);
[[nodiscard]] ImageResult ConsoleLoadMemory(kit::CKitInterface& kit, std::uint8_t header, std::ostream& out);
[[nodiscard]] ImageResult ConsoleProgram(kit::CKitInterface& kit, std::uint8_t header,
                                         const std::filesystem::path& thickStubPath,
                                         const std::filesystem::path& image, std::ostream& out);

}  // namespace ts8840::image
