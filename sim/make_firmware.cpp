// make_firmware: writes the sample kit firmware file, or a damaged variant of it for tests.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/firmware_image.h"

namespace {
constexpr const char* kCannotCreate = "make_firmware: cannot create %s\n";
constexpr const char* kCannotWrite = "make_firmware: cannot write %s\n";
}  // namespace

// Exits with 2 and the parser's message for bad arguments, 1 when the file cannot be created or
// written, and 0 on success.
int main(int argc, char** argv) {
    ts8840::sim::FirmwareFileOptions options;
    std::string outputPath;
    std::string message;
    if (!ts8840::sim::ParseFirmwareArguments(argc, argv, &options, &outputPath, &message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    const std::vector<std::uint8_t> file = ts8840::sim::BuildFirmwareFile(options);
    std::FILE* out = std::fopen(outputPath.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, kCannotCreate, outputPath.c_str());
        return 1;
    }
    // Both the byte count and fclose are checked, since buffered data can fail only at close. The
    // file is always closed before either failure is reported. "wb" keeps the bytes untranslated
    // on Windows.
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, kCannotWrite, outputPath.c_str());
        return 1;
    }
    return 0;
}
