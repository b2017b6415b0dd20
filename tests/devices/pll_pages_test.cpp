// The five PLL device pages as models on the emulated kit: grids, writes on the wire, resets, select lines,
// lock detect, serial memory, loop filter and divider calculator, driven the way the console drives them.
#include "devices/pll_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/console_device_commands.h"
#include "devices/device_catalog.h"
#include "devices/page_model.h"
#include "tests/devices/pll_test_host.h"

namespace ts8840::devices {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ts8840::testing::EmulatedKitSession;

// The frame is 0x7E, 0x03, the address byte, the high and low bytes of the 16-bit data, then the
// target header.
Bytes Write16(std::uint8_t address, std::uint16_t data, std::uint8_t header) {
    return {0x7E,  0x03, address, static_cast<std::uint8_t>(data >> 8), static_cast<std::uint8_t>(data),
            header};
}

// The parts are joined in order, so expectations read in the order the writes go out.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class PllPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit must be open and running before the pages are made, since the page actions talk
        // to it.
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_host.Kit()));
        // The host passed in records the messages, sleeps, failures and target header that the
        // tests check.
        m_pages = MakeChipPages(*FindChip(m_chips, "pll"), m_host);
        ASSERT_EQ(m_pages.size(), 5u);
        // Any bytes sent while setting up are discarded, so each test sees only the traffic of its
        // own actions.
        EmulatedKitSession::ClearHostBytes();
    }

    // Pages are found by their description key. A missing key records a failure and returns the
    // first page, so the test goes on without a null dereference.
    CPageModel& Page(const std::string& key) {
        for (const auto& page : m_pages) {
            if (page->Description().key == key) {
                return *page;
            }
        }
        ADD_FAILURE() << "no page " << key;
        return *m_pages.front();
    }

    // As the console sets a field: typed, then the focus leaves it; lists by their item's text.
    void Set(const std::string& key, const std::string& name, const std::string& text) {
        CPageModel& page = Page(key);
        const auto ref = page.FindField(name);
        ASSERT_TRUE(ref.has_value()) << name;
        const FieldDescription& field = page.Description().fields[ref->index];
        // List items are matched by their text and selected by index, so a list takes effect only
        // through UserSelect.
        if (field.kind == FieldKind::kList) {
            for (std::size_t i = 0; i < field.items.size(); ++i) {
                if (field.items[i].text == text) {
                    EXPECT_EQ(page.UserSelect(ref->index, static_cast<int>(i)), ActionResult::kDone);
                    return;
                }
            }
            ADD_FAILURE() << "no item " << text;
            return;
        }
        if (field.kind == FieldKind::kCheckBox) {
            // Only the text "1" checks the box, and any other text clears it.
            EXPECT_EQ(page.UserSetCheck(ref->index, text == "1"), ActionResult::kDone);
            return;
        }
        // The value takes effect on leaving the field, as in the console. That is why refused text
        // reverts instead of staying.
        page.UserSetText(*ref, text);
        (void)page.UserLeaveField(*ref);
    }

    std::string Show(const std::string& key, const std::string& name) {
        CPageModel& page = Page(key);
        const auto ref = page.FindField(name);
        if (!ref) {
            ADD_FAILURE() << "no field " << name;
            return {};
        }
        return page.ValueText(*ref);
    }

    // A missing button records a failure and reports kDone, so the calling test does not also fail
    // on the result.
    ActionResult Press(const std::string& key, const std::string& name) {
        CPageModel& page = Page(key);
        const auto button = page.FindButton(name);
        if (!button) {
            ADD_FAILURE() << "no button " << name;
            return ActionResult::kDone;
        }
        return page.Press(*button);
    }

    std::string Reg(const std::string& key, std::uint8_t address) {
        CPageModel& page = Page(key);
        std::uint32_t value = 0;
        // Register addresses the page does not have read as "none", as register 7 does on the
        // grid.
        if (!page.GetRegister(address, &value)) {
            return "none";
        }
        // The text comes from the page's own register description, so the grid shows five hex
        // digits for 20 bits.
        return RegisterText(*page.Description().FindRegister(address), value);
    }

    EmulatedKitSession m_session;
    testing::RecordingHost m_host;
    std::vector<ChipEntry> m_chips = DeviceChips();
    std::vector<std::unique_ptr<CPageModel>> m_pages;
};

// ---- Register Control ----

TEST_F(PllPagesTest, FreshGridShowsTheDefaultTable) {
    EXPECT_EQ(Show("pll-regs", "R1($01) HEX"), "E0000");
    EXPECT_EQ(Show("pll-regs", "R3($03) HEX"), "00002");
    EXPECT_EQ(Show("pll-regs", "R4($04) HEX"), "00002");
    EXPECT_EQ(Show("pll-regs", "R6($06) HEX"), "00000");
    EXPECT_EQ(Show("pll-regs", "R1($01) B19"), "1");
    EXPECT_EQ(Show("pll-regs", "R1($01) B18"), "1");
    EXPECT_EQ(Show("pll-regs", "R1($01) B17"), "1");
    EXPECT_EQ(Show("pll-regs", "R1($01) B16"), "0");
    EXPECT_EQ(Show("pll-regs", "R3($03) B1"), "1");
    EXPECT_EQ(Reg("pll-regs", 1), "E0000");
    EXPECT_EQ(Reg("pll-regs", 7), "none");
    // Column 1 is B19, counting down to B0 in column 20, and column 21 is the hex cell.
    EXPECT_EQ(C610Page1::RowHeader(2), "R2($02)");
    EXPECT_EQ(C610Page1::ColumnHeader(1), "B19");
    EXPECT_EQ(C610Page1::ColumnHeader(21), "HEX");
}

// The address byte puts the register number in the high nibble and bits 16–19 of the value in the
// low nibble, and the data carries bits 0–15. So R3 = 0x00002 goes out as 0x30 with data 0x0002,
// and R1 = 0xE0000 goes out as 0x1E with data 0x0000.
TEST_F(PllPagesTest, RowWritesSendTheRegisterNumberAndTopBitsInTheAddressByte) {
    EXPECT_EQ(Press("pll-regs", "Write#3"), ActionResult::kDone);
    EXPECT_EQ(Press("pll-regs", "Write"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x30, 0x0002, 1), Write16(0x1E, 0x0000, 1)}));
}

