// Register-table rows: the check in its order with the control to focus, which rows each "all"
// operation takes, the delay field, and rows run on the emulated kit (single rows, the two passes).
#include "tools/register_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/emulated_kit.h"

namespace ts8840::tools {
namespace {

// One row and the first failure CheckRow must report for it: its status, message text and the
// field to focus.
struct CheckCase {
    const char* name;
    RegisterRow row;
    RowStatus status;
    std::string message;
    RowField field;
};

class RowCheck : public ::testing::TestWithParam<CheckCase> {};

// CheckRow checks in a fixed order: type first, then empty address, non-hex address, then for
// write rows empty data and non-hex data. It stops at the first failure, so a row that is wrong
// everywhere reports only the type.
TEST_P(RowCheck, FirstFailureInOrder) {
    const RowResult result = CheckRow(GetParam().row);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.message, GetParam().message);
    EXPECT_EQ(result.field, GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowCheck,
                         ::testing::Values(CheckCase{"NoTypeBeforeAnything",
                                                     {"", "", RegisterType::kNone, "", true},
                                                     RowStatus::kInvalid,
                                                     "Error - Select H-WIRE register type",
                                                     RowField::kType},
                                           CheckCase{"EmptyAddress",
                                                     {"", "", RegisterType::kWrite8, "", true},
                                                     RowStatus::kInvalid,
                                                     "Error - A null register address is not valid",
                                                     RowField::kAddress},
                                           CheckCase{"AddressNotHex",
                                                     {"", "1G", RegisterType::kRead16, "", true},
                                                     RowStatus::kInvalid,
                                                     "Error - Register address must be hexadecimal",
                                                     RowField::kAddress},
                                           CheckCase{"WriteWithoutData",
                                                     {"", "1F", RegisterType::kWrite16, "", true},
                                                     RowStatus::kInvalid,
                                                     "Error - Null register data is not valid",
                                                     RowField::kData},
                                           CheckCase{"WriteDataNotHex",
                                                     {"", "1F", RegisterType::kWrite8, "XY", true},
                                                     RowStatus::kInvalid,
                                                     "Error - Register data must be hexadecimal",
                                                     RowField::kData},
                                           CheckCase{"ReadIgnoresData",
                                                     {"", "1F", RegisterType::kRead8, "XY", true},
                                                     RowStatus::kDone,
                                                     "",
                                                     RowField::kNone},
                                           CheckCase{"WideDataInEightBitWrite",
                                                     {"", "1F", RegisterType::kWrite8, "1234", true},
                                                     RowStatus::kDone,
                                                     "",
                                                     RowField::kNone},
                                           CheckCase{"AddressZero",
                                                     {"", "0", RegisterType::kWrite16, "0", false},
                                                     RowStatus::kDone,
                                                     "",
                                                     RowField::kNone}),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

struct TakeCase {
    const char* name;
    RegisterType type;
    bool enabled;
    bool write;
    bool read;
    bool writeRead;
};

class RowTaking : public ::testing::TestWithParam<TakeCase> {};

// Write-all takes write rows, read-all takes read rows, and write/read-all takes both. A row with
// no type is taken by every operation, so its missing type is reported instead of silently
// skipped. A disabled row is never taken.
TEST_P(RowTaking, ByOperation) {
    const RegisterRow row{"", "1F", GetParam().type, "", GetParam().enabled};
    EXPECT_EQ(TakesRow(AllOperation::kWrite, row), GetParam().write);
    EXPECT_EQ(TakesRow(AllOperation::kRead, row), GetParam().read);
    EXPECT_EQ(TakesRow(AllOperation::kWriteRead, row), GetParam().writeRead);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowTaking,
    ::testing::Values(TakeCase{"Write16", RegisterType::kWrite16, true, true, false, true},
                      TakeCase{"Write8", RegisterType::kWrite8, true, true, false, true},
                      TakeCase{"Read16", RegisterType::kRead16, true, false, true, true},
                      TakeCase{"Read8", RegisterType::kRead8, true, false, true, true},
                      TakeCase{"NoTypeTakenByAll", RegisterType::kNone, true, true, true, true},
                      TakeCase{"NotEnabled", RegisterType::kWrite8, false, false, false, false}),
    [](const ::testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

struct DelayCase {
    const char* name;
    std::string text;
    int ms;
};

class DelayField : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayField, Milliseconds) {
    // DelayFromText accepts plain decimal text of up to five digits, 0 to 99999. An empty field,
    // "100000", "1.5" and "-5" all give 0.
    EXPECT_EQ(DelayFromText(GetParam().text), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayField,
    ::testing::Values(DelayCase{"Empty", "", 0}, DelayCase{"Zero", "0", 0}, DelayCase{"Some", "250", 250},
                      DelayCase{"Largest", "99999", 99999}, DelayCase{"TooLong", "100000", 0},
                      DelayCase{"NotDecimal", "1.5", 0}, DelayCase{"Negative", "-5", 0}),
    [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

// The list texts follow the type codes minus one: index 0 is kRead16 (code 01), index 2 is kRead8
// and index 3 is kWrite8. Index -1 gives kNone. Only 8-bit writes limit data to 2 digits; every
// other type, none included, allows 4.
TEST(RegisterTypes, ListTextsCaptionsAndLimits) {
    EXPECT_STREQ(kRegisterTypeTexts[0], "16 bit Rd");
    EXPECT_STREQ(kRegisterTypeTexts[3], "8 bit Wr");
    EXPECT_STREQ(UpdateCaption(RegisterType::kNone), "X");
    EXPECT_STREQ(UpdateCaption(RegisterType::kRead8), "R");
    EXPECT_STREQ(UpdateCaption(RegisterType::kWrite16), "W");
    EXPECT_EQ(DataLimit(RegisterType::kWrite8), 2u);
    EXPECT_EQ(DataLimit(RegisterType::kRead16), 4u);
    EXPECT_EQ(DataLimit(RegisterType::kNone), 4u);
    EXPECT_EQ(TypeFromListIndex(-1), RegisterType::kNone);
    EXPECT_EQ(TypeFromListIndex(2), RegisterType::kRead8);
}

using Bytes = std::vector<std::uint8_t>;
using ts8840::testing::EmulatedKitSession;

class RegisterTableKit : public ::testing::Test {
protected:
    void SetUp() override {
        // OpenRunning must succeed before anything else, because every test talks to m_kit.
        // ClearHostBytes comes last so HostBytes holds only what the test body sends.
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        // Scales the emulated kit's timeouts to one hundredth.
        kitsim_set_timeout_scale(0.01);
        EmulatedKitSession::ClearHostBytes();
    }

    // Declared before m_kit, so it is constructed before the interface and destroyed after it.
    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    // 40 rows, value-initialised, so every row a test does not set is empty.
    RegisterRows m_rows{};
};

TEST_F(RegisterTableKit, EightBitRowWritesTheLowByteOfWideData) {
    // RunRow runs the row it is given even though enabled is false. Of data "1234" only the low
    // byte 0x34 goes out, after address 0x1F, and the register holds 0x34.
    const RowResult result = RunRow(m_kit, {"", "1F", RegisterType::kWrite8, "1234", false}, 1);
    EXPECT_EQ(result.status, RowStatus::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), (Bytes{0x7E, 0x02, 0x1F, 0x34, 0x01}));
    EXPECT_EQ(kitsim_get_register(1, 0x1F), 0x34);
}

TEST_F(RegisterTableKit, SixteenBitRowOnHeaderTwo) {
    // The last argument chooses which header's registers are written. Register 0x10 changes on
    // header 2, while the same address on header 1 stays 0.
    const RowResult result = RunRow(m_kit, {"", "10", RegisterType::kWrite16, "BEEF", false}, 2);
    EXPECT_EQ(result.status, RowStatus::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), (Bytes{0x7E, 0x03, 0x10, 0xBE, 0xEF, 0x02}));
    EXPECT_EQ(kitsim_get_register(2, 0x10), 0xBEEF);
    EXPECT_EQ(kitsim_get_register(1, 0x10), 0);
}

TEST_F(RegisterTableKit, ReadRowsGivePaddedValues) {
    kitsim_set_register(1, 0x20, 0x0005);
    kitsim_set_register(1, 0x21, 0x00FF);
    // Read values come back as upper-case hex padded to the type's width: 16-bit 5 gives "0005",
    // and 8-bit 255 gives "FF".
    EXPECT_EQ(RunRow(m_kit, {"", "20", RegisterType::kRead16, "", false}, 1).readText, "0005");
    EXPECT_EQ(RunRow(m_kit, {"", "21", RegisterType::kRead8, "", false}, 1).readText, "FF");
}

TEST_F(RegisterTableKit, InvalidRowSendsNothing) {
    // A row that fails CheckRow returns the check's result and sends no bytes at all.
    const RowResult result = RunRow(m_kit, {"", "1F", RegisterType::kWrite8, "", false}, 1);
    EXPECT_EQ(result.status, RowStatus::kInvalid);
    EXPECT_EQ(result.message, "Error - Null register data is not valid");
    EXPECT_EQ(result.field, RowField::kData);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

TEST_F(RegisterTableKit, ReadAllTakesOnlyTheReadRow) {
    kitsim_set_register(1, 0x30, 0x1234);
    m_rows[0] = {"write", "31", RegisterType::kWrite8, "AA", true};
    m_rows[1] = {"read", "30", RegisterType::kRead16, "", true};
    // Read-all sends only the read row's frame. The value read is stored back into that row's data
    // as "1234", while the write row keeps "AA" and its register stays 0.
    const RowResult result = RunAllRows(m_kit, m_rows, AllOperation::kRead, 1);
    EXPECT_EQ(result.status, RowStatus::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), (Bytes{0x7E, 0x05, 0x30, 0x01}));
    EXPECT_EQ(m_rows[1].data, "1234");
    EXPECT_EQ(m_rows[0].data, "AA");
    EXPECT_EQ(kitsim_get_register(1, 0x31), 0);
}

TEST_F(RegisterTableKit, WriteReadAllRunsEveryEnabledRowInOrder) {
    m_rows[0] = {"", "01", RegisterType::kWrite16, "0102", true};
    m_rows[1] = {"", "02", RegisterType::kWrite8, "03", false};
    m_rows[2] = {"", "01", RegisterType::kRead8, "", true};
    m_rows[39] = {"", "04", RegisterType::kWrite8, "05", true};
    std::vector<int> done;
    AllRunOptions options;
    // rowDone receives the index of each row run. Here that is 0, 2 and 39: row 1 is disabled and
    // the rows in between are empty and disabled.
    options.rowDone = [&done](int row, const RowResult&) { done.push_back(row); };
    const RowResult result = RunAllRows(m_kit, m_rows, AllOperation::kWriteRead, 1, options);
    EXPECT_EQ(result.status, RowStatus::kDone);
    EXPECT_EQ(done, (std::vector<int>{0, 2, 39}));
    EXPECT_EQ(EmulatedKitSession::HostBytes(), (Bytes{0x7E, 0x03, 0x01, 0x01, 0x02, 0x01, 0x7E, 0x04, 0x01,
                                                      0x01, 0x7E, 0x02, 0x04, 0x05, 0x01}));
    EXPECT_EQ(m_rows[2].data, "02");
}

// A bad row placed among good ones, the operation that takes it, and the failure it must produce.
struct FirstPassCase {
    const char* name;
    AllOperation operation;
    RegisterRow bad;
    std::string message;
    RowField field;
};

class RegisterTableFirstPass : public RegisterTableKit,
                               public ::testing::WithParamInterface<FirstPassCase> {};

// RunAllRows checks every row the operation takes before sending anything. The bad row at index 7
// stops the run even though rows 0 and 1 are valid and come first: rowDone never fires and no
// bytes go out. result.row holds the failing index.
TEST_P(RegisterTableFirstPass, StopsBeforeAnythingIsSent) {
    m_rows[0] = {"good", "1F", RegisterType::kWrite8, "A5", true};
    m_rows[1] = {"good", "1E", RegisterType::kRead8, "", true};
    m_rows[7] = GetParam().bad;
    std::vector<int> done;
    AllRunOptions options;
    options.rowDone = [&done](int row, const RowResult&) { done.push_back(row); };
    const RowResult result = RunAllRows(m_kit, m_rows, GetParam().operation, 1, options);
    EXPECT_EQ(result.status, RowStatus::kInvalid);
    EXPECT_EQ(result.message, GetParam().message);
    EXPECT_EQ(result.field, GetParam().field);
    EXPECT_EQ(result.row, 7);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterTableFirstPass,
                         ::testing::Values(FirstPassCase{"WriteAllNoType",
                                                         AllOperation::kWrite,
                                                         {"", "10", RegisterType::kNone, "", true},
                                                         "Error - Select H-WIRE register type",
                                                         RowField::kType},
                                           FirstPassCase{"ReadAllNoType",
                                                         AllOperation::kRead,
                                                         {"", "10", RegisterType::kNone, "", true},
                                                         "Error - Select H-WIRE register type",
                                                         RowField::kType},
                                           FirstPassCase{"WriteAllDataNotHex",
                                                         AllOperation::kWrite,
                                                         {"", "10", RegisterType::kWrite16, "12G4", true},
                                                         "Error - Register data must be hexadecimal",
                                                         RowField::kData},
                                           FirstPassCase{"WriteReadAllEmptyAddress",
                                                         AllOperation::kWriteRead,
                                                         {"", "", RegisterType::kRead16, "", true},
                                                         "Error - A null register address is not valid",
                                                         RowField::kAddress}),
                         [](const ::testing::TestParamInfo<FirstPassCase>& info) {
                             return std::string(info.param.name);
                         });

// The row with an empty address is a read, and write-all does not take it, so it is never checked.
// The disabled row is skipped the same way, and the run completes.
TEST_F(RegisterTableKit, BadRowNotTakenDoesNotStopTheRun) {
    m_rows[0] = {"", "1F", RegisterType::kWrite8, "A5", true};
    m_rows[1] = {"", "", RegisterType::kRead8, "", true};    // a read: "Wr all" leaves it
    m_rows[2] = {"", "", RegisterType::kWrite8, "", false};  // not enabled
    EXPECT_EQ(RunAllRows(m_kit, m_rows, AllOperation::kWrite, 1).status, RowStatus::kDone);
    EXPECT_EQ(kitsim_get_register(1, 0x1F), 0xA5);
}

TEST_F(RegisterTableKit, PauseBetweenRowsNotAfterTheLast) {
    m_rows[3] = {"", "01", RegisterType::kWrite8, "01", true};
    m_rows[5] = {"", "02", RegisterType::kWrite8, "02", true};
    m_rows[9] = {"", "03", RegisterType::kWrite8, "03", true};
    std::vector<int> pauses;
    AllRunOptions options;
    options.delayMs = 250;
    // The injected sleep records each pause instead of waiting. Three rows run, and the pause
    // falls only between rows, giving two pauses of 250 ms each.
    options.sleep = [&pauses](int ms) { pauses.push_back(ms); };
    EXPECT_EQ(RunAllRows(m_kit, m_rows, AllOperation::kWrite, 1, options).status, RowStatus::kDone);
    EXPECT_EQ(pauses, (std::vector<int>{250, 250}));
}

TEST_F(RegisterTableKit, KitFailureNamesTheRowAndStops) {
    m_rows[0] = {"", "01", RegisterType::kWrite8, "11", true};
    m_rows[1] = {"", "02", RegisterType::kWrite8, "22", true};
    m_rows[2] = {"", "03", RegisterType::kWrite8, "33", true};
    // The emulated kit stops answering after one more command. Row 0 writes 0x11, row 1 fails and
    // is named in result.row, and row 2 is never sent, so register 3 stays 0.
    kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()) + 1);
    const RowResult result = RunAllRows(m_kit, m_rows, AllOperation::kWrite, 1);
    EXPECT_EQ(result.status, RowStatus::kKitFailed);
    EXPECT_EQ(result.row, 1);
    EXPECT_EQ(kitsim_get_register(1, 0x01), 0x11);
    EXPECT_EQ(kitsim_get_register(1, 0x03), 0);
}

}  // namespace
}  // namespace ts8840::tools
