// The runner's data-file service.
#include "script/script_file_service.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "script/script_compiler.h"

namespace ts8840::script {
namespace {

// Serves a running script's data files by turning its string numbers into paths and handing them
// to one DataFileReader and one DataFileWriter, which stay open between requests. A file's kind
// comes from its formatted name each time it is opened. Each open for reading closes the reader
// first, and each open for writing closes the writer first. Opening for reading a path the writer
// still holds closes the writer before the read begins. Items read go back to the kit in word
// frames whose first word is the byte count of the items that follow.
constexpr const char* kOpenedWave = "Opened wav file, ";
constexpr const char* kSampleRateFormat = "sample rate %u ,";
constexpr const char* kStereo = "stereo, ";
constexpr const char* kMono = "mono, ";
constexpr const char* kSamplesFormat = " %u samples";
constexpr const char* kOpenedBinaryFormat = "Opened binary file, %u words";
constexpr const char* kOpenedTextFormat = "Opened text file, %u data";
// What the string formatter gives instead of a text; such a text names no file.
constexpr std::string_view kFormatErrors[] = {"Error: Invalid type specifier in string",
                                              "Error: Attempt to reference non-existent string"};

// Formats one unsigned value into a 64-byte buffer, so a result longer than 63 characters is cut
// off; each format passed here has exactly one %u.
std::string Formatted(const char* format, std::uint32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

}  // namespace

// The compiler and the sender are kept as references, so both must outlive the service.
ScriptFileService::ScriptFileService(const ScriptCompiler& compiler, std::string directory,
                                     IScriptFrameSender& sender)
    : m_compiler(compiler), m_directory(std::move(directory)), m_sender(sender) {}

// The result is dropped, because a destructor has no way to report a failed write.
ScriptFileService::~ScriptFileService() {
    (void)CloseAll();
}

std::filesystem::path ScriptFileService::FilePath(std::uint8_t nameString) const {
    const std::string name = m_compiler.FormatScriptText(nameString, 0, true);
    if (name.empty()) {
        return {};
    }
    // A name is refused when it begins with an error text; this is a prefix match, so a name
    // shorter than the error text never matches it.
    for (std::string_view error : kFormatErrors) {
        if (std::string_view(name).substr(0, error.size()) == error) {
            return {};
        }
    }
    // The directory is joined by plain string concatenation, so it must end in its own separator.
    return std::filesystem::path(m_directory + name);
}

ScriptFileService::Result ScriptFileService::OpenRead(std::uint8_t nameString, std::uint8_t formatString,
                                                      std::string* listed, std::uint32_t* items) {
    // The old reader is closed before anything can fail, so a refused open leaves no file open for
    // reading.
    m_reader.Close();
    const std::filesystem::path path = FilePath(nameString);
    if (path.empty()) {
        return Result::kOpenFailed;
    }
    // A file the script is still writing is finished first, so that it can be read back.
    if (m_writer.IsOpen() && m_writer.Path() == path && !m_writer.Close()) {
        return Result::kStoreFailed;
    }
    // The kind is taken from the formatted name rather than the path, so the directory has no
    // effect on it.
    const std::string name = m_compiler.FormatScriptText(nameString, 0, true);
    switch (DataFileKindOf(name)) {
        case DataFileKind::kWave: {
            WaveFormat format;
            if (!m_reader.OpenWave(path, &format)) {
                return Result::kOpenFailed;
            }
            *items = format.samples;
            *listed = std::string(kOpenedWave) + Formatted(kSampleRateFormat, format.sampleRate) +
                      (format.channels == 2 ? kStereo : kMono) + Formatted(kSamplesFormat, format.samples);
            break;
        }
        case DataFileKind::kBinary:
            if (!m_reader.OpenBinary(path, items)) {
                return Result::kOpenFailed;
            }
            *listed = Formatted(kOpenedBinaryFormat, *items);
            break;
        case DataFileKind::kText: {
            // The scan format is the script's text: only a single integer conversion is accepted.
            const auto scan = ParseScanFormat(m_compiler.FormatScriptText(formatString, 0, false));
            if (!scan) {
                return Result::kFormatRefused;
            }
            if (!m_reader.OpenText(path, *scan, items)) {
                return Result::kOpenFailed;
            }
            *listed = Formatted(kOpenedTextFormat, *items);
            break;
        }
    }
    return Result::kDone;
}

ScriptFileService::Result ScriptFileService::OpenWrite(std::uint8_t nameString, std::uint32_t sampleRate,
                                                       std::uint8_t channels) {
    // The file written before is finished first; a write that fails there is that file's store failure.
    if (!m_writer.Close()) {
        return Result::kStoreFailed;
    }
    const std::filesystem::path path = FilePath(nameString);
    if (path.empty()) {
        return Result::kOpenFailed;
    }
    bool opened = false;
    switch (DataFileKindOf(m_compiler.FormatScriptText(nameString, 0, true))) {
        case DataFileKind::kWave:
            opened = m_writer.OpenWave(path, sampleRate, channels);
            break;
        case DataFileKind::kBinary:
            opened = m_writer.OpenBinary(path);
            break;
        case DataFileKind::kText:
            opened = m_writer.OpenText(path);
            break;
    }
    if (!opened) {
        return Result::kOpenFailed;
    }
    // This is set only after a successful open, so when closing the previous file fails, the old
    // string number still names the file whose write failed.
    m_writeString = nameString;
    return Result::kDone;
}

ScriptFileService::Result ScriptFileService::WriteItem(std::uint8_t formatString, std::uint16_t value) {
    if (!m_writer.IsOpen()) {
        return Result::kDone;
    }
    // Only a text file needs the formatted line; wave and binary items carry the raw value, and
    // their text stays empty.
    const std::string text = m_writer.Kind() == DataFileKind::kText
                                 ? m_compiler.FormatScriptText(formatString, value, true)
                                 : std::string{};
    return m_writer.WriteItem(value, text) ? Result::kDone : Result::kStoreFailed;
}

ScriptFileService::Result ScriptFileService::ReadItems(std::uint32_t count) {
    if (!m_reader.IsOpen()) {
        return Result::kDone;
    }
    std::vector<std::uint32_t> block;
    block.reserve(kBlockWords + 1);
    // Word 0 is reserved for the header that send fills in, so the items start at word 1 and a
    // block holds at most kBlockWords of them.
    block.push_back(0);
    const auto send = [&](std::uint8_t opcode) {
        // The header is the byte count, two per item: a full block of 1000 items gives 2000, and
        // 1001 words go out.
        block[0] = static_cast<std::uint32_t>(2 * (block.size() - 1));
        const bool sent = m_sender.SendFrame(opcode, block.data(), block.size());
        block.resize(1);
        return sent;
    };
    std::uint32_t left = count;
    for (;;) {
        // When the count is met, the rest goes out with opcode 12 even if it holds no item; a
        // count of 0 sends only the header 0.
        if (left == 0) {
            return send(kReplyBlock) ? Result::kDone : Result::kSendFailed;
        }
        std::uint16_t item = 0;
        if (!m_reader.Next(&item)) {
            return send(kReplyLastBlock) ? Result::kDone : Result::kSendFailed;
        }
        block.push_back(item);
        --left;
        // A full block is sent here only while more items are wanted; otherwise the next pass
        // sends it as the final one. With a count of 2000 and a file of exactly 1000 items, the
        // full block goes out with 12, then Next fails and an empty block goes out with 13.
        if (block.size() - 1 == kBlockWords && left > 0 && !send(kReplyBlock)) {
            return Result::kSendFailed;
        }
    }
}

bool ScriptFileService::CloseAll() {
    m_reader.Close();
    // The reader is closed first and gives no result; the return value comes from the writer
    // alone.
    return m_writer.Close();
}

}  // namespace ts8840::script
