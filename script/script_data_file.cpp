// Reading and writing the script's data files: the RIFF wave layout, big-endian word files, and text lines.
#include "script/script_data_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <limits>
#include <vector>

namespace ts8840::script {
namespace {

// Both extensions are searched anywhere in the name, not only at its end, so "take.wav.txt" counts
// as a wave file.
constexpr std::string_view kWaveExtension = ".wav";
constexpr std::string_view kBinaryExtension = ".bin";
constexpr std::string_view kBlanks = " \t\r\n\f\v";
constexpr char kComment = ';';
// A text item ending in these two characters is written without them and without the line end, so
// the next item continues the same line.
constexpr std::string_view kNoLineEnd = "\\c";
constexpr std::string_view kLineEnd = "\r\n";

// ParseScanFormat refuses a wider width, so "%1000d" gives no format at all.
constexpr std::size_t kMaxScanWidth = 999;
constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kBitsPerSample = 16;
// Sixteen bytes of PCM description plus the two-byte extra-size field, which WaveHeader writes as
// 0.
constexpr std::uint32_t kFmtChunkBytes = 18;
// A "fmt " chunk is read whole; one longer than this is no 16-bit PCM description.
constexpr std::uint32_t kMaxFmtChunkBytes = 1024;
// The data size written when a wave file is created, before the true count is known: 10 samples.
constexpr std::uint32_t kInitialDataBytes = 20;
// RIFF size = data size + this: "WAVE", the 8-byte "fmt " header with its 18 bytes, the 8-byte "data" header.
constexpr std::uint32_t kRiffOverhead = 38;
// The data size is capped so that data size plus kRiffOverhead still fits the 32-bit RIFF size
// field; WriteItem refuses any sample past it.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kRiffOverhead;
// Item counts are reported as 32-bit values, so larger counts are clamped to this.
constexpr std::uint64_t kMaxItems = std::numeric_limits<std::uint32_t>::max();

// Little-endian: the bytes {0x34, 0x12} give 0x1234.
std::uint16_t Le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

// Only the low 16 bits of value are stored, least significant byte first.
void PutLe16(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* bytes, std::uint32_t value) {
    PutLe16(bytes, value & 0xFFFF);
    PutLe16(bytes + 2, value >> 16);
}

// True only when all count bytes arrived; a short read at the end of the stream gives false.
bool ReadBytes(std::istream& stream, std::uint8_t* bytes, std::size_t count) {
    stream.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream.gcount()) == count;
}

// Size of a seekable stream; false when it cannot be told.
bool StreamSize(std::istream& stream, std::uint64_t* size) {
    // On success the stream is left back at its start, which the openers rely on before their
    // first read.
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (!stream || end < 0) {
        return false;
    }
    stream.seekg(0, std::ios::beg);
    *size = static_cast<std::uint64_t>(end);
    return static_cast<bool>(stream);
}

// The next character of a stream buffer, or eof. A file's buffer throws when the system's read fails: the
// stream is then marked bad and the read ends there.
int NextChar(std::istream& stream, std::streambuf* buffer) {
    try {
        return buffer->sbumpc();
    } catch (const std::exception&) {
        stream.setstate(std::ios::badbit);
        return std::char_traits<char>::eof();
    }
}

// One line (without its line end); the part beyond the length limit is skipped. False at the end and on a
// read error (the stream is then bad).
bool ReadLine(std::istream& stream, std::string* line) {
    // A file ending in "\n" gives no extra empty line: the end then comes with nothing read, and
    // the answer is false. A last line without "\n" still counts. A "\r" stays in the line;
    // DataLineContent trims it as a blank.
    line->clear();
    std::streambuf* buffer = stream.rdbuf();
    if (buffer == nullptr || stream.bad()) {
        return false;
    }
    bool any = false;
    for (;;) {
        const int c = NextChar(stream, buffer);
        if (c == std::char_traits<char>::eof()) {
            return any;
        }
        any = true;
        if (c == '\n') {
            return true;
        }
        // Characters past kMaxLineLength are dropped, but reading goes on up to the line end so
        // the next call starts on the next line.
        if (line->size() < DataFileReader::kMaxLineLength) {
            line->push_back(static_cast<char>(c));
        }
    }
}

// -1 marks a character that is no digit; letters count only for hexadecimal.
int DigitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hexadecimal && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hexadecimal && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only a regular file opens: a folder or a device named like a data file gives the open failure.
std::unique_ptr<std::istream> OpenInput(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code form does not throw: a missing or unreadable path just reads as not regular.
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!file->is_open()) {
        return nullptr;
    }
    return file;
}

}  // namespace

