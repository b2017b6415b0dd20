// The kit's H-WIRE trace as the "Trace" dialog and the saved trace file show it: the texts of one record,
// the start-index checks, paging, and the save loop that writes the whole trace.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_interface.h"
#include "kit/kit_types.h"

namespace ts8840::tools {

inline constexpr std::uint32_t kTracePageRecords = 2048;
// Trace indexes run from 0 to 0x1FFFF; a page start wraps around here.
inline constexpr std::uint32_t kTraceIndexLimit = 0x20000;
inline constexpr std::size_t kTraceStartTextLimit = 5;

inline constexpr const char* kTraceStartNotHexMessage = "Error - Register address must be hexadecimal";
inline constexpr const char* kTraceStartRangeFormat = "Error - Trace start address must be 0x00000 to 0x%05X";
inline constexpr const char* kSaveResultsMessage = "Error - Unable to save results";
inline constexpr const char* kTraceNoData = "NO DATA";
inline constexpr const char* kTraceRead = "Read";
inline constexpr const char* kTraceWrite = "Write";

inline constexpr int kTraceColumnCount = 8;
// Trace address, timestamp, direction, device, register address, bytes per access, "n of m", data.
using TraceRowTexts = std::array<std::string, kTraceColumnCount>;

// A record at trace index `index` as the list shows it.
[[nodiscard]] TraceRowTexts TraceRecordTexts(const kit::TraceRecord& record, std::uint32_t index);
// The row after the last record when a page came back short.
[[nodiscard]] TraceRowTexts TraceNoDataTexts(std::uint32_t index);

struct TraceStart {
    bool valid = false;
    std::uint32_t index = 0;
    std::string message;  // when not valid
};
// The start-index text: 0-9 and A-F only (empty means 0), below 0x20000.
[[nodiscard]] TraceStart CheckTraceStartText(std::string_view text);
// "%05X".
[[nodiscard]] std::string TraceStartText(std::uint32_t index);
// ">>" and "<<": one page on or back, wrapping around at 0x20000.
[[nodiscard]] std::uint32_t NextTracePage(std::uint32_t start);
[[nodiscard]] std::uint32_t PreviousTracePage(std::uint32_t start);

// Reads the page of up to 2048 records at start; records holds those received. False when the kit failed.
[[nodiscard]] bool ReadTracePage(kit::CKitInterface& kit, std::uint32_t start,
                                 std::vector<kit::TraceRecord>* records);

struct FileTime {
    int day = 1;
    int month = 1;
    int year = 1970;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
[[nodiscard]] FileTime UtcNow();

// The saved file's header, with the file's name (no folder) and its creation time; CR LF line ends.
[[nodiscard]] std::string TraceFileHeader(std::string_view fileName, const FileTime& created);
// One record's line of the saved file, CR LF ended.
[[nodiscard]] std::string TraceFileLine(const kit::TraceRecord& record, std::uint32_t index);

enum class TraceSaveStatus { kDone, kKitFailed, kWriteFailed };

// Writes the header, then reads the trace page by page from index 0 and writes a line per record, until a
// page comes back short or 0x20000 records are written. sink takes the text in pieces and returns false
// when it could not write.
[[nodiscard]] TraceSaveStatus WriteWholeTrace(kit::CKitInterface& kit, std::string_view fileName,
                                              const FileTime& created,
                                              const std::function<bool(std::string_view text)>& sink);

}  // namespace ts8840::tools
