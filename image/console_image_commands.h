// The console's function image commands on the current header: "load FILE" (from the PC), "load-memory"
// (from the board's serial memory) and "program STUB IMAGE" (the serial memory), printing the pages' texts.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "image/stream_function_image.h"
#include "kit/kit_interface.h"

namespace ts8840::image {

[[nodiscard]] bool IsImageCommand(std::string_view command);

// Runs the command with the text that followed it on the line. Every message the page would show is printed
// on out, one text per line; kKitFailed leaves the communication message to the caller.
[[nodiscard]] ImageResult RunImageCommand(kit::CKitInterface& kit, std::uint8_t header,
                                          std::string_view command, std::string_view arguments,
                                          std::ostream& out);

}  // namespace ts8840::image