// ".wav" must start after the first character, so a name that begins with ".wav" does not count;
// ".bin" may stand anywhere. Everything else is read as text.
DataFileKind DataFileKindOf(std::string_view name) {
    if (name.size() > 1 && name.substr(1).find(kWaveExtension) != std::string_view::npos) {
        return DataFileKind::kWave;
    }
    if (name.find(kBinaryExtension) != std::string_view::npos) {
        return DataFileKind::kBinary;
    }
    return DataFileKind::kText;
}

// Accepts a trimmed "%", an optional width of 1 to 999, an optional hh, h or l, and exactly one of
// d, u, x or X. For example " %4hx " gives width 4 and hexadecimal. Width 0 means no limit.
std::optional<ScanFormat> ParseScanFormat(std::string_view format) {
    const std::size_t first = format.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    format = format.substr(first, format.find_last_not_of(kBlanks) - first + 1);
    if (format.empty() || format.front() != '%') {
        return std::nullopt;
    }
    std::size_t pos = 1;
    ScanFormat scan;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        scan.width = scan.width * 10 + static_cast<std::size_t>(format[pos] - '0');
        if (scan.width > kMaxScanWidth) {
            return std::nullopt;
        }
        ++pos;
    }
    // Digits that add up to 0, as in "%0d" or "%00x", are refused, since width 0 is reserved for
    // "no width given".
    if (pos > 1 && scan.width == 0) {
        return std::nullopt;
    }
    // The size modifiers are only skipped: every value is read as 16 bits whatever they say.
    if (format.substr(pos, 2) == "hh") {
        pos += 2;
    } else if (pos < format.size() && (format[pos] == 'h' || format[pos] == 'l')) {
        ++pos;
    }
    // Exactly the conversion letter must remain; "%dd" or "%" alone fail here.
    if (pos + 1 != format.size()) {
        return std::nullopt;
    }
    switch (format[pos]) {
        case 'd':
        case 'u':
            scan.hexadecimal = false;
            return scan;
        case 'x':
        case 'X':
            scan.hexadecimal = true;
            return scan;
        default:
            return std::nullopt;
    }
}

