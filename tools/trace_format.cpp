// Texts, checks and paging of the H-WIRE trace, and the whole-trace save loop.
#include "tools/trace_format.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace ts8840::tools {

namespace {

// The note and the two header formats end each line with CR LF, as every text written to the saved
// file does; the created line ends with a blank line before the first record.
constexpr const char* kFileNote = "Note: Ordered from last H-WIRE access to first H-WIRE access\r\n\r\n";
constexpr const char* kFileNameFormat = "Trace File: %s\r\n";
constexpr const char* kFileCreatedFormat = "File created: %d/%d/%d - %02d:%02d:%02d\r\n\r\n";
// Fixed widths keep the saved lines aligned: index 0x1F and timestamp 42 print as "Trace Address
// 0x0001F Timestamp 0000000042".
constexpr const char* kFileLineFormat =
    "Trace Address 0x%05X Timestamp %010u Device %1d Operation %5s Address 0x%02X Bytes per Access %1d "
    "Access %3d of %3d Data 0x%04X\r\n";

// Formats into a 512-byte stack buffer; snprintf cuts anything longer at 511 characters and always
// ends the text with a null, so the returned string never exceeds that length.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A nonzero byte1 marks the record as a read; zero marks it as a write.
const char* Direction(const kit::TraceRecord& record) {
    return record.byte1 != 0 ? kTraceRead : kTraceWrite;
}

}  // namespace

// The eight texts follow the column order of TraceRowTexts. The "n of m" column puts byte8 before
// byte7, so byte8 = 2 and byte7 = 4 give "2 of 4".
TraceRowTexts TraceRecordTexts(const kit::TraceRecord& record, std::uint32_t index) {
    return {
        Format("0x%05X", static_cast<unsigned>(index)),
        Format("%010u", static_cast<unsigned>(record.longValue)),
        Direction(record),
        Format("%d", record.byte0),
        Format("0x%02X", static_cast<unsigned>(record.byte2)),
        Format("%d", record.byte6),
        Format("%d of %d", record.byte8, record.byte7),
        Format("0x%04X", static_cast<unsigned>(record.word)),
    };
}

// Only the index and the NO DATA columns are filled; the other six stay empty strings.
TraceRowTexts TraceNoDataTexts(std::uint32_t index) {
    TraceRowTexts texts;
    texts[0] = Format("0x%05X", static_cast<unsigned>(index));
    texts[1] = kTraceNoData;
    return texts;
}

// Accepts capital hex digits only: a lowercase letter or any other character returns at once with
// the not-hex message. Empty text never enters the loop, so it comes back valid with index 0. For
// example, "1FFFF" gives 0x1FFFF and is valid, while "20000" reaches 0x20000 and is refused.
TraceStart CheckTraceStartText(std::string_view text) {
    TraceStart start;
    std::uint32_t value = 0;
    bool tooLarge = false;
    for (char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            start.message = kTraceStartNotHexMessage;
            return start;
        }
        // Stop growing once past the range so a long text cannot wrap around into it.
        value = (value << 4) | digit;
        // Clamping to the limit keeps every later shift at or above it, and 0x20000 shifted left
        // four bits still fits in 32 bits, so the value stays too large whatever digits follow.
        if (value >= kTraceIndexLimit) {
            tooLarge = true;
            value = kTraceIndexLimit;
        }
    }
    if (tooLarge) {
        start.message = Format(kTraceStartRangeFormat, static_cast<unsigned>(kTraceIndexLimit));
        return start;
    }
    start.valid = true;
    start.index = value;
    return start;
}

std::string TraceStartText(std::uint32_t index) {
    // Five capital digits with leading zeros, to fit the five-character start field: 0x800 becomes
    // "00800".
    return Format("%05X", static_cast<unsigned>(index));
}

std::uint32_t NextTracePage(std::uint32_t start) {
    // Adding one page at the top wraps to zero: 0x1F800 + 0x800 = 0x20000, and the modulo gives 0.
    return (start + kTracePageRecords) % kTraceIndexLimit;
}

