// StreamFunctionImage: the counting pass, the start command, the streaming pass with its paced blocks and
// progress steps, and the completion byte.
#include "image/stream_function_image.h"

#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "image/image_texts.h"

namespace ts8840::image {

namespace {

constexpr int kProgressSteps = 100;
constexpr std::uint8_t kCompletionByte = 0x10;

// Counts the data blocks a file would send, so that an oversized file is refused before anything goes out.
class CountingSink : public IImageBlockSink {
public:
    bool Block(const std::uint8_t*, std::size_t) override { return true; }
    void Checksum(ChecksumPair) override {}
};

// Sends every block as one paced block and keeps the checksum pairs when asked to.
class KitSink : public IImageBlockSink {
public:
    KitSink(kit::CKitInterface& kit, std::vector<ChecksumPair>* checksums)
        : m_kit(kit), m_checksums(checksums) {}

    bool Block(const std::uint8_t* data, std::size_t length) override {
        const int result = m_kit.SendPacedBlock(data, length);
        if (result == link::kSendSent) {
            return true;
        }
        (result == link::kSendRefused ? m_refused : m_failed) = true;
        return false;
    }
    void Checksum(ChecksumPair pair) override {
        if (m_checksums != nullptr && m_checksums->size() < kMaxDataBlocks) {
            m_checksums->push_back(pair);
        }
    }
    [[nodiscard]] bool Refused() const { return m_refused; }
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    kit::CKitInterface& m_kit;
    std::vector<ChecksumPair>* m_checksums;
    bool m_refused = false;
    bool m_failed = false;
};

// A file's bytes beyond this are not read: the largest image the kit can take is a small part of it.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} << 20;

// The whole file, read once so that both passes see the same bytes; false when it is no plain file or
// cannot be read whole.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes->assign(static_cast<std::size_t>(size), '\0');
    file.read(bytes->data(), static_cast<std::streamsize>(size));
    if (file.bad() || static_cast<std::uintmax_t>(file.gcount()) != size) {
        return false;
    }
    // A file that grew meanwhile is read no further than its size at the start.
    return true;
}

// The file's lines without their line ends (LF or CR LF); a last line without a line end counts.
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) {}

    bool Next(std::string_view* line) {
        if (m_at >= m_text.size()) {
            return false;
        }
        const std::size_t end = m_text.find('\n', m_at);
        const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
        *line = m_text.substr(m_at, stop - m_at);
        m_at = stop == m_text.size() ? stop : stop + 1;
        if (!line->empty() && line->back() == '\r') {
            line->remove_suffix(1);
        }
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

void ImageProgress::SetPosition(int position) {
    m_position = position;
    if (m_callback) {
        m_callback(m_position);
    }
}

void ImageProgress::Step() {
    if (m_position < kProgressSteps) {
        SetPosition(m_position + 1);
    }
}

StreamFunctionImage::StreamFunctionImage(kit::CKitInterface& kit, link::IReport& messages,
                                         ImageProgress& progress)
    : m_kit(kit), m_messages(messages), m_progress(progress) {}

void StreamFunctionImage::ShowError(const char* text) {
    m_messages.ShowMessage(kErrorCaption, text, link::MessageIcon::Stop);
}

ImageResult StreamFunctionImage::Run(ImageVariant variant, std::uint8_t header,
                                     const std::filesystem::path& path, bool downloadOnly) {
    m_progress.SetPosition(0);

    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        ShowError(kCannotOpenFileMessage);
        return ImageResult::kFailed;
    }

    // Counting pass: the lines for the progress steps, the data blocks the file holds, and whether it
    // is whole. Only a file that ends with its final record is sent: once the start command has gone,
    // nothing but the final record ends the kit's paced transfer.
    std::uint64_t lineCount = 0;
    {
        CountingSink counter;
        ImageFileParser parser(variant, counter);
        Lines lines(bytes);
        std::string_view line;
        while (lines.Next(&line)) {
            ++lineCount;
            (void)parser.Line(line);
        }
        // The kit's checksum list holds 50 pairs; only a verified load from the PC uses it.
        const bool verified = variant == ImageVariant::kPcLoad && !downloadOnly;
        if (verified && parser.DataBlocks() > kMaxDataBlocks) {
            ShowError(kTooManyBlocksMessage);
            return ImageResult::kFailed;
        }
        if (!parser.FinalRecordSent()) {
            if (variant == ImageVariant::kPcLoad) {
                ShowError(kUnableToLoadMessage);
            }
            return ImageResult::kFailed;
        }
    }
    const std::uint64_t linesPerStep = lineCount / kProgressSteps;

    const bool started = variant == ImageVariant::kMemoryImage ? m_kit.StartMemoryProgram(header)
                                                               : m_kit.StartImageLoad(header);
    if (!started) {
        return ImageResult::kKitFailed;
    }

    const bool keepChecksums = variant == ImageVariant::kPcLoad && !downloadOnly;
    if (variant == ImageVariant::kPcLoad) {
        m_checksums.clear();
    }
    KitSink sink(m_kit, keepChecksums ? &m_checksums : nullptr);
    ImageFileParser parser(variant, sink);
    std::uint64_t lineCounter = 0;
    Lines lines(bytes);
    std::string_view line;
    while (lines.Next(&line)) {
        if (!parser.Line(line)) {
            break;
        }
        if (++lineCounter == linesPerStep && m_progress.Position() < kProgressSteps) {
            m_progress.Step();
            lineCounter = 0;
        }
    }

    if (sink.Failed()) {
        return ImageResult::kKitFailed;
    }
    bool refused = sink.Refused();
    if (!refused) {
        std::uint8_t completion = 0;
        if (!m_kit.ReceiveCompletionByte(&completion)) {
            return ImageResult::kKitFailed;
        }
        refused = completion != kCompletionByte;
    }
    if (!refused) {
        return ImageResult::kDone;
    }
    if (variant == ImageVariant::kPcLoad) {
        ShowError(kUnableToLoadMessage);
        m_progress.SetPosition(0);
    }
    return ImageResult::kFailed;
}

}  // namespace ts8840::image