struct CellCase {
    const char* name;
    const char* cell;
    const char* text;
    const char* r2;  // R2 afterwards
};

class PllGridCellTest : public PllPagesTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(PllGridCellTest, EditsTheRegister) {
    // R2 starts at 0x00010 (only bit 4) so every case edits a known value, and a refused edit
    // leaves exactly 00010.
    Set("pll-regs", "R2($02) HEX", "00010");
    Set("pll-regs", GetParam().cell, GetParam().text);
    EXPECT_EQ(Show("pll-regs", "R2($02) HEX"), GetParam().r2);
    EXPECT_EQ(Reg("pll-regs", 2), GetParam().r2);
}

// Hex input keeps the low 20 bits, so FFFFFF becomes FFFFF. Lower case is shown in upper case. A
// bit cell accepts only 0 or 1, so setting B19 gives 80010 and clearing B4 gives 00000.
INSTANTIATE_TEST_SUITE_P(Cases, PllGridCellTest,
                         ::testing::Values(CellCase{"HexValue", "R2($02) HEX", "12345", "12345"},
                                           CellCase{"HexKeepsTwentyBits", "R2($02) HEX", "FFFFFF", "FFFFF"},
                                           CellCase{"HexLowerCase", "R2($02) HEX", "abcde", "ABCDE"},
                                           CellCase{"HexRefusesOtherText", "R2($02) HEX", "12G", "00010"},
                                           CellCase{"BitSet", "R2($02) B19", "1", "80010"},
                                           CellCase{"BitCleared", "R2($02) B4", "0", "00000"},
                                           CellCase{"BitRefusesTwo", "R2($02) B0", "2", "00010"},
                                           CellCase{"BitRefusesText", "R2($02) B0", "x", "00010"}),
                         [](const ::testing::TestParamInfo<CellCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PllPagesTest, HexCellSetsEveryBitCell) {
    Set("pll-regs", "R2($02) HEX", "12345");
    std::string bits;
    for (int column = 1; column <= 20; ++column) {
        bits += Show("pll-regs", GridCellName("R2($02)", C610Page1::ColumnHeader(column)));
    }
    // 0x12345 as 20 bits, most significant first, is 0001 0010 0011 0100 0101.
    EXPECT_EQ(bits, "00010010001101000101");
}

struct SingleWriteCase {
    const char* name;
    const char* address;
    const char* data;
    const char* message;  // empty: sent
};

class PllSingleWriteTest : public PllPagesTest, public ::testing::WithParamInterface<SingleWriteCase> {};

// The single write checks the address, then the data, and a refusal sends nothing. The R3 grid row
// stays 00002 either way, so this write does not change the grid.
TEST_P(PllSingleWriteTest, ChecksAddressThenData) {
    Set("pll-regs", "Register Address", GetParam().address);
    Set("pll-regs", "Register Data", GetParam().data);
    EXPECT_EQ(Press("pll-regs", "Write#8"), ActionResult::kDone);
    if (std::string(GetParam().message).empty()) {
        EXPECT_TRUE(m_host.messages.empty());
        EXPECT_EQ(EmulatedKitSession::HostBytes(), Write16(0x30, 0xABCD, 1));
    } else {
        ASSERT_EQ(m_host.messages.size(), 1u);
        EXPECT_EQ(m_host.messages[0].caption, "Error");
        EXPECT_EQ(m_host.messages[0].text, GetParam().message);
        EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
    }
    EXPECT_EQ(Show("pll-regs", "R3($03) HEX"), "00002");
}

// Only addresses 1 to 6 are accepted. An empty field is reported before the hex check. Lower-case
// letters count as not hexadecimal here, unlike the grid's hex cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, PllSingleWriteTest,
    ::testing::Values(
        SingleWriteCase{"Sent", "3", "ABCD", ""},
        SingleWriteCase{"AddressSeven", "7", "1", "Error - Register address out of range"},
        SingleWriteCase{"AddressZero", "0", "1", "Error - Register address out of range"},
        SingleWriteCase{"AddressEmpty", "", "1", "Error - A null register address is not valid"},
        SingleWriteCase{"AddressLowerCase", "a", "1", "Error - Register address must be hexadecimal"},
        SingleWriteCase{"DataEmpty", "3", "", "Error - Null register data is not valid"},
        SingleWriteCase{"DataLowerCase", "3", "ab", "Error - Register data must be hexadecimal"}),
    [](const ::testing::TestParamInfo<SingleWriteCase>& info) { return std::string(info.param.name); });

// The cases show the typing filter: a lone G leaves 0, "45" keeps only the first digit, and the
// data drops the G and keeps four digits.
TEST_F(PllPagesTest, AddressAndDataFieldsKeepTheirTypingRules) {
    Set("pll-regs", "Register Address", "G");
    EXPECT_EQ(Show("pll-regs", "Register Address"), "0");
    Set("pll-regs", "Register Address", "45");
    EXPECT_EQ(Show("pll-regs", "Register Address"), "4");
    Set("pll-regs", "Register Data", "12G345");
    EXPECT_EQ(Show("pll-regs", "Register Data"), "1234");
}

TEST_F(PllPagesTest, ProgramPllSendsR1ToR6AndReports) {
    // R5 = 0x5ABCD goes out as address 0x55 with data 0xABCD, the fifth of the six writes.
    Set("pll-regs", "R5($05) HEX", "5ABCD");
    EXPECT_EQ(Press("pll-regs", "Write#7"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write16(0x1E, 0x0000, 1), Write16(0x20, 0x0000, 1), Write16(0x30, 0x0002, 1),
                      Write16(0x40, 0x0002, 1), Write16(0x55, 0xABCD, 1), Write16(0x60, 0x0000, 1)}));
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].caption, "Program PLL");
    EXPECT_EQ(m_host.messages[0].text, "Program PLL complete");
}

