// The PLL device's serial memory: the layout of its 108 bytes (register entries R1 to R4, then sixteen
// pairs of main dividers), the descriptions the grid shows, and reading and programming it through the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/pll_files.h"
#include "kit/kit_interface.h"

namespace ts8840::devices {

// The columns of one grid row that describe a byte.
struct SerialMemoryRow {
    std::string address;   // "EEPROM": the byte's address in decimal
    std::string function;  // "Function"
    std::string select;    // "S1-S4": "x" for the common registers, else the select setting in hex
    std::string pll;       // "PLL": "Freq%i" for the divider entries
    std::string reg;       // "PLL REG": "0x01" …
};

// The grid's column headers: "EEPROM", "Function", …, "HEX", "B7" … "B0".
[[nodiscard]] std::vector<std::string> SerialMemoryHeaders();
[[nodiscard]] SerialMemoryRow SerialMemoryRowOf(std::size_t address);
// "0x%02X" and the bits "%i" from 7 down to 0.
[[nodiscard]] std::string SerialMemoryHexText(std::uint8_t value);

// Puts the register numbers 1 to 6 back into the high nibbles of bytes 0, 3, 6, 9, 12 and 60.
void RestoreAddressNibbles(SerialMemoryImage& image);

enum class MemoryProgramResult {
    kDone,
    kRefused,   // a refused block or a completion byte other than 10: the programming failed
    kKitFailed  // a command or a send failed, or no completion byte came
};

// Reads the 108 bytes with ReadEeprom8; false at the first failed read.
[[nodiscard]] bool ReadSerialMemory(kit::CKitInterface& kit, std::uint8_t header, SerialMemoryImage* image);
// StartEepromProgram, the paced blocks 00, 36 (the length in words), the image in blocks of 32, 32, 32
// and 12 bytes, and the completion byte.
[[nodiscard]] MemoryProgramResult ProgramSerialMemory(kit::CKitInterface& kit, std::uint8_t header,
                                                      const SerialMemoryImage& image);

enum class ClockDivideStatus { kOk, kEmpty, kOutOfRange };
// The clock divide setting of an input frequency in MHz: $E000 OR trunc(f / 0.096), for 4.0 to 24.576.
[[nodiscard]] ClockDivideStatus ClockDivideSetting(const std::string& frequencyText, std::uint16_t* setting);

}  // namespace ts8840::devices
