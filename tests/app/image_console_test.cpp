// The console's function image commands end to end: the built program on the emulated kit, fed on standard
// input, printing the texts the pages show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace ts8840::app {
namespace {

using ts8840::testing::RunProgram;

// Two words whose block checksum pair, as the emulated target computes it, is (0x0508, 0x0406).
constexpr const char* kImage =
    "#define N_DB 0x02\n#define ADDRESS 0x0100\n#define LENGTH 0x0002\n#define CHECKSUM_HIGH 0x0508\n"
    "#define CHECKSUM_LOW 0x0406\n0x0102, 0x0304\n#define START 0x0100\n";
// A thick stub starts at 0xF000 or above.
constexpr const char* kStub =
    "#define N_DB 0x02\n#define ADDRESS 0xF000\n#define LENGTH 0x0001\n#define CHECKSUM_HIGH 0x0001\n"
    "#define CHECKSUM_LOW 0x0001\n0x0001\n#define START 0xF000\n";
// A register-set file, picked by mistake: no image at all.
constexpr const char* kRegisterSetFile = "Register:001\r\nPLL\r\n1F\r\n04\r\nA5\r\n1\r\n";
// Runs the built program in console mode on the emulated kit, with function image commands on
// standard input, and checks exit status, standard output and standard error. Each case gets its
// own temporary folder holding a small image, a thick stub, the same two under names with blanks,
// and a register-set file. "DIR" in the input is replaced with that folder's path. Environment
// entries make the emulator report a wrong checksum, withhold the load status bit or stop
// answering. Most errors keep the session going with status 0; a kit that stops answering ends it
// with status 2.
constexpr const char* kCommunication =
    "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program\n";
// The closing text of every successful load, appended to the expected output wherever one is
// expected.
constexpr const char* kComplete = "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102\n";

struct ImageConsoleCase {
    const char* name;
    std::string input;  // "DIR": the folder of image.h, stub.h, "my image.h", "my stub.h" and bring_up.txt
    // Emulator settings as NAME=value entries, passed in the program's environment.
    std::vector<std::string> env;
    int exitCode;
    std::string out;
    std::string err;
    // Makes test logs show the case name instead of the member bytes.
    friend void PrintTo(const ImageConsoleCase& c, std::ostream* out) { *out << c.name; }
};

class ImageConsoleTest : public ::testing::TestWithParam<ImageConsoleCase> {
protected:
    // Writes the five sample files fresh for every case.
    void SetUp() override {
        // Putting the case name in the folder name keeps each case's files apart.
        m_folder =
            std::filesystem::temp_directory_path() / ("ts8840_image_console_" + std::string(GetParam().name));
        std::filesystem::create_directories(m_folder);
        // Binary mode writes the texts byte for byte, so the register-set file keeps its \r\n line
        // ends.
        std::ofstream(m_folder / "image.h", std::ios::binary) << kImage;
        std::ofstream(m_folder / "my image.h", std::ios::binary) << kImage;
        std::ofstream(m_folder / "stub.h", std::ios::binary) << kStub;
        std::ofstream(m_folder / "my stub.h", std::ios::binary) << kStub;
        std::ofstream(m_folder / "bring_up.txt", std::ios::binary) << kRegisterSetFile;
    }
    // The error_code form of remove_all stores a failure in the ignored code instead of throwing
    // during teardown.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Replaces each "DIR" in the case input with the folder path; for example, "load DIR/image.h"
    // becomes "load " followed by the folder path and "/image.h".
    [[nodiscard]] std::string Input() const {
        std::string input = GetParam().input;
        for (std::size_t at = input.find("DIR"); at != std::string::npos; at = input.find("DIR", at)) {
            input.replace(at, 3, m_folder.string());
            // The search resumes after the inserted path, so a "DIR" inside the folder path itself
            // is not replaced again and the loop ends.
            at += m_folder.string().size();
        }
        return input;
    }