TEST_F(PllPagesTest, ProgramPllFailureReportsBoth) {
    // The emulated kit stops two commands from now, so the third register write of the program
    // fails.
    kitsim_set_stop_after(kitsim_commands_seen() + 2);
    EXPECT_EQ(Press("pll-regs", "Write#7"), ActionResult::kKitFailed);
    EXPECT_EQ(m_host.communicationFailures, 1);
    // The kit failure is counted once and reported with a single error text, and the result is
    // kKitFailed.
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Error - Cannot load the table into the PLL"});
}

TEST_F(PllPagesTest, HeaderButtonsChooseTheWriteHeaderAndTheSheetHeader) {
    // Choosing the header item sets the host's target header, and the next write carries that
    // header as its last byte.
    Set("pll-regs", "Select Target Board", "H-WIRE Header 2");
    EXPECT_EQ(m_host.targetHeader, 2);
    EXPECT_EQ(Press("pll-regs", "Write"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Write16(0x1E, 0x0000, 2));
}

TEST_F(PllPagesTest, SetDrivesTheSelectLines) {
    Set("pll-regs", "S1 - S4", "B");
    EXPECT_EQ(Press("pll-regs", "Set"), ActionResult::kDone);
    // With header 1 the select lines are driven through port 2. The 50 ms sleep follows setting
    // them.
    EXPECT_EQ(kitsim_port_config(2), 0x1066);
    EXPECT_EQ(kitsim_port_value(2), 0x0819);
    EXPECT_EQ(m_host.sleeps, std::vector<int>{50});

    m_host.targetHeader = 2;
    Set("pll-regs", "S1 - S4", "F");
    EXPECT_EQ(Press("pll-regs", "Set"), ActionResult::kDone);
    EXPECT_EQ(kitsim_port_config(1), 0x86F0);
    // With header 2 the lines move to port 1, where S1–S4 = F is 15 × 2048 = 0x7800, added to the
    // kept 0x0100.
    EXPECT_EQ(kitsim_port_value(1), 0x7900);  // $0100 kept, F × 2048
}

// Reset restores the defaults of both the grid and the control page, then configures the port and
// drives the reset bit high, low and high, with one 200 ms sleep.
TEST_F(PllPagesTest, ResetRestoresBothPagesAndPulsesTheResetLine) {
    Set("pll-regs", "R1($01) HEX", "00000");
    Set("pll-control", "Pwr PLL1", "1");
    EXPECT_EQ(Press("pll-regs", "Reset"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-regs", "R1($01) HEX"), "E0000");
    EXPECT_EQ(Show("pll-control", "Pwr PLL1"), "0");
    const Bytes config = {0x7E, 0x1B, 0x02, 0x86, 0xF0};
    const Bytes high = {0x7E, 0x1C, 0x02, 0x00, 0x01};
    const Bytes low = {0x7E, 0x1C, 0x02, 0x00, 0x00};
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({config, high, low, high}));
    EXPECT_EQ(m_host.sleeps, std::vector<int>{200});
}

TEST_F(PllPagesTest, ResetOfHeaderTwoUsesPortOne) {
    m_host.targetHeader = 2;
    EXPECT_EQ(Press("pll-regs", "Reset"), ActionResult::kDone);
    // With header 2 the reset line is bit 0x0100 of port 1, where header 1 uses bit 0x0001 of port
    // 2.
    const Bytes config = {0x7E, 0x1B, 0x01, 0x10, 0x66};
    const Bytes high = {0x7E, 0x1C, 0x01, 0x01, 0x00};
    const Bytes low = {0x7E, 0x1C, 0x01, 0x00, 0x00};
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({config, high, low, high}));
}

struct LockCase {
    const char* name;
    std::uint8_t header;
    std::uint16_t inputs;
    const char* ld1;
    const char* ld2;
};

class PllLockTest : public PllPagesTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PllLockTest, ShowsEachLockLine) {
    m_host.targetHeader = GetParam().header;
    // The lock lines are read from port 2 for header 1 and from port 1 for header 2.
    kitsim_set_port_inputs(GetParam().header == 1 ? 2 : 1, GetParam().inputs);
    EXPECT_EQ(Press("pll-regs", "Read"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-regs", "LD PLL1"), GetParam().ld1);
    EXPECT_EQ(Show("pll-regs", "LD PLL2"), GetParam().ld2);
}

// For header 1 only bits 0x0200 (PLL1) and 0x0400 (PLL2) matter: 0xF9FF, which has every other bit
// set, shows no lock. For header 2 the bits are 0x0002 and 0x0004.
INSTANTIATE_TEST_SUITE_P(Cases, PllLockTest,
                         ::testing::Values(LockCase{"Header1Pll1", 1, 0x0200, "L", " "},
                                           LockCase{"Header1Pll2", 1, 0x0400, " ", "L"},
                                           LockCase{"Header1Both", 1, 0x0600, "L", "L"},
                                           LockCase{"Header1None", 1, 0xF9FF, " ", " "},
                                           LockCase{"Header2Pll1", 2, 0x0002, "L", " "},
                                           LockCase{"Header2Both", 2, 0x0006, "L", "L"}),
                         [](const ::testing::TestParamInfo<LockCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PllPagesTest, TableFileOfTheDefaultsRestoresThem) {
    CPageModel& page = Page("pll-regs");
    // The table goes through the 1024-byte encoding and back into the page without the kit, so no
    // bytes are sent.
    const std::vector<std::uint8_t> saved = EncodePllTable(C610Page1::Table(page));
    EXPECT_EQ(saved.size(), 1024u);
    Set("pll-regs", "R1($01) HEX", "12345");
    Set("pll-regs", "R6($06) B0", "1");
    C610Page1::SetTable(page, DecodePllTable(saved));
    EXPECT_EQ(Show("pll-regs", "R1($01) HEX"), "E0000");
    EXPECT_EQ(Show("pll-regs", "R6($06) HEX"), "00000");
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// ---- PLL Control ----

TEST_F(PllPagesTest, ControlDefaultsComposeAndSend) {
    // The control page composes R1 and R2 from its fields, and the defaults give E0000 and 00503.
    EXPECT_EQ(Reg("pll-control", 1), "E0000");
    EXPECT_EQ(Reg("pll-control", 2), "00503");
    EXPECT_EQ(Show("pll-control", "Crystal Strength"), "Strong  (7)");
    EXPECT_EQ(Show("pll-control", "CP 1 Current"), "4mA");
    EXPECT_EQ(Show("pll-control", "CP 2 Current"), "1mA");
    EXPECT_EQ(Show("pll-control", "Divider 1"), "2");
    EXPECT_EQ(Show("pll-control", "VCO Frequency: unit"), "MHz");
    EXPECT_EQ(Press("pll-control", "Write Reg"), ActionResult::kDone);
    EXPECT_EQ(Press("pll-control", "Write Reg#2"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x1E, 0x0000, 1), Write16(0x20, 0x0503, 1)}));
}

struct ControlFieldCase {
    const char* name;
    const char* field;
    const char* value;
    const char* r1;
    const char* r2;
};

class PllControlFieldTest : public PllPagesTest, public ::testing::WithParamInterface<ControlFieldCase> {};

TEST_P(PllControlFieldTest, ComposesIntoItsBits) {
    Set("pll-control", GetParam().field, GetParam().value);
    EXPECT_EQ(Reg("pll-control", 1), GetParam().r1);
    EXPECT_EQ(Reg("pll-control", 2), GetParam().r2);
}

// Each field changes only its own bits. For example, the crystal strength sits in bits 17–19, so
// Strong (7) gives 7 << 17 = 0xE0000 and Weak clears them. Rst PLL1 is 0x4000 and Pwr PLL2 is
// 0x0800.
INSTANTIATE_TEST_SUITE_P(
    Cases, PllControlFieldTest,
    ::testing::Values(ControlFieldCase{"MuxLd1Fv1IsCodeFour", "MUX O/P LD1", "FV1", "E0040", "00503"},
                      ControlFieldCase{"MuxLd2Fv2IsCodeFour", "MUX O/P LD2", "FV2", "E0004", "00503"},
                      ControlFieldCase{"CrystalWeak", "Crystal Strength", "Weak (0)", "00000", "00503"},
                      ControlFieldCase{"RstPll1", "Rst PLL1", "1", "E4000", "00503"},
                      ControlFieldCase{"PwrPll2", "Pwr PLL2", "1", "E0800", "00503"},
                      ControlFieldCase{"DigDivider2", "Dig Divider PLL2", "1", "E0008", "00503"},
                      ControlFieldCase{"FastLockTimer60", "Fast Lock Timer", "60", "E0000", "F0503"},
                      ControlFieldCase{"BandGap1Low", "Band Gap Current 1", "Low current", "E0000", "0C503"},
                      ControlFieldCase{"Cp2Polarity", "CP2 Pol +ve/-ve", "1", "E0000", "00513"}),
    [](const ::testing::TestParamInfo<ControlFieldCase>& info) { return std::string(info.param.name); });

TEST_F(PllPagesTest, ResetBitsGoOutOncePerPress) {
    // Rst PLL1 is 0x4000 and Rst PLL2 is 0x2000, so the first write carries 0x6000. The boxes then
    // clear, and the second write carries 0x0000.
    Set("pll-control", "Rst PLL1", "1");
    Set("pll-control", "Rst PLL2", "1");
    EXPECT_EQ(Press("pll-control", "Write Reg"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-control", "Rst PLL1"), "0");
    EXPECT_EQ(Show("pll-control", "Rst PLL2"), "0");
    EXPECT_EQ(Press("pll-control", "Write Reg"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x1E, 0x6000, 1), Write16(0x1E, 0x0000, 1)}));
}

TEST_F(PllPagesTest, AutoWriteOfAResetBitReleasesTheButtonAsWriteRegDoes) {
    // With auto-write each change sends its register at once. The reset bit is released after its
    // write, so the Pwr PLL1 write carries 0x1000 without 0x4000.
    Page("pll-control").SetAutoWrite(true);
    Set("pll-control", "Rst PLL1", "1");
    EXPECT_EQ(Show("pll-control", "Rst PLL1"), "0");
    Set("pll-control", "Pwr PLL1", "1");
    Set("pll-control", "CP2 Pol +ve/-ve", "1");
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write16(0x1E, 0x4000, 1), Write16(0x1E, 0x1000, 1), Write16(0x20, 0x0513, 1)}));
}

