// Register-table rows: checks, single runs and the two-pass "all" operations.
#include "tools/register_table.h"

#include <chrono>
#include <thread>

namespace ts8840::tools {

namespace {

// The row index stays -1; RunAllRows sets it for the row concerned.
RowResult Invalid(std::string message, RowField field) {
    RowResult result;
    result.status = RowStatus::kInvalid;
    result.message = std::move(message);
    result.field = field;
    return result;
}

// Maps the kit's result onto a row result, choosing which field gets the focus: an invalid address
// focuses the address, invalid data the data. A completed access keeps the default kDone status
// and copies readText.
RowResult FromAccess(const kit::AccessResult& access) {
    switch (access.status) {
        case kit::AccessStatus::kInvalidAddress:
            return Invalid(access.message, RowField::kAddress);
        case kit::AccessStatus::kInvalidData:
            return Invalid(access.message, RowField::kData);
        case kit::AccessStatus::kKitFailed: {
            RowResult result;
            result.status = RowStatus::kKitFailed;
            return result;
        }
        case kit::AccessStatus::kDone:
            break;
    }
    RowResult result;
    result.readText = access.readText;
    return result;
}

}  // namespace

// Checks run in order type, address, data, and the first failure is returned, so a row with no
// type and a bad address reports only the type. Data is checked only for write types: a read row
// with "XYZ" in data passes. A valid row returns the default result (kDone, no field).
RowResult CheckRow(const RegisterRow& row) {
    if (row.type == RegisterType::kNone) {
        return Invalid(kit::kSelectTypeMessage, RowField::kType);
    }
    if (std::string message = kit::CheckAddressText(row.address); !message.empty()) {
        return Invalid(std::move(message), RowField::kAddress);
    }
    if (IsWriteType(row.type)) {
        if (std::string message = kit::CheckDataText(row.data); !message.empty()) {
            return Invalid(std::move(message), RowField::kData);
        }
    }
    return {};
}

// Only the type is checked here; the address and data checks happen inside the kit calls and come
// back through FromAccess as kInvalid.
RowResult RunRow(kit::CKitInterface& kit, const RegisterRow& row, std::uint8_t header) {
    if (row.type == RegisterType::kNone) {
        return Invalid(kit::kSelectTypeMessage, RowField::kType);
    }
    const bool eightBit = IsEightBitType(row.type);
    if (IsWriteType(row.type)) {
        return FromAccess(kit::WriteRegisterText(kit, row.address, row.data, eightBit, header));
    }
    return FromAccess(kit::ReadRegisterText(kit, row.address, eightBit, header));
}

// A row with no type is taken by every operation, so the first pass refuses it with the
// select-type message. For example, an enabled kRead8 row is skipped by kWrite, while an enabled
// kNone row is taken and fails CheckRow on its type.
bool TakesRow(AllOperation operation, const RegisterRow& row) {
    if (!row.enabled) {
        return false;
    }
    switch (operation) {
        case AllOperation::kWrite:
            return !IsReadType(row.type);
        case AllOperation::kRead:
            return !IsWriteType(row.type);
        case AllOperation::kWriteRead:
            return true;
    }
    // Reached only by a value outside the three listed operations.
    return false;
}

RowResult RunAllRows(kit::CKitInterface& kit, RegisterRows& rows, AllOperation operation, std::uint8_t header,
                     const AllRunOptions& options) {
    // Stays -1 when no row is taken: the second pass then does not run and the result is kDone
    // with row -1.
    int lastTaken = -1;
    for (int r = 0; r < kRegisterRowCount; ++r) {
        const RegisterRow& row = rows[static_cast<std::size_t>(r)];
        if (!TakesRow(operation, row)) {
            continue;
        }
        RowResult check = CheckRow(row);
        if (check.status != RowStatus::kDone) {
            check.row = r;
            return check;
        }
        lastTaken = r;
    }
    int lastRun = -1;
    // Stopping at lastTaken lets the pause test below know which row is the last.
    for (int r = 0; r <= lastTaken; ++r) {
        RegisterRow& row = rows[static_cast<std::size_t>(r)];
        if (!TakesRow(operation, row)) {
            continue;
        }
        // lastRun >= 0 keeps the stop question from being asked before the first row. Example:
        // rows 2 and 5 are taken and a stop is asked before row 5; the result is kStopped with row
        // 2.
        if (lastRun >= 0 && options.stopRequested && options.stopRequested()) {
            RowResult stopped;
            stopped.status = RowStatus::kStopped;
            stopped.row = lastRun;
            return stopped;
        }
        RowResult result = RunRow(kit, row, header);
        result.row = r;
        // Rows run before the failure keep their effects, and read rows keep the values already
        // written into their data.
        if (result.status != RowStatus::kDone) {
            return result;
        }
        if (IsReadType(row.type)) {
            // Because rows is passed by non-const reference, the caller's table shows the value
            // that was read.
            row.data = result.readText;
        }
        lastRun = r;
        if (options.rowDone) {
            options.rowDone(r, result);
        }
        // The pause separates two rows; after the last one nothing follows that could need it.
        if (options.delayMs > 0 && r < lastTaken) {
            if (options.sleep) {
                options.sleep(options.delayMs);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
            }
        }
    }
    // A full run reports the last taken row, or -1 when none was taken.
    RowResult done;
    done.row = lastTaken;
    return done;
}

// Five digits at most, so the largest value, 99999, fits in an int. For example, "250" gives 250,
// while "25a", "123456" and "" all give 0.
int DelayFromText(std::string_view text) {
    if (text.size() > kDelayTextLimit) {
        return 0;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace ts8840::tools
