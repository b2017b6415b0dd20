// The example images of examples/images: the generator still writes them as committed, and each one loads
// into the emulated target with checksums that match and the version it carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "image/function_image_load.h"
#include "image/serial_memory_program.h"
#include "tests/image/image_test_support.h"

namespace ts8840::image {
namespace {

using testing::ImageTest;

// Folder of the committed example images, given by the build.
const std::filesystem::path kExamples = TS8840_EXAMPLE_IMAGES;

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One example image: the test name, its file in the examples folder, the completion message its
// load must show, and how many checksum pairs the load reports. PrintTo makes gtest print only the
// name.
struct ExampleCase {
    const char* name;
    const char* file;
    std::string completion;
    std::size_t checksumPairs;
    friend void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.name; }
};

class ExampleTest : public ImageTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(ExampleTest, TheGeneratorWritesItAsCommitted) {
    // Runs the generator with the test's own folder as one single-quoted shell argument, so fresh
    // copies are written there.
    const std::string command = std::string(TS8840_MAKE_FUNCTION_IMAGES) + " '" + m_folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string committed = ReadAll(kExamples / GetParam().file);
    // The empty check stops two missing files from comparing equal as two empty strings.
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(committed == ReadAll(m_folder / GetParam().file))
        << "run make_function_images examples/images";
}

TEST_P(ExampleTest, LoadsWithMatchingChecksums) {
    FunctionImageLoad load(m_kit, m_report);
    // The false turns off download-only mode, so the load also verifies checksums and reads the
    // version it reports.
    EXPECT_EQ(load.LoadFromPc(1, kExamples / GetParam().file, false), ImageResult::kDone);
    ASSERT_EQ(m_report.messages.size(), 1u);
    EXPECT_EQ(m_report.messages[0].text, GetParam().completion);
    EXPECT_EQ(load.Checksums().size(), GetParam().checksumPairs);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleTest,
    ::testing::Values(ExampleCase{"Demo", "demo_image.h",
                                  "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102", 3},
                      ExampleCase{"Large", "large_image.h",
                                  "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0201", 40},
                      ExampleCase{"ThickStub", "thick_stub.h",
                                  "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0001", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, TheLargeImageHasSeveralThousandLines) {
    const std::string text = ReadAll(kExamples / "large_image.h");
    // Counts newline characters, so the check is on the number of lines, not the file's size.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 3000);
}

TEST_F(ImageTest, TheStubProgramsTheDemoImageIntoTheSerialMemory) {
    SerialMemoryProgram program(m_kit, m_report);
    // The stub programs the demo image into the serial memory on header 2. Its messages are
    // cleared so that only the load's message is counted.
    ASSERT_EQ(program.Load(2, kExamples / "thick_stub.h", kExamples / "demo_image.h"), ImageResult::kDone);
    m_report.messages.clear();
    FunctionImageLoad load(m_kit, m_report);
    ASSERT_EQ(load.LoadFromSerialMemory(2), ImageResult::kDone);
    ASSERT_EQ(m_report.messages.size(), 1u);
    EXPECT_EQ(m_report.messages[0].text,
              "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102");
}

}  // namespace
}  // namespace ts8840::image