    std::filesystem::path m_folder;
};

TEST_P(ImageConsoleTest, PrintsThePagesTexts) {
    const auto run = RunProgram({"--emulator", "console"}, Input(), GetParam().env);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
}

// Traced cases: programming serial memory under header 2 lets load-memory succeed there but not
// under header 1. A quoted stub path and an unquoted last path may both contain blanks. A missing
// or foreign file is refused, and the next good command still works. The image given as the stub
// is accepted as a stub, then the image load fails. A status bit that never arrives fails the
// load. With STOP_AFTER=2, start-up and StartImageLoad are answered but the first $4D read is not,
// so the program ends with status 2 before the second load.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ImageConsoleTest,
    ::testing::Values(
        ImageConsoleCase{"LoadShowsTheProductAndVersion", "load DIR/image.h\n", {}, 0, kComplete, ""},
        ImageConsoleCase{"WrongChecksumIsAWarning",
                         "load DIR/image.h\n",
                         {"KITSIM_WRONG_CHECKSUM=1"},
                         0,
                         std::string("Checksums do not match\n") + kComplete,
                         ""},
        ImageConsoleCase{"ProgramThenLoadFromMemoryOnHeaderTwo",
                         "header 2\nprogram DIR/stub.h DIR/image.h\nload-memory\nheader 1\nload-memory\n",
                         {},
                         0,
                         std::string("ok\nThick Stub loaded\nProgram Serial Memory complete\n") + kComplete +
                             "ok\nError - Unable to load Function Image\n",
                         ""},
        ImageConsoleCase{"PathsWithBlanks",
                         "program \"DIR/my stub.h\" DIR/my image.h\nload DIR/my image.h\n",
                         {},
                         0,
                         std::string("Thick Stub loaded\nProgram Serial Memory complete\n") + kComplete,
                         ""},
        ImageConsoleCase{
            "MissingImageAfterAGoodStub",
            "program DIR/stub.h DIR/missing.h\n",
            {},
            0,
            "Thick Stub loaded\nError - Cannot open the specified file\nError - Cannot load Function Image\n",
            ""},
        // A file that is no whole image is refused before anything is sent; the next command works.
        ImageConsoleCase{"ForeignFileThenAGoodLoad",
                         "load DIR/bring_up.txt\nload DIR/image.h\n",
                         {},
                         0,
                         std::string("Error - Unable to load Function Image\n") + kComplete,
                         ""},
        ImageConsoleCase{
            "ForeignStubThenAGoodProgram",
            "program DIR/bring_up.txt DIR/image.h\nprogram DIR/stub.h DIR/image.h\n",
            {},
            0,
            "Error - Cannot load Thick Stub\nThick Stub loaded\nProgram Serial Memory complete\n",
            ""},
        ImageConsoleCase{"ForeignMemoryImageThenAGoodLoad",
                         "program DIR/stub.h DIR/bring_up.txt\nload DIR/image.h\n",
                         {},
                         0,
                         std::string("Thick Stub loaded\nError - Cannot load Function Image\n") + kComplete,
                         ""},
        ImageConsoleCase{
            "MissingArgumentsAskForTheFiles",
            "load\nprogram\nprogram DIR/stub.h\n",
            {},
            0,
            "Error - Select Function Image\nError - Select Thick Stub\nError - Select Function Image\n",
            ""},
        ImageConsoleCase{"MemoryNeedsTheThickStub",
                         "program DIR/image.h DIR/image.h\n",
                         {},
                         0,
                         "Thick Stub loaded\nError - Cannot load Function Image\n",
                         ""},
        ImageConsoleCase{"StatusBitThatNeverComes",
                         "load DIR/image.h\n",
                         {"KITSIM_LOAD_STATUS_READS=-1"},
                         0,
                         "Error - Unable to load Function Image\n",
                         ""},
        // Start-up asks GetKitInfo; StartImageLoad is answered; the first read of $4D is not.
        ImageConsoleCase{"AKitThatStopsAnsweringEndsWithStatusTwo",
                         "load DIR/image.h\nload DIR/image.h\n",
                         {"KITSIM_STOP_AFTER=2", "KITSIM_TIMEOUT_SCALE=0.01"},
                         2,
                         "",
                         kCommunication}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ts8840::app