TEST_F(PllPagesTest, SettingRegisterOneSelectsItems) {
    // Items are read back from the bits. In 0x2C7F3, bits 17–19 hold 1 (Medium), Rst PLL1 at
    // 0x4000 is set and Rst PLL2 at 0x2000 is clear.
    ASSERT_TRUE(Page("pll-control").SetRegister(1, 0x2C7F3));
    EXPECT_EQ(Show("pll-control", "Crystal Strength"), "Medium (1)");
    EXPECT_EQ(Show("pll-control", "Rst PLL1"), "1");
    EXPECT_EQ(Show("pll-control", "Rst PLL2"), "0");
    EXPECT_EQ(Show("pll-control", "Prescaler PLL2"), "1");
    EXPECT_EQ(Show("pll-control", "MUX O/P LD1"), "3-state");  // code 7 has no item
    EXPECT_EQ(Show("pll-control", "MUX O/P LD2"), "3-state");  // code 3 neither
    EXPECT_EQ(Show("pll-control", "Dig Divider PLL1"), "1");
}

// Out-of-range dividers are clamped before sending. Divider 1 = 1 goes out as 2, and Divider 2 =
// 70000 becomes 65536 = 0x10000, sent as address 0x41 with data 0. Main divider 1 goes out as
// 0xFFFFF. Main divider 2 = 71200 = 0x11620 is in range. Each clamp adds one message, in field
// order.
TEST_F(PllPagesTest, DividerWriteClampsWithItsMessages) {
    Set("pll-control", "Divider 1", "1");
    Set("pll-control", "Divider 2", "70000");
    Set("pll-control", "Main Divider 1", "2000000");
    Set("pll-control", "Main Divider 2", "71200");
    EXPECT_EQ(Press("pll-control", "Write Reg#3"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(),
              (std::vector<std::string>{"Error - Reference Divider 1 value out of range",
                                        "Error - Reference Divider 2 value out of range",
                                        "Error - Main Divider 1 Register value out of range"}));
    EXPECT_EQ(m_host.messages[0].caption, "TS8840");
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x30, 0x0002, 1), Write16(0x41, 0x0000, 1),
                                                       Write16(0x5F, 0xFFFF, 1), Write16(0x61, 0x1620, 1)}));
    EXPECT_EQ(Show("pll-control", "Divider 1"), "2");
    EXPECT_EQ(Show("pll-control", "Divider 2"), "65536");
}

