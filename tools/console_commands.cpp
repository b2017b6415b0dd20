// The console's "table" and "trace" commands.
#include "tools/console_commands.h"

#include <fstream>

#include "tools/atomic_file.h"
#include "tools/register_set_file.h"
#include "tools/register_table.h"
#include "tools/trace_format.h"

namespace ts8840::tools {

// The path is checked with the non-throwing overload, so a missing path, a folder or a failed
// check all leave the stream unopened and end at the open message.
ConsoleStatus RunTableFile(kit::CKitInterface& kit, std::uint8_t header, const std::filesystem::path& path,
                           std::ostream& out) {
    // Only a plain file is a register-set file: a folder of that name cannot be opened as one.
    std::error_code typeError;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, typeError)) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        out << kOpenConfigMessage << std::endl;
        return ConsoleStatus::kDone;
    }
    RegisterSetFile file;
    // The line reader takes a stream read error as the end of input, so a parse that found all 40
    // rows is still refused when the stream reports bad.
    if (file.Read(in) != RegisterSetFile::ReadStatus::kComplete || in.bad()) {
        // Half a bring-up sequence is not sent: the command runs whole files only.
        out << kReadConfigMessage << std::endl;
        return ConsoleStatus::kDone;
    }
    AllRunOptions options;
    // Each row is printed as soon as it runs, so rows run before a kit failure have already
    // printed their lines; a write leaves readText empty and prints "ok".
    options.rowDone = [&out](int, const RowResult& result) {
        out << (result.readText.empty() ? kConsoleOkLine : result.readText) << std::endl;
    };
    // Read rows put their values into the loaded rows only; nothing is written back to the file.
    const RowResult result = RunAllRows(kit, file.Rows(), AllOperation::kWriteRead, header, options);
    if (result.status == RowStatus::kKitFailed) {
        return ConsoleStatus::kKitFailed;
    }
    // No stop callback is set, so kStopped cannot come back; kKitFailed returns without printing
    // so the caller stops sending.
    if (result.status == RowStatus::kInvalid) {
        out << result.message << std::endl;
    }
    return ConsoleStatus::kDone;
}

ConsoleStatus SaveWholeTrace(kit::CKitInterface& kit, const std::filesystem::path& path, std::ostream& out) {
    // This value stands if the callback never runs, so that case prints the save message instead
    // of reporting a kit failure.
    TraceSaveStatus status = TraceSaveStatus::kWriteFailed;
    const bool saved = SaveFileAtomically(path, [&](const std::function<bool(std::string_view)>& sink) {
        status = WriteWholeTrace(kit, path.filename().string(), UtcNow(), sink);
        // Any status but kDone makes the save give up, leaving the old file as it was.
        return status == TraceSaveStatus::kDone;
    });
    // Checked before printing: a kit failure prints nothing, even though the save also failed.
    if (status == TraceSaveStatus::kKitFailed) {
        return ConsoleStatus::kKitFailed;
    }
    out << (saved ? kConsoleOkLine : kSaveResultsMessage) << std::endl;
    return ConsoleStatus::kDone;
}

}  // namespace ts8840::tools
