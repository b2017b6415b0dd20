// libFuzzer target of the script's data-file readers: the first byte picks wave, binary or text (and for text
// the scan format from a short list), the rest is the file. Every item is read back; nothing may read past
// the input or take memory beyond its size.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "script/script_data_file.h"

namespace {
constexpr const char* kFormats[] = {"%d", "%x", "%4X", "%hu", "%2d", " %u "};
constexpr std::uint32_t kItemLimit = 1u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    using ts8840::script::DataFileReader;
    const std::uint8_t selector = data[0];
    std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    DataFileReader reader;
    bool opened = false;
    std::uint32_t items = 0;
    switch (selector % 3) {
        case 0: {
            ts8840::script::WaveFormat format;
            opened = reader.OpenWave(std::make_unique<std::istringstream>(content), &format);
            items = format.samples;
            if (opened && (format.samples == 0 || format.samples > content.size() / 2 ||
                           (format.channels != 1 && format.channels != 2))) {
                __builtin_trap();
            }
            break;
        }
        case 1:
            opened = reader.OpenBinary(std::make_unique<std::istringstream>(content), &items);
            break;
        default: {
            const auto scan = ts8840::script::ParseScanFormat(kFormats[(selector / 3) % std::size(kFormats)]);
            opened = reader.OpenText(std::make_unique<std::istringstream>(content), *scan, &items);
            break;
        }
    }
    if (!opened) {
        return 0;
    }
    // The items read are exactly those counted when the file was opened.
    std::uint32_t read = 0;
    std::uint16_t item = 0;
    while (read < kItemLimit && reader.Next(&item)) {
        ++read;
    }
    if (read != items) {
        __builtin_trap();
    }
    // The scan of a line on its own, with every format.
    const std::string head = content.substr(0, 256);
    const std::string_view line = ts8840::script::DataLineContent(head);
    for (const char* text : kFormats) {
        (void)ts8840::script::ScanValue(line, *ts8840::script::ParseScanFormat(text));
    }
    (void)ts8840::script::ParseScanFormat(content.substr(0, 32));
    return 0;
}