std::uint32_t PreviousTracePage(std::uint32_t start) {
    // Going back from inside the first page wraps to the top: 0x100 gives 0x100 + 0x20000 - 0x800
    // = 0x1F900, which avoids unsigned underflow.
    return start >= kTracePageRecords ? start - kTracePageRecords
                                      : start + kTraceIndexLimit - kTracePageRecords;
}

bool ReadTracePage(kit::CKitInterface& kit, std::uint32_t start, std::vector<kit::TraceRecord>* records) {
    // The buffer is sized to a full page of default records before the kit writes into its data.
    records->assign(kTracePageRecords, kit::TraceRecord{});
    std::uint32_t received = 0;
    if (!kit.ReadTrace(start, static_cast<std::uint16_t>(kTracePageRecords), records->data(), &received)) {
        // On failure the vector is left empty, so a caller never shows stale or default records.
        records->clear();
        return false;
    }
    // The kit's reported count is clamped to the page size, so it can never keep more than the
    // buffer holds; fewer records than a page marks a short page.
    records->resize(std::min<std::size_t>(received, kTracePageRecords));
    return true;
}

FileTime UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // system_clock counts Unix time, which is UTC, so flooring to days gives the UTC date, and the
    // remainder gives the time of day.
    const auto day = floor<days>(now);
    const year_month_day date{day};
    // The remainder is under one day; for example, 45296 seconds become 12:34:56.
    const hh_mm_ss time{floor<seconds>(now - day)};
    FileTime created;
    created.day = static_cast<int>(static_cast<unsigned>(date.day()));
    created.month = static_cast<int>(static_cast<unsigned>(date.month()));
    created.year = static_cast<int>(date.year());
    created.hour = static_cast<int>(time.hours().count());
    created.minute = static_cast<int>(time.minutes().count());
    created.second = static_cast<int>(time.seconds().count());
    return created;
}

std::string TraceFileHeader(std::string_view fileName, const FileTime& created) {
    std::string header = kFileNote;
    // The name is copied, never used as a format.
    const std::string name(fileName);
    std::string nameLine = kFileNameFormat;
    // The %s is swapped in with string replace, so a name holding % signs appears unchanged.
    nameLine.replace(nameLine.find("%s"), 2, name);
    header += nameLine;
    header += Format(kFileCreatedFormat, created.day, created.month, created.year, created.hour,
                     created.minute, created.second);
    return header;
}

std::string TraceFileLine(const kit::TraceRecord& record, std::uint32_t index) {
    return Format(kFileLineFormat, static_cast<unsigned>(index), static_cast<unsigned>(record.longValue),
                  record.byte0, Direction(record), static_cast<unsigned>(record.byte2), record.byte6,
                  record.byte8, record.byte7, static_cast<unsigned>(record.word));
}

TraceSaveStatus WriteWholeTrace(kit::CKitInterface& kit, std::string_view fileName, const FileTime& created,
                                const std::function<bool(std::string_view text)>& sink) {
    // The header is written first; if that write fails, the kit is never read.
    if (!sink(TraceFileHeader(fileName, created))) {
        return TraceSaveStatus::kWriteFailed;
    }
    std::vector<kit::TraceRecord> records;
    std::string text;
    // The kit addresses 0x20000 records; the loop never asks beyond them.
    for (std::uint32_t index = 0; index < kTraceIndexLimit; index += kTracePageRecords) {
        if (!ReadTracePage(kit, index, &records)) {
            return TraceSaveStatus::kKitFailed;
        }
        // The text buffer is reused, and the sink gets one call per page.
        text.clear();
        for (std::size_t i = 0; i < records.size(); ++i) {
            text += TraceFileLine(records[i], index + static_cast<std::uint32_t>(i));
        }
        // A page with no records gives empty text, which is not passed to the sink.
        if (!text.empty() && !sink(text)) {
            return TraceSaveStatus::kWriteFailed;
        }
        // A short page means the kit has no more records, so the next page start is never
        // requested.
        if (records.size() < kTracePageRecords) {
            break;
        }
    }
    return TraceSaveStatus::kDone;
}

}  // namespace ts8840::tools
