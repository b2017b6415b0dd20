// The console's register commands on the current header: "write"/"write16" ADDR DATA,
// "read"/"read16" ADDR and "reset", with the console's checks before the page's own.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "kit/kit_interface.h"
#include "tools/console_commands.h"

namespace ts8840::tools {

// Letters become capitals as in the page's fields; an address of more than 2 or data of more than 4
// digits is refused with its own message, then the page's checks run. Prints "ok" or the message.
[[nodiscard]] ConsoleStatus ConsoleWriteRegister(kit::CKitInterface& kit, std::uint8_t header,
                                                 std::string address, std::string data, bool eightBit,
                                                 std::ostream& out);

// Prints the value (2 or 4 digits) or the message.
[[nodiscard]] ConsoleStatus ConsoleReadRegister(kit::CKitInterface& kit, std::uint8_t header,
                                                std::string address, bool eightBit, std::ostream& out);

// The general reset of the target on the header; prints "ok".
[[nodiscard]] ConsoleStatus ConsoleGeneralReset(kit::CKitInterface& kit, std::uint8_t header,
                                                std::ostream& out);

}  // namespace ts8840::tools
