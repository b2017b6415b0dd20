// libFuzzer target: arbitrary bytes read as a function image file, line by line, in each of the three
// variants; every paced block must hold 1 to 96 bytes (1 to 8 for the thick stub).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "image/image_file_parser.h"

namespace {

using ts8840::image::ChecksumPair;
using ts8840::image::IImageBlockSink;
using ts8840::image::ImageFileParser;
using ts8840::image::ImageVariant;

class CheckingSink : public IImageBlockSink {
public:
    explicit CheckingSink(std::size_t limit) : m_limit(limit) {}
    bool Block(const std::uint8_t* data, std::size_t length) override {
        if (data == nullptr || length == 0 || length > m_limit) {
            std::abort();
        }
        // Reading every byte lets the sanitizer see a block that points past its buffer.
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < length; ++i) {
            sum = static_cast<std::uint8_t>(sum + data[i]);
        }
        m_sum = static_cast<std::uint8_t>(m_sum ^ sum);
        // Now and then the kit refuses, so that abandoned transfers are covered too.
        return ++m_blocks % 997 != 0;
    }
    void Checksum(ChecksumPair pair) override {
        m_sum = static_cast<std::uint8_t>(m_sum ^ pair.high ^ pair.low);
    }

private:
    std::size_t m_limit;
    std::size_t m_blocks = 0;
    std::uint8_t m_sum = 0;
};

void Parse(ImageVariant variant, std::string_view text) {
    CheckingSink sink(variant == ImageVariant::kThickStub ? ImageFileParser::kStubBlockBytes
                                                          : ImageFileParser::kLoadBlockBytes);
    ImageFileParser parser(variant, sink);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!parser.Line(line)) {
            return;
        }
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const ImageVariant variant :
         {ImageVariant::kPcLoad, ImageVariant::kThickStub, ImageVariant::kMemoryImage}) {
        Parse(variant, text);
    }
    return 0;
}