TEST_F(PllPagesTest, DividerWriteStopsAtTheFirstFailure) {
    // The kit stops after one more command, so the R3 write goes through, the R4 write fails and
    // R5 and R6 are never sent.
    kitsim_set_stop_after(kitsim_commands_seen() + 1);
    EXPECT_EQ(Press("pll-control", "Write Reg#3"), ActionResult::kKitFailed);
    EXPECT_EQ(m_host.communicationFailures, 1);
    const Bytes bytes = EmulatedKitSession::HostBytes();
    EXPECT_EQ(bytes, Concat({Write16(0x30, 0x0002, 1), Write16(0x40, 0x0002, 1)}));
}

TEST_F(PllPagesTest, ControlCalculatorShowsMAndR) {
    // The page's defaults are 120 MHz, 20 KHz and 10, which give M = 6000 and R = 500 as in the
    // calculator's ControlPageDefaults case.
    EXPECT_EQ(Press("pll-control", "Calculate M and R"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-control", "M="), "6000");
    EXPECT_EQ(Show("pll-control", "R="), "500");
    EXPECT_TRUE(m_host.messages.empty());
}

// ---- Program Serial Memory ----

TEST_F(PllPagesTest, ClearShowsTheAddressNibblesAndProgramsTheMemory) {
    // The memory is prefilled with 0xEE so that any byte Clear leaves alone shows up.
    for (std::uint8_t i = 0; i < 108; ++i) {
        kitsim_set_eeprom_byte(1, i, 0xEE);
    }
    EXPECT_EQ(Press("pll-memory", "Clear"), ActionResult::kDone);
    // After Clear every byte is zero except the first byte of each register group. Bytes 0, 3, 6,
    // 9, 12 and 60 hold the register numbers 1 to 6 in their high nibble, in both the grid and the
    // emulated memory.
    for (int byte = 0; byte < 108; ++byte) {
        const char* expected = "0x00";
        switch (byte) {
            case 0:
                expected = "0x10";
                break;
            case 3:
                expected = "0x20";
                break;
            case 6:
                expected = "0x30";
                break;
            case 9:
                expected = "0x40";
                break;
            case 12:
                expected = "0x50";
                break;
            case 60:
                expected = "0x60";
                break;
            default:
                break;
        }
        EXPECT_EQ(Show("pll-memory", std::to_string(byte) + " HEX"), expected) << byte;
        EXPECT_EQ(kitsim_get_eeprom_byte(1, byte),
                  static_cast<std::uint8_t>(std::stoi(std::string(expected).substr(2), nullptr, 16)))
            << byte;
    }
    EXPECT_EQ(Show("pll-memory", "0 B4"), "1");
    EXPECT_EQ(Show("pll-memory", "0 B3"), "0");
    // Programming shows the computed clock divide setting in lower case.
    EXPECT_EQ(Show("pll-memory", "Clk. Divide Setting"), "e0c8");
    EXPECT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].caption, "Reset Serial Memory");
    EXPECT_EQ(m_host.messages[0].text, "Reset Serial Memory complete");
    // The command, then the paced blocks: 00, 36, 32 + 32 + 32 + 12 image bytes.
    const Bytes bytes = EmulatedKitSession::HostBytes();
    // The 108 image bytes go out as blocks of 32, 32, 32 and 12, each preceded by its length byte,
    // which gives 33 × 3 + 13.
    ASSERT_EQ(bytes.size(), 3u + 2 + 2 + 33 * 3 + 13);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), (Bytes{0x7E, 0x1E, 0x01, 0x01, 0x00, 0x01, 0x36}));
    EXPECT_EQ(bytes[7], 32);
    EXPECT_EQ(bytes[8], 0x10);
    // The length of the last block sits after the 7 leading bytes and the three 33-byte blocks.
    EXPECT_EQ(bytes[7 + 33 * 3], 12);
}

struct MemoryCellCase {
    const char* name;
    const char* cell;
    const char* text;
    const char* shownCell;
    const char* shown;
};

class PllMemoryCellTest : public PllPagesTest, public ::testing::WithParamInterface<MemoryCellCase> {};

// Cell edits change only the page's image and send nothing to the kit.
TEST_P(PllMemoryCellTest, EditsTheImage) {
    Set("pll-memory", GetParam().cell, GetParam().text);
    EXPECT_EQ(Show("pll-memory", GetParam().shownCell), GetParam().shown);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// Byte 0 keeps its register number, so 0x05 shows as 0x15, while byte 15 keeps what is typed. Hex
// input with or without the 0x prefix is padded to two digits in upper case. 0xA7 is 1010 0111, so
// its B6 is 0. A bit given 2 is ignored. Any edit puts the address nibbles back, as at byte 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, PllMemoryCellTest,
    ::testing::Values(MemoryCellCase{"Byte0GetsItsRegisterNumberBack", "0 HEX", "0x05", "0 HEX", "0x15"},
                      MemoryCellCase{"Byte15KeepsWhatIsTyped", "15 HEX", "0x05", "15 HEX", "0x05"},
                      MemoryCellCase{"ShortHexWithPrefix", "15 HEX", "0x5", "15 HEX", "0x05"},
                      MemoryCellCase{"HexWithoutPrefix", "20 HEX", "a7", "20 HEX", "0xA7"},
                      MemoryCellCase{"HexShowsItsBits", "20 HEX", "A7", "20 B6", "0"},
                      MemoryCellCase{"BitSetsTheByte", "15 B3", "1", "15 HEX", "0x08"},
                      MemoryCellCase{"BitGivenTwoIsIgnored", "15 B3", "2", "15 HEX", "0x00"},
                      MemoryCellCase{"BitGivenTwoShowsItsOldValue", "15 B3", "2", "15 B3", "0"},
                      MemoryCellCase{"OtherBytesStay", "15 B3", "1", "16 HEX", "0x00"},
                      MemoryCellCase{"AnyEditPutsTheAddressNibblesBack", "15 B3", "1", "60 HEX", "0x60"},
                      MemoryCellCase{"RefusedHexStays", "15 HEX", "zz", "15 HEX", "0x00"}),
    [](const ::testing::TestParamInfo<MemoryCellCase>& info) { return std::string(info.param.name); });

