// make_function_images FOLDER: writes the example function images and the thick stub that examples/images
// holds, with block checksums as the emulated target computes them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One data block of the image: its load address and its words. Each next block starts at this
// address plus the word count.
struct Block {
    std::uint16_t address;
    std::vector<std::uint16_t> words;
};

struct ExampleImage {
    const char* fileName;
    const char* title;
    const char* prefix;  // of the #define names
    std::uint16_t startAddress;
    std::uint16_t version;  // the first data word: what the device reports as the image version
    // Words written per array line; the block's last word always ends a line.
    int wordsPerLine;
    std::vector<int> blockLengths;
    std::uint16_t firstAddress;
    // Seed of the word generator, so the same example always gives the same file.
    std::uint32_t seed;
};

// The target's block checksum: Fletcher sums of the words modulo 65536, a = a + word, b = b + a; the pair
// is (b, a).
void Checksum(const std::vector<std::uint16_t>& words, std::uint16_t* high, std::uint16_t* low) {
    // Example for the words {1, 2}: a = 1, b = 1, then a = 3, b = 4, giving high 0x0004 and low
    // 0x0003.
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    for (const std::uint16_t word : words) {
        a = static_cast<std::uint16_t>(a + word);
        b = static_cast<std::uint16_t>(b + a);
    }
    *high = b;
    *low = a;
}

std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// Only the low 8 bits are written, matching the two count digits the parser reads after "0x".
std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::vector<Block> MakeBlocks(const ExampleImage& example) {
    std::vector<Block> blocks;
    std::uint32_t state = example.seed;
    std::uint16_t address = example.firstAddress;
    for (const int length : example.blockLengths) {
        Block block{address, {}};
        for (int i = 0; i < length; ++i) {
            // Linear congruential step modulo 2^32 through uint32 wraparound. Only the upper 16
            // bits become the word.
            state = state * 1664525u + 1013904223u;
            block.words.push_back(static_cast<std::uint16_t>(state >> 16));
        }
        // Addresses wrap at 65536. For example, the demo's blocks of 64, 100 and 37 words start at
        // 0x0100, 0x0140 and 0x01A4.
        address = static_cast<std::uint16_t>(address + length);
        blocks.push_back(std::move(block));
    }
    if (!blocks.empty() && !blocks.front().words.empty()) {
        // The version overwrites the first word before WriteImage computes the checksums, so the
        // checksum pair covers the version word.
        blocks.front().words.front() = example.version;
    }
    return blocks;
}

// The layout the host reads: the block count, per block four #define values and its words as an array (the
// block's last word ends its line), then the start address as the final record.
bool WriteImage(const std::filesystem::path& folder, const ExampleImage& example) {
    const std::vector<Block> blocks = MakeBlocks(example);
    std::ofstream out(folder / example.fileName, std::ios::binary);
    out << "/* " << example.title << "\n"
        << "   Written by make_function_images for the emulated KT5120 target. Each block's checksum pair "
           "is\n"
        << "   the Fletcher sum of its words modulo 65536 (b, a). */\n"
        << "#define N_DB " << Hex2(static_cast<unsigned>(blocks.size() + 1)) << "\n";
    int number = 1;
    for (const Block& block : blocks) {
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        Checksum(block.words, &high, &low);
        const std::string name = std::string(example.prefix) + "_BLOCK" + std::to_string(number);
        out << "\n"
            << "#define " << name << "_ADDRESS " << Hex4(block.address) << "\n"
            << "#define " << name << "_LENGTH " << Hex4(static_cast<std::uint16_t>(block.words.size()))
            << "\n"
            << "#define " << name << "_CHECKSUM_HIGH " << Hex4(high) << "\n"
            << "#define " << name << "_CHECKSUM_LOW " << Hex4(low) << "\n"
            << "const unsigned short " << example.prefix << "_block" << number << "[] = {\n";
        for (std::size_t i = 0; i < block.words.size(); ++i) {
            // With 8 words per line, a 37-word block gives four full lines and a fifth line of 5
            // words. Only the last word has no comma.
            const bool lineEnd =
                (i + 1) % static_cast<std::size_t>(example.wordsPerLine) == 0 || i + 1 == block.words.size();
            out << Hex4(block.words[i]) << (i + 1 == block.words.size() ? "" : ",") << (lineEnd ? "\n" : " ");
        }
        out << "};\n";
        ++number;
    }
    // The final record's single value. The parser reads only this first value, with a length of 0.
    out << "\n#define " << example.prefix << "_START_ADDRESS " << Hex4(example.startAddress) << "\n";
    // False if the file could not be opened or any write failed.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: make_function_images FOLDER\n";
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error is not reported here. A folder that cannot be made makes the first WriteImage fail
    // instead.
    std::filesystem::create_directories(folder, error);

    // The large image's 40 blocks stay under the 50 data blocks a PC load accepts. The stub is a
    // single 30-word block at 0xF000.
    const std::vector<ExampleImage> examples = {
        {"demo_image.h",
         "Demo function image: three data blocks, started at 0x0100.",
         "DEMO",
         0x0100,
         0x0102,
         8,
         {64, 100, 37},
         0x0100,
         0x5120u},
        {"large_image.h", "Large function image: forty data blocks of 600 words, started at 0x0100.", "LARGE",
         0x0100, 0x0201, 8, std::vector<int>(40, 600), 0x0100, 0x8840u},
        {"thick_stub.h",
         "Thick stub: the serial memory loader, started at 0xF000.",
         "STUB",
         0xF000,
         0x0001,
         6,
         {30},
         0xF000,
         0x0511u},
    };
    for (const ExampleImage& example : examples) {
        // Writing stops at the first failure; files already written are kept.
        if (!WriteImage(folder, example)) {
            std::cerr << "make_function_images: cannot write " << (folder / example.fileName).string()
                      << "\n";
            return 1;
        }
    }
    return 0;
}
