// Running register-table rows: the check of a row in its order, one row by its "Update" button, and the
// two-pass "Wr all", "Rd all" and "Wr\Rd all" with an optional pause between rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/hwire_access.h"
#include "kit/kit_interface.h"
#include "tools/register_row.h"

namespace ts8840::tools {

// The control that gets the focus after a validation message.
enum class RowField { kNone, kType, kAddress, kData };

enum class AllOperation {
    kWrite,      // "Wr all": enabled rows with a write type or none
    kRead,       // "Rd all": enabled rows with a read type or none
    kWriteRead,  // "Wr\Rd all": every enabled row
};

enum class RowStatus {
    kDone,       // the kit answered (or, for a check, the row is valid)
    kInvalid,    // message and field name the failure; nothing was sent
    kKitFailed,  // the kit did not answer as expected
    kStopped,    // an "all" operation was stopped between two rows; row names the last row run
};

struct RowResult {
    RowStatus status = RowStatus::kDone;
    std::string message;  // the validation message
    RowField field = RowField::kNone;
    int row = -1;          // 0-based index of the row concerned (the "all" operations)
    std::string readText;  // a read's value as shown
};

// Type chosen, address present and hexadecimal, and for the write types data present and hexadecimal.
[[nodiscard]] RowResult CheckRow(const RegisterRow& row);

// Validates the row, then sends it: an 8-bit write sends the low 8 bits of the data; a read gives the
// padded value in readText. "Enable" plays no part.
[[nodiscard]] RowResult RunRow(kit::CKitInterface& kit, const RegisterRow& row, std::uint8_t header);

[[nodiscard]] bool TakesRow(AllOperation operation, const RegisterRow& row);

struct AllRunOptions {
    // Pause between two rows of the second pass, in milliseconds; 0 for none.
    int delayMs = 0;
    // How to pause; empty: the calling thread sleeps. A pause may end early when a stop is asked.
    std::function<void(int ms)> sleep;
    // Asked before each row after the first and after each pause: true ends the run there with
    // kStopped (the rows already run keep their values).
    std::function<bool()> stopRequested;
    // Called after each row has run (a read's value is in rows and in the result).
    std::function<void(int row, const RowResult& result)> rowDone;
};

// First pass: every taken row is checked in row order and the first failure ends it with nothing sent.
// Second pass: every taken row runs in row order, a read's value goes into its data; the first kit
// failure ends it. The result names the offending row.
[[nodiscard]] RowResult RunAllRows(kit::CKitInterface& kit, RegisterRows& rows, AllOperation operation,
                                   std::uint8_t header, const AllRunOptions& options = {});

// The "Delay by instruction(ms)" text: up to 5 decimal digits, empty for none; anything else counts as none.
[[nodiscard]] int DelayFromText(std::string_view text);
inline constexpr std::size_t kDelayTextLimit = 5;

}  // namespace ts8840::tools
