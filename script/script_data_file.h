// The data files a running script reads and writes on the host: 16-bit PCM wave files, binary files of
// 16-bit words (high byte first), and text files (formatted lines out; lines with ';' comments scanned in).
// Every file is outside input: a reader checks what it is told against what is there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ts8840::script {

enum class DataFileKind { kWave, kBinary, kText };

// ".wav" anywhere after the first character: a wave file; else ".bin" anywhere: binary; else text.
[[nodiscard]] DataFileKind DataFileKindOf(std::string_view name);

// The one conversion a text data file is scanned with: '%', an optional width of 1 to 999, an optional
// length letter (h, hh or l), and d or u (decimal) or x or X (hexadecimal); blanks around it are allowed.
struct ScanFormat {
    bool hexadecimal = false;
    std::size_t width = 0;  // 0: as many characters as belong to the number
};
[[nodiscard]] std::optional<ScanFormat> ParseScanFormat(std::string_view format);

// What a scan with that conversion makes of a text: leading blanks skipped, a sign, for hexadecimal an
// optional "0x", then the digits, all within the width. The low 16 bits of the value, or nothing when no
// digit is there.
[[nodiscard]] std::optional<std::uint16_t> ScanValue(std::string_view text, const ScanFormat& format);

// A line of a text data file cut at its first ';' and trimmed of blanks at both ends.
[[nodiscard]] std::string_view DataLineContent(std::string_view line);

struct WaveFormat {
    std::uint32_t sampleRate = 0;  // bytes per second divided by block align
    std::uint16_t channels = 0;    // 1 or 2
    std::uint32_t samples = 0;     // 16-bit items in the data chunk
};

class DataFileReader {
public:
    // Longest line of a text file that is looked at; the rest of a longer line is skipped.
    static constexpr std::size_t kMaxLineLength = 4096;

    DataFileReader();
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    // Each opens the file, checks it and counts its items; false, with nothing left open, when it cannot be
    // opened, is not what its kind needs, or holds no item of a wave file.
    [[nodiscard]] bool OpenWave(const std::filesystem::path& path, WaveFormat* format);
    [[nodiscard]] bool OpenBinary(const std::filesystem::path& path, std::uint32_t* words);
    [[nodiscard]] bool OpenText(const std::filesystem::path& path, const ScanFormat& scan,
                                std::uint32_t* items);
    // The same on a stream that is already open (the file service's tests and the fuzzer use these).
    [[nodiscard]] bool OpenWave(std::unique_ptr<std::istream> stream, WaveFormat* format);
    [[nodiscard]] bool OpenBinary(std::unique_ptr<std::istream> stream, std::uint32_t* words);
    [[nodiscard]] bool OpenText(std::unique_ptr<std::istream> stream, const ScanFormat& scan,
                                std::uint32_t* items);

    // The next item; false at the end of the file.
    [[nodiscard]] bool Next(std::uint16_t* item);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_stream != nullptr; }
    [[nodiscard]] DataFileKind Kind() const { return m_kind; }

private:
    [[nodiscard]] bool NextTextItem(std::uint16_t* item);

    std::unique_ptr<std::istream> m_stream;
    DataFileKind m_kind = DataFileKind::kText;
    std::uint64_t m_left = 0;  // wave: samples; binary: bytes
    ScanFormat m_scan;
    std::string m_line;
};

class DataFileWriter {
public:
    // A wave file's "fmt " chunk as written: 18 bytes, the extra-size field 0.
    static constexpr std::uint32_t kWaveHeaderBytes = 46;

    DataFileWriter() = default;
    ~DataFileWriter();
    DataFileWriter(const DataFileWriter&) = delete;
    DataFileWriter& operator=(const DataFileWriter&) = delete;

    // Each creates (or truncates) the file; false when it cannot be created or, for a wave file, when the
    // channel count is not 1 or 2 or the sample rate is 0.
    [[nodiscard]] bool OpenWave(const std::filesystem::path& path, std::uint32_t sampleRate,
                                std::uint16_t channels);
    [[nodiscard]] bool OpenBinary(const std::filesystem::path& path);
    [[nodiscard]] bool OpenText(const std::filesystem::path& path);

    // Wave: the item as two bytes, low byte first. Binary: high byte first. Text: the text (already
    // formatted with the item) and CR LF, or without the line end when the text ends in '\' 'c', which is
    // removed. False when the write failed.
    [[nodiscard]] bool WriteItem(std::uint16_t item, std::string_view text);
    // Closes the file; a wave file then gets its header with the count of the samples that reached the file,
    // also after a failed write. False when a write failed on the way, the last one included.
    bool Close();
    [[nodiscard]] bool IsOpen() const { return m_file.is_open(); }
    [[nodiscard]] DataFileKind Kind() const { return m_kind; }
    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

private:
    [[nodiscard]] bool Open(const std::filesystem::path& path, DataFileKind kind);
    void WriteWaveHeader(std::uint32_t dataBytes);
    [[nodiscard]] std::array<std::uint8_t, kWaveHeaderBytes> WaveHeader(std::uint32_t dataBytes) const;

    std::ofstream m_file;
    std::filesystem::path m_path;
    DataFileKind m_kind = DataFileKind::kText;
    std::uint64_t m_samples = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint16_t m_channels = 0;
};

}  // namespace ts8840::script
