// Test support of the function image tools: a kit running on the emulated kit, a recording report, a folder
// for image files, and the paced blocks the host sent, cut apart again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit_interface.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::image::testing {

using Bytes = std::vector<std::uint8_t>;

// Text of an image file: "#define N_DB", per data block its four header lines and its words wordsPerLine to a
// line (the block's last word ends its line), then the start address as the final record.
struct TestBlock {
    std::uint16_t address;
    std::vector<std::uint16_t> words;
    std::uint16_t checksumHigh;
    std::uint16_t checksumLow;
};
[[nodiscard]] std::string ImageText(const std::vector<TestBlock>& blocks, std::uint16_t start,
                                    int wordsPerLine = 8);
// Words 1, 2, 3, ... count.
[[nodiscard]] std::vector<std::uint16_t> CountingWords(int count);

// The blocks of a paced transfer in the host's bytes: skips the start frame, then cuts at each length byte.
[[nodiscard]] std::vector<Bytes> PacedBlocks(const Bytes& hostBytes, std::size_t startFrameLength = 3);

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path WriteFile(const std::string& name, const std::string& text) const;
    [[nodiscard]] std::vector<std::string> MessageTexts() const;
    // The register reads the kit traced, oldest first: their addresses.
    [[nodiscard]] static std::vector<std::uint8_t> ReadAddresses();

    ts8840::testing::EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    ts8840::testing::RecordingReport m_report;
    std::filesystem::path m_folder;
};

}  // namespace ts8840::image::testing