TEST_F(PllPagesTest, ReadShowsTheMemory) {
    kitsim_set_eeprom_byte(1, 107, 0xA5);
    kitsim_set_eeprom_byte(1, 0, 0x07);
    EXPECT_EQ(Press("pll-memory", "Read"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-memory", "107 HEX"), "0xA5");
    EXPECT_EQ(Show("pll-memory", "107 B7"), "1");
    EXPECT_EQ(Show("pll-memory", "107 B6"), "0");
    // Read also forces the register number into byte 0, so a 0x07 in memory shows as 0x17.
    EXPECT_EQ(Show("pll-memory", "0 HEX"), "0x17");
    // Every one of the 108 bytes is read with its own four-byte command.
    EXPECT_EQ(EmulatedKitSession::HostBytes().size(), 108u * 4);
}

TEST_F(PllPagesTest, MemoryUsesTheHeaderOfTheRegisterControlButtons) {
    Set("pll-regs", "Select Target Board", "H-WIRE Header 2");
    // The memory page follows the header chosen on the Register Control page, not the host's
    // target header, so it reads memory bank 2.
    m_host.targetHeader = 1;
    kitsim_set_eeprom_byte(2, 50, 0x3C);
    EXPECT_EQ(Press("pll-memory", "Read"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-memory", "50 HEX"), "0x3C");
}

struct FrequencyCase {
    const char* name;
    const char* frequency;
    const char* message;
    const char* setting;
};

class PllMemoryFrequencyTest : public PllPagesTest, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(PllMemoryFrequencyTest, IsCheckedBeforeProgramming) {
    Set("pll-memory", "Frequency (MHz)", GetParam().frequency);
    EXPECT_EQ(Press("pll-memory", "Write"), ActionResult::kDone);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].text, GetParam().message);
    EXPECT_EQ(Show("pll-memory", "Clk. Divide Setting"), GetParam().setting);
    // A refused frequency leaves the setting at the upper-case E0C8 and sends nothing, while a
    // successful program rewrites it in lower case.
    EXPECT_EQ(EmulatedKitSession::HostBytes().empty(), std::string(GetParam().setting) == "E0C8");
}

// The accepted range is 4.0 to 24.576 inclusive. Text with a unit suffix fails the range check
// instead of getting its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PllMemoryFrequencyTest,
    ::testing::Values(
        FrequencyCase{"Default", "19.2", "Program Serial Memory complete", "e0c8"},
        FrequencyCase{"Lowest", "4.0", "Program Serial Memory complete", "e029"},
        FrequencyCase{"Highest", "24.576", "Program Serial Memory complete", "e100"},
        FrequencyCase{"Empty", "", "Error - A null input frequency is not valid", "E0C8"},
        FrequencyCase{"Zero", "0", "Error - Input frequency must be in range 4.0 to 24.576", "E0C8"},
        FrequencyCase{"TooHigh", "24.6", "Error - Input frequency must be in range 4.0 to 24.576", "E0C8"},
        FrequencyCase{"NotANumber", "19.2MHz", "Error - Input frequency must be in range 4.0 to 24.576",
                      "E0C8"}),
    [](const ::testing::TestParamInfo<FrequencyCase>& info) { return std::string(info.param.name); });

TEST_F(PllPagesTest, RefusedProgrammingIsReported) {
    // The emulated kit refuses one block. That is reported as a load error, not counted as a
    // communication failure.
    kitsim_set_refuse_block(3);
    EXPECT_EQ(Press("pll-memory", "Write"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Error - Unable to load the table into the Eeprom"});
    EXPECT_EQ(m_host.communicationFailures, 0);
    kitsim_set_refuse_block(0);
    // A wrong completion answer on Clear gives its own reset error.
    kitsim_set_wrong_completion(1);
    m_host.messages.clear();
    EXPECT_EQ(Press("pll-memory", "Clear"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Error - Unable to reset the Eeprom"});
}

TEST_F(PllPagesTest, MemoryImageFileRoundTrip) {
    CPageModel& page = Page("pll-memory");
    Set("pll-memory", "15 HEX", "5A");
    Set("pll-memory", "107 HEX", "C3");
    const std::vector<std::uint8_t> saved = EncodeSerialMemoryImage(C610Page3::Image(page));
    EXPECT_EQ(saved.size(), 1024u);
    EXPECT_EQ(Press("pll-memory", "Clear"), ActionResult::kDone);
    C610Page3::SetImage(page, DecodeSerialMemoryImage(saved));
    EXPECT_EQ(Show("pll-memory", "15 HEX"), "0x5A");
    EXPECT_EQ(Show("pll-memory", "107 HEX"), "0xC3");
    // Byte 0 comes back as 0x10, the register-number nibble that Clear and the image both hold.
    EXPECT_EQ(Show("pll-memory", "0 HEX"), "0x10");
}

// ---- PLL Loop Filter ----

TEST_F(PllPagesTest, LoopFilterDefaultsAndTheAchievedLine) {
    // Before any calculation the output units show the uF fallback of a zero value.
    EXPECT_EQ(Show("pll-filter", "C1 unit"), "uF");
    EXPECT_EQ(Press("pll-filter", "Calculate"), ActionResult::kDone);
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(Show("pll-filter", "C1"), "0.293055");
    EXPECT_EQ(Show("pll-filter", "C1 unit"), "nF");
    EXPECT_EQ(Show("pll-filter", "R1"), "7.651057");
    EXPECT_EQ(Show("pll-filter", "R1 unit"), "Kohm");
    EXPECT_EQ(Show("pll-filter", "T2"), "105.850208");
    EXPECT_EQ(Show("pll-filter", "T2 unit"), "us");
    EXPECT_EQ(Show("pll-filter", "Achieved"), "Achieved: loop bandwidth 2.996 KHz, phase margin 35.3\u00B0");

    Set("pll-filter", "Loop Bandwidth", "0");
    EXPECT_EQ(Press("pll-filter", "Calculate"), ActionResult::kDone);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].caption, "Error");
    EXPECT_EQ(m_host.messages[0].text, "fn must be different than 0");
    // A refused calculation keeps the previous outputs but empties the achieved line.
    EXPECT_EQ(Show("pll-filter", "C1"), "0.293055");
    EXPECT_EQ(Show("pll-filter", "Achieved"), "");
}

TEST_F(PllPagesTest, LoopFilterWarnsAboutThePhaseAndGoesOn) {
    // A 90° margin shows the phase warning, and the design still finishes, here with the desired
    // frequency in KHz.
    Set("pll-filter", "Desired Phase Margin", "90");
    Set("pll-filter", "Desired Frequency unit", "KHz");
    EXPECT_EQ(Press("pll-filter", "Calculate"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"phi must e other value"});
    EXPECT_NE(Show("pll-filter", "C1"), "");
}

// ---- PLLs Calc ----

TEST_F(PllPagesTest, WritePll1WithTheDefaults) {
    EXPECT_EQ(Press("pll-calc", "Write PLL1"), ActionResult::kDone);
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(Show("pll-calc", "M1="), "71200");
    EXPECT_EQ(Show("pll-calc", "R1="), "1536");
    // M = 71200 = 0x11620 goes into R5 as address 0x51 with data 0x1620, and R = 1536 = 0x600 goes
    // into R3 as 0x30 with 0x0600.
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x30, 0x0600, 1), Write16(0x51, 0x1620, 1)}));
}

