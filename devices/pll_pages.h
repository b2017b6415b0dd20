// The five pages of the PLL device: C610Page1 "Register Control" (the register grid, table files, resets,
// serial-memory select, lock detect), C610Page2 "PLL Control", C610Page3 "Program Serial Memory",
// C610Page4 "PLL Loop Filter" and C610Page5 "PLLs Calc", as descriptions with their extras.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/page_description.h"
#include "devices/pll_files.h"

namespace ts8840::devices {

// The console's name of a grid cell: its row header, one blank, its column header ("R2($02) HEX").
[[nodiscard]] std::string GridCellName(const std::string& rowHeader, const std::string& columnHeader);

class C610Page1 {
public:
    static constexpr const char* kKey = "pll-regs";
    static constexpr int kGridRows = 7;
    static constexpr int kGridColumns = 22;
    [[nodiscard]] static PageDescription Describe();

    // Grid texts: row 0 is the header ("PLL", "B19" … "B0", "HEX"), rows 1 to 6 the registers.
    [[nodiscard]] static std::string RowHeader(int row);
    [[nodiscard]] static std::string ColumnHeader(int column);
    // The field of a grid cell (rows 1..6, columns 1..21).
    [[nodiscard]] static std::size_t CellField(const CPageModel& page, int row, int column);

    [[nodiscard]] static PllTable Table(const CPageModel& page);
    // The table as a loaded file gives it: shown, nothing sent.
    static void SetTable(CPageModel& page, const PllTable& table);
    // The header of the "Select Target Board" buttons.
    [[nodiscard]] static std::uint8_t BoardHeader(const CPageModel& page);

    // Program PLL ("Write" under the grid): R1 to R6, then "Program PLL complete" or the error.
    [[nodiscard]] static ActionResult ProgramPll(CPageModel& page);
    // "Write" in "Write a Register".
    [[nodiscard]] static ActionResult WriteOneRegister(CPageModel& page);
    // "Reset": the default table, the "PLL Control" defaults, then the reset line of the target header.
    [[nodiscard]] static ActionResult Reset(CPageModel& page);
    // "Set": the serial-memory select lines.
    [[nodiscard]] static ActionResult SetMemorySelect(CPageModel& page);
    // "Read": the lock-detect lines into "LD PLL1" and "LD PLL2".
    [[nodiscard]] static ActionResult ReadLockDetect(CPageModel& page);
};

class C610Page2 {
public:
    static constexpr const char* kKey = "pll-control";
    [[nodiscard]] static PageDescription Describe();

    // "Write Reg" of "Configuration($01)": composes and sends $01, then releases "Rst PLL1" and "Rst PLL2".
    [[nodiscard]] static ActionResult WriteConfiguration(CPageModel& page);
    // "Write Reg" of the dividers: $03 to $06 with their range clamps.
    [[nodiscard]] static ActionResult WriteDividers(CPageModel& page);
    [[nodiscard]] static ActionResult CalculateMAndR(CPageModel& page);
};

class C610Page3 {
public:
    static constexpr const char* kKey = "pll-memory";
    static constexpr int kGridRows = 109;
    static constexpr int kGridColumns = 14;
    static constexpr int kHexColumn = 5;
    [[nodiscard]] static PageDescription Describe();

    // The field of an editable cell (rows 1..108, columns 5..13); the other columns are descriptions.
    [[nodiscard]] static std::size_t CellField(const CPageModel& page, int row, int column);

    [[nodiscard]] static SerialMemoryImage Image(const CPageModel& page);
    // Restores the address nibbles and shows the image.
    static void SetImage(CPageModel& page, SerialMemoryImage image);

    [[nodiscard]] static ActionResult Read(CPageModel& page);
    [[nodiscard]] static ActionResult Write(CPageModel& page);
    [[nodiscard]] static ActionResult Clear(CPageModel& page);
};

class C610Page4 {
public:
    static constexpr const char* kKey = "pll-filter";
    [[nodiscard]] static PageDescription Describe();
    [[nodiscard]] static ActionResult Calculate(CPageModel& page);
};

class C610Page5 {
public:
    static constexpr const char* kKey = "pll-calc";
    [[nodiscard]] static PageDescription Describe();

    // pll is 1 or 2.
    [[nodiscard]] static ActionResult CalculateMAndR(CPageModel& page, int pll);
    [[nodiscard]] static ActionResult WritePll(CPageModel& page, int pll);
};

}  // namespace ts8840::devices
