// StreamFunctionImage: the counting pass, the start command, the streaming pass with its paced blocks and
// progress steps, and the completion byte.
#include "image/stream_function_image.h"

#include <fstream>
#include <string>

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

// One line without its line end (LF or CR LF); false at the end of the file.
bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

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

    // Counting pass: the lines for the progress steps, and the data blocks the file holds.
    std::uint64_t lineCount = 0;
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            ShowError(kCannotOpenFileMessage);
            return ImageResult::kFailed;
        }
        CountingSink counter;
        ImageFileParser parser(variant, counter);
        std::string line;
        while (ReadLine(file, line)) {
            ++lineCount;
            (void)parser.Line(line);
        }
        if (parser.DataBlocks() > kMaxDataBlocks) {
            ShowError(kTooManyBlocksMessage);
            return ImageResult::kFailed;
        }
    }
    const std::uint64_t linesPerStep = lineCount / kProgressSteps;

    // The file is opened for the streaming pass before the start command, so that a file that has gone
    // meanwhile leaves the kit untouched.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ShowError(kCannotOpenFileMessage);
        return ImageResult::kFailed;
    }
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
    std::string line;
    while (ReadLine(file, line)) {
        if (!parser.Line(line)) {
            break;
        }
        if (++lineCounter == linesPerStep && m_progress.Position() < kProgressSteps) {
            m_progress.Step();
            lineCounter = 0;
        }
    }
    file.close();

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