TEST_F(PllPagesTest, Pll2GroupHasItsOwnFields) {
    EXPECT_EQ(Show("pll-calc", "VCO Frequency:#2"), "180");
    EXPECT_EQ(Press("pll-calc", "Calculate M and R#2"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-calc", "M2="), "1800");
    EXPECT_EQ(Show("pll-calc", "R2="), "192");
    // Calculating the PLL2 group leaves the PLL1 results at 0.
    EXPECT_EQ(Show("pll-calc", "M1="), "0");
    m_host.targetHeader = 2;
    EXPECT_EQ(Press("pll-calc", "Write PLL2"), ActionResult::kDone);
    // R2 = 192 = 0xC0 goes to R4 and M2 = 1800 = 0x708 goes to R6, both with header 2.
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x40, 0x00C0, 2), Write16(0x60, 0x0708, 2)}));
}

// 0.0125 MHz over 12.5 KHz gives R = 1, which is shown as computed but clamped to 2 when written.
// Each step adds its own message.
TEST_F(PllPagesTest, ReferenceOfOneIsShownThenWrittenAsTwo) {
    Set("pll-calc", "Reference Frequency:", "0.0125");
    EXPECT_EQ(Press("pll-calc", "Write PLL1"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), (std::vector<std::string>{"Error - Invalid M and R result",
                                                        "Error - Reference Divider 1 value out of range"}));
    EXPECT_EQ(Show("pll-calc", "R1="), "1");
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write16(0x30, 0x0002, 1), Write16(0x51, 0x1620, 1)}));
}

struct CalcMessageCase {
    const char* name;
    const char* comparison;
    const char* caption;
    const char* message;
};

class PllCalcMessageTest : public PllPagesTest, public ::testing::WithParamInterface<CalcMessageCase> {};

TEST_P(PllCalcMessageTest, RefusesAndWritesNothing) {
    Set("pll-calc", "Comparison Frequency:", GetParam().comparison);
    EXPECT_EQ(Press("pll-calc", "Write PLL1"), ActionResult::kDone);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].caption, GetParam().caption);
    EXPECT_EQ(m_host.messages[0].text, GetParam().message);
    // Both refusals use the information icon and leave M1 at 0.
    EXPECT_EQ(m_host.messages[0].icon, link::MessageIcon::Information);
    EXPECT_EQ(Show("pll-calc", "M1="), "0");
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PllCalcMessageTest,
    ::testing::Values(CalcMessageCase{"Exponent", "1e3", "Input Error", "Input a real number"},
                      CalcMessageCase{"Zero", "0", "Warning", "Division by 0"}),
    [](const ::testing::TestParamInfo<CalcMessageCase>& info) { return std::string(info.param.name); });

TEST_F(PllPagesTest, CommaComparisonIsAccepted) {
    Set("pll-calc", "Comparison Frequency:", "12,5");
    EXPECT_EQ(Press("pll-calc", "Calculate M and R"), ActionResult::kDone);
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(Show("pll-calc", "M1="), "71200");
}

TEST_F(PllPagesTest, SmallMIsShownWithTheRangeMessage) {
    Set("pll-calc", "VCO Frequency:", "5");
    EXPECT_EQ(Press("pll-calc", "Calculate M and R"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Error - Invalid M and R result"});
    EXPECT_EQ(Show("pll-calc", "M1="), "400");
}

// ---- The chip ----

TEST_F(PllPagesTest, ChipOffersItsFivePagesInTabOrder) {
    const ChipEntry* chip = FindChip(m_chips, "pll");
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->name, "PLL device");
    std::vector<std::string> titles;
    for (const std::string& key : chip->pageKeys) {
        titles.push_back(DescribePage(key)->title);
    }
    EXPECT_EQ(chip->pageKeys,
              (std::vector<std::string>{"pll-regs", "pll-control", "pll-memory", "pll-filter", "pll-calc"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Register Control", "PLL Control", "Program Serial Memory",
                                                "PLL Loop Filter", "PLLs Calc"}));
}

TEST_F(PllPagesTest, WriteAllOfTheControlPageDoesWhatItsButtonsDo) {
    Set("pll-control", "Rst PLL2", "1");
    Set("pll-control", "Divider 1", "1");
    EXPECT_EQ(Page("pll-control").WriteAll(), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Error - Reference Divider 1 value out of range"});
    EXPECT_EQ(Show("pll-control", "Rst PLL2"), "0");
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write16(0x1E, 0x2000, 1), Write16(0x20, 0x0503, 1), Write16(0x30, 0x0002, 1),
                      Write16(0x40, 0x0002, 1), Write16(0x50, 0x0000, 1), Write16(0x60, 0x0000, 1)}));
}