// Leading blanks are skipped before the width starts to count; the width then covers the sign, any
// "0x" and the digits, and text after the number is ignored. "  -12" with "%d" gives 0xFFF4; "123"
// with "%2d" gives 12.
std::optional<std::uint16_t> ScanValue(std::string_view text, const ScanFormat& format) {
    std::size_t pos = text.find_first_not_of(kBlanks);
    if (pos == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t limit = format.width == 0 ? text.size() : std::min(text.size(), pos + format.width);
    bool negative = false;
    if (pos < limit && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // "0x" belongs to a hexadecimal number only when a hexadecimal digit follows it within the width.
    if (format.hexadecimal && pos + 2 < limit && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && DigitValue(text[pos + 2], true) >= 0) {
        pos += 2;
    }
    std::uint32_t value = 0;
    bool digits = false;
    const std::uint32_t base = format.hexadecimal ? 16 : 10;
    while (pos < limit) {
        const int digit = DigitValue(text[pos], format.hexadecimal);
        if (digit < 0) {
            break;
        }
        // Only the low 16 bits are kept, so the value may wrap freely.
        value = (value * base + static_cast<std::uint32_t>(digit)) & 0xFFFF;
        digits = true;
        ++pos;
    }
    if (!digits) {
        return std::nullopt;
    }
    // A negative value is stored as its 16-bit two's complement; "-0" stays 0 because of the mask.
    return static_cast<std::uint16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

// The part before the first ';', with blanks trimmed at both ends; empty when nothing is left.
std::string_view DataLineContent(std::string_view line) {
    line = line.substr(0, line.find(kComment));
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// ---- Reading ----

DataFileReader::DataFileReader() = default;
DataFileReader::~DataFileReader() = default;

// With no stream, Next answers false until one of the openers succeeds.
void DataFileReader::Close() {
    m_stream.reset();
    m_left = 0;
}

bool DataFileReader::OpenWave(const std::filesystem::path& path, WaveFormat* format) {
    return OpenWave(OpenInput(path), format);
}

bool DataFileReader::OpenBinary(const std::filesystem::path& path, std::uint32_t* words) {
    return OpenBinary(OpenInput(path), words);
}

bool DataFileReader::OpenText(const std::filesystem::path& path, const ScanFormat& scan,
                              std::uint32_t* items) {
    return OpenText(OpenInput(path), scan, items);
}

bool DataFileReader::OpenWave(std::unique_ptr<std::istream> stream, WaveFormat* format) {
    Close();
    std::uint64_t size = 0;
    // Fewer than 12 bytes cannot hold "RIFF", its size and "WAVE".
    if (stream == nullptr || !StreamSize(*stream, &size) || size < 12) {
        return false;
    }
    std::array<std::uint8_t, 12> riff{};
    if (!ReadBytes(*stream, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    // The chunks in any order; every chunk must lie within the file, whatever sizes the file declares.
    std::vector<std::uint8_t> fmt;
    std::uint64_t dataStart = 0;
    std::uint64_t dataBytes = 0;
    bool dataFound = false;
    std::uint64_t pos = 12;
    // The search stops once both chunks are found, or when no full 8-byte chunk header is left.
    while (pos + 8 <= size && (fmt.empty() || !dataFound)) {
        std::array<std::uint8_t, 8> header{};
        stream->seekg(static_cast<std::streamoff>(pos));
        if (!ReadBytes(*stream, header.data(), header.size())) {
            return false;
        }
        const std::uint64_t body = pos + 8;
        const std::uint32_t chunkBytes = Le32(header.data() + 4);
        // Written as a comparison with size - body so the sum cannot overflow; body <= size holds
        // because pos + 8 <= size.
        if (chunkBytes > size - body) {
            return false;
        }
        // Only the first "fmt " and the first "data" chunk count; any later copies and all other
        // chunks are stepped over.
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && fmt.empty()) {
            if (chunkBytes < 16 || chunkBytes > kMaxFmtChunkBytes) {
                return false;
            }
            fmt.resize(chunkBytes);
            if (!ReadBytes(*stream, fmt.data(), fmt.size())) {
                return false;
            }
        } else if (std::memcmp(header.data(), "data", 4) == 0 && !dataFound) {
            dataFound = true;
            dataStart = body;
            dataBytes = chunkBytes;
        }
        // A chunk with an odd size is followed by one pad byte, which is skipped.
        pos = body + chunkBytes + (chunkBytes & 1);
    }
    if (fmt.empty() || !dataFound) {
        return false;
    }
    const std::uint16_t formatTag = Le16(fmt.data());
    const std::uint16_t channels = Le16(fmt.data() + 2);
    const std::uint32_t bytesPerSecond = Le32(fmt.data() + 8);
    const std::uint16_t blockAlign = Le16(fmt.data() + 12);
    const std::uint16_t bitsPerSample = Le16(fmt.data() + 14);
    // Samples are counted in 16-bit words across all channels; an odd last data byte is never
    // read.
    const std::uint64_t samples = dataBytes / 2;
    if (formatTag != kPcmFormat || (channels != 1 && channels != 2) || bitsPerSample != kBitsPerSample ||
        blockAlign == 0 || samples == 0) {
        return false;
    }
    // The chunk reads may have left flags set, so they are cleared before seeking back to the
    // data.
    stream->clear();
    stream->seekg(static_cast<std::streamoff>(dataStart));
    if (!*stream) {
        return false;
    }
    // Bytes per second over bytes per frame: 176400 / 4 gives 44100.
    format->sampleRate = bytesPerSecond / blockAlign;
    format->channels = channels;
    format->samples = static_cast<std::uint32_t>(samples);
    m_stream = std::move(stream);
    m_kind = DataFileKind::kWave;
    m_left = samples;
    return true;
}

// A file of 5 bytes reports 3 words; the last holds the odd byte. m_left counts bytes, not words.
bool DataFileReader::OpenBinary(std::unique_ptr<std::istream> stream, std::uint32_t* words) {
    Close();
    std::uint64_t size = 0;
    if (stream == nullptr || !StreamSize(*stream, &size)) {
        return false;
    }
    const std::uint64_t count = std::min<std::uint64_t>((size + 1) / 2, kMaxItems);
    *words = static_cast<std::uint32_t>(count);
    m_stream = std::move(stream);
    m_kind = DataFileKind::kBinary;
    m_left = std::min<std::uint64_t>(size, 2 * kMaxItems);
    return true;
}

// Counts the lines that scan, then rewinds; Next gives that many items only while the file stays
// unchanged. m_line is reused as the line buffer.
bool DataFileReader::OpenText(std::unique_ptr<std::istream> stream, const ScanFormat& scan,
                              std::uint32_t* items) {
    Close();
    if (stream == nullptr || !*stream) {
        return false;
    }
    std::uint64_t count = 0;
    while (ReadLine(*stream, &m_line)) {
        const std::string_view content = DataLineContent(m_line);
        if (!content.empty() && ScanValue(content, scan).has_value()) {
            ++count;
        }
    }
    // Bad means the system's read failed; the eof that ends the count is cleared just below.
    if (stream->bad()) {
        return false;
    }
    stream->clear();
    stream->seekg(0, std::ios::beg);
    if (!*stream) {
        return false;
    }
    *items = static_cast<std::uint32_t>(std::min(count, kMaxItems));
    m_stream = std::move(stream);
    m_kind = DataFileKind::kText;
    m_scan = scan;
    return true;
}

// One 16-bit item per call; after a short read m_left is set to 0, so reading ends for good.
bool DataFileReader::Next(std::uint16_t* item) {
    if (m_stream == nullptr) {
        return false;
    }
    std::array<std::uint8_t, 2> bytes{};
    switch (m_kind) {
        case DataFileKind::kWave:
            if (m_left == 0 || !ReadBytes(*m_stream, bytes.data(), 2)) {
                m_left = 0;
                return false;
            }
            --m_left;
            *item = Le16(bytes.data());
            return true;
        case DataFileKind::kBinary: {
            if (m_left == 0) {
                return false;
            }
            // An odd last byte is a word of its own, with 0 as its low byte.
            const std::size_t count = m_left >= 2 ? 2 : 1;
            if (!ReadBytes(*m_stream, bytes.data(), count)) {
                m_left = 0;
                return false;
            }
            m_left -= count;
            *item = static_cast<std::uint16_t>((bytes[0] << 8) | (count == 2 ? bytes[1] : 0));
            return true;
        }
        case DataFileKind::kText:
            return NextTextItem(item);
    }
    return false;
}

// A line whose content does not scan is skipped, just as OpenText leaves it out of its count.
bool DataFileReader::NextTextItem(std::uint16_t* item) {
    while (ReadLine(*m_stream, &m_line)) {
        const std::string_view content = DataLineContent(m_line);
        if (content.empty()) {
            continue;
        }
        if (const auto value = ScanValue(content, m_scan)) {
            *item = *value;
            return true;
        }
    }
    return false;
}

// ---- Writing ----

DataFileWriter::~DataFileWriter() {
    (void)Close();
}

// Closing first finishes any file still open, including the final header of a wave file. An
// existing file is emptied by trunc.
bool DataFileWriter::Open(const std::filesystem::path& path, DataFileKind kind) {
    (void)Close();
    m_file.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!m_file.is_open()) {
        return false;
    }
    m_path = path;
    m_kind = kind;
    m_samples = 0;
    return true;
}

// The arguments are checked before Open, so a refused request creates no file. The header goes out
// with kInitialDataBytes; Close rewrites it with the real size.
bool DataFileWriter::OpenWave(const std::filesystem::path& path, std::uint32_t sampleRate,
                              std::uint16_t channels) {
    (void)Close();
    if ((channels != 1 && channels != 2) || sampleRate == 0 || !Open(path, DataFileKind::kWave)) {
        return false;
    }
    m_sampleRate = sampleRate;
    m_channels = channels;
    WriteWaveHeader(kInitialDataBytes);
    return m_file.good();
}

bool DataFileWriter::OpenBinary(const std::filesystem::path& path) {
    return Open(path, DataFileKind::kBinary);
}

bool DataFileWriter::OpenText(const std::filesystem::path& path) {
    return Open(path, DataFileKind::kText);
}

void DataFileWriter::WriteWaveHeader(std::uint32_t dataBytes) {
    const auto header = WaveHeader(dataBytes);
    m_file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

// RIFF header, an 18-byte "fmt " chunk and the "data" chunk header, little-endian at fixed
// offsets.
std::array<std::uint8_t, DataFileWriter::kWaveHeaderBytes> DataFileWriter::WaveHeader(
    std::uint32_t dataBytes) const {
    std::array<std::uint8_t, kWaveHeaderBytes> header{};
    std::memcpy(header.data(), "RIFF", 4);
    PutLe32(header.data() + 4, dataBytes + kRiffOverhead);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    PutLe32(header.data() + 16, kFmtChunkBytes);
    PutLe16(header.data() + 20, kPcmFormat);
    PutLe16(header.data() + 22, m_channels);
    PutLe32(header.data() + 24, m_sampleRate);
    // Bytes per second is rate times 2 bytes times channels: 44100 Hz stereo gives 176400, with a
    // block align of 4.
    PutLe32(header.data() + 28, m_sampleRate * 2 * m_channels);
    PutLe16(header.data() + 32, 2u * m_channels);
    PutLe16(header.data() + 34, kBitsPerSample);
    PutLe16(header.data() + 36, 0);
    std::memcpy(header.data() + 38, "data", 4);
    PutLe32(header.data() + 42, dataBytes);
    return header;
}

// Wave samples are little-endian and binary words big-endian; a text file writes only text and
// ignores item. Once a write fails, the stream stays failed and every later call answers false.
bool DataFileWriter::WriteItem(std::uint16_t item, std::string_view text) {
    if (!m_file.is_open()) {
        return false;
    }
    switch (m_kind) {
        case DataFileKind::kWave: {
            // m_samples counts 16-bit words; the write is refused once the next one would take the
            // data past kMaxDataBytes.
            if (2 * (m_samples + 1) > kMaxDataBytes) {
                return false;
            }
            const char bytes[2] = {static_cast<char>(item & 0xFF), static_cast<char>(item >> 8)};
            m_file.write(bytes, 2);
            ++m_samples;
            break;
        }
        case DataFileKind::kBinary: {
            const char bytes[2] = {static_cast<char>(item >> 8), static_cast<char>(item & 0xFF)};
            m_file.write(bytes, 2);
            break;
        }
        case DataFileKind::kText:
            if (text.size() >= kNoLineEnd.size() &&
                text.substr(text.size() - kNoLineEnd.size()) == kNoLineEnd) {
                text.remove_suffix(kNoLineEnd.size());
                m_file.write(text.data(), static_cast<std::streamsize>(text.size()));
            } else {
                m_file.write(text.data(), static_cast<std::streamsize>(text.size()));
                m_file.write(kLineEnd.data(), static_cast<std::streamsize>(kLineEnd.size()));
            }
            break;
    }
    return m_file.good();
}

// True with no file open; otherwise false if any write or the flush on closing failed.
bool DataFileWriter::Close() {
    if (!m_file.is_open()) {
        return true;
    }
    bool good = m_file.good();
    m_file.close();
    good = good && !m_file.fail();
    m_file.clear();
    if (m_kind == DataFileKind::kWave) {
        // The header is written on a stream of its own, so that a write that failed before (a full device)
        // leaves no state behind: the header counts the samples that reached the file.
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(m_path, error);
        // The smaller of the counted bytes and the bytes that really follow the header: 100
        // counted samples with only 151 bytes on disk give 151, then 150 below.
        std::uint64_t dataBytes = 2 * m_samples;
        if (!error) {
            dataBytes =
                std::min<std::uint64_t>(dataBytes, size > kWaveHeaderBytes ? size - kWaveHeaderBytes : 0);
        }
        // Clearing the low bit keeps the data chunk to whole 16-bit samples.
        dataBytes &= ~std::uint64_t{1};
        const auto header = WaveHeader(static_cast<std::uint32_t>(dataBytes));
        // Opened for in and out without trunc, so only the header at the start is overwritten and
        // the samples stay as they are.
        std::fstream file(m_path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        file.close();
        good = good && !file.fail();
    }
    return good;
}

}  // namespace ts8840::script