TEST_F(PllPagesTest, WriteAllOfTheGridWritesR1ToR6) {
    EXPECT_EQ(Page("pll-regs").WriteAll(), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes().size(), 6u * 6);
    EmulatedKitSession::ClearHostBytes();
    EXPECT_EQ(Page("pll-memory").WriteAll(), ActionResult::kDone);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// ---- The emulated PLL device ----

TEST_F(PllPagesTest, ProgramThenReadShowsTheLockedPll) {
    ASSERT_EQ(kitsim_set_target_chip(1, "pll"), 1);
    // 0x1000 in R1 powers PLL1, and R3 and R5 hold R = 1536 and M = 71200, the 890 MHz values from
    // 19.2 MHz in the divider tests.
    Set("pll-regs", "R1($01) HEX", "E1000");  // PLL 1 powered
    Set("pll-regs", "R3($03) HEX", "00600");  // R 1536
    Set("pll-regs", "R5($05) HEX", "11620");  // M 71200: 890 MHz
    EXPECT_EQ(Press("pll-regs", "Write#7"), ActionResult::kDone);
    EXPECT_EQ(Press("pll-regs", "Read"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-regs", "LD PLL1"), "L");
    EXPECT_EQ(Show("pll-regs", "LD PLL2"), " ");
    // The kit's general reset clears the device as well.
    ASSERT_TRUE(m_host.Kit().GeneralReset(1));
    EXPECT_EQ(Press("pll-regs", "Read"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-regs", "LD PLL1"), " ");
}

TEST_F(PllPagesTest, ResetReloadsTheDeviceFromTheProgrammedMemory) {
    ASSERT_EQ(kitsim_set_target_chip(1, "pll"), 1);
    // The cells follow the three-byte layout seen in Clear. R1 comes from bytes 0–2, R3 from 6–8
    // (0x00600), R4 from 9–11 (0x000C0), R5 from 12–14 (0x11620) and R6 from 60–62 (0x00708).
    const std::vector<std::pair<const char*, const char*>> bytes = {
        {"0 HEX", "0E"},  {"1 HEX", "18"},  {"6 HEX", "00"},  {"7 HEX", "06"},
        {"10 HEX", "00"}, {"11 HEX", "C0"}, {"12 HEX", "01"}, {"13 HEX", "16"},
        {"14 HEX", "20"}, {"61 HEX", "07"}, {"62 HEX", "08"}};
    for (const auto& [cell, value] : bytes) {
        Set("pll-memory", cell, value);
    }
    EXPECT_EQ(Press("pll-memory", "Write"), ActionResult::kDone);
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Program Serial Memory complete"});
    EXPECT_EQ(Press("pll-regs", "Read"), ActionResult::kDone);
    // Programming the memory alone does not load the device. Only the Reset press makes it load
    // its registers from the memory and lock both PLLs.
    EXPECT_EQ(Show("pll-regs", "LD PLL1"), " ");
    EXPECT_EQ(Press("pll-regs", "Reset"), ActionResult::kDone);
    EXPECT_EQ(Press("pll-regs", "Read"), ActionResult::kDone);
    EXPECT_EQ(Show("pll-regs", "LD PLL1"), "L");
    EXPECT_EQ(Show("pll-regs", "LD PLL2"), "L");
}

TEST_F(PllPagesTest, ConsoleNamesGridCellsAndShowsTwentyBitRegisters) {
    // The second argument is a callback taking an int, and here it does nothing.
    CDeviceConsole console(m_host.Kit(), [](int) {});
    std::ostringstream out;
    const auto run = [&console, &out](const std::string& line) {
        std::vector<std::string> words = SplitConsoleWords(line);
        const std::string command = words.front();
        words.erase(words.begin());
        EXPECT_EQ(RunDeviceCommand(console, command, words, out), DeviceCommandStatus::kDone);
    };
    run("reg pll-control 01");
    run("reg pll-regs 03");
    run("set pll-regs \"R2($02) HEX\" 12345");
    run("show pll-regs \"R2($02) B16\"");
    run("show pll-regs \"R1($01) B19\"");
    run("setreg pll-regs 04 ABCDE");
    run("show pll-regs \"R4($04) HEX\"");
    run("set pll-memory \"0 B3\" 2");
    run("show pll-memory \"0 HEX\"");
    run("press pll-regs Write#8");
    // Each command prints one line, with set answering "ok". B16 of 0x12345 is 1. A memory bit
    // given 2 is ignored, so byte 0 stays 0x10. The Write#8 refusal is printed even though the
    // command itself reports kDone.
    EXPECT_EQ(out.str(),
              "E0000\n00002\nok\n1\n1\nok\nABCDE\nok\n0x10\nError - A null register address is not valid\n");
}

TEST_F(PllPagesTest, ConsoleDrivesTheEmulatedDeviceToLock) {
    ASSERT_EQ(kitsim_set_target_chip(1, "pll"), 1);
    CDeviceConsole console(m_host.Kit(), [](int) {});
    std::ostringstream out;
    // Write PLL1 sends the default dividers, and setting R1 to E1000 then powers PLL1, so only LD
    // PLL1 shows a lock.
    for (const char* line :
         {"press pll-calc \"Write PLL1\"", "setreg pll-regs 01 E1000", "press pll-regs Write",
          "press pll-regs Read", "show pll-regs \"LD PLL1\"", "show pll-regs \"LD PLL2\""}) {
        std::vector<std::string> words = SplitConsoleWords(line);
        const std::string command = words.front();
        words.erase(words.begin());
        EXPECT_EQ(RunDeviceCommand(console, command, words, out), DeviceCommandStatus::kDone) << line;
    }
    EXPECT_EQ(out.str(), "ok\nok\nok\nok\nL\n \n");
}

}  // namespace
}  // namespace ts8840::devices
