// The kit's firmware download through its boot loader: the start-up stub, then every section of
// the firmware file, then the kit variant word and the start of the firmware.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kit/kit_interface.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace ts8840::kit {

namespace {

// Addresses go out as four bytes and word counts as two, high byte first. kStubWordCount is 15,
// the 60 stub bytes at four bytes a word, the same size / 4 count that WriteSection derives for
// each section.
constexpr std::uint8_t kStubAddress[] = {0xC0, 0x00, 0x20, 0x00};
constexpr std::uint8_t kFirmwareStart[] = {0xC0, 0x00, 0x20, 0x20};
constexpr std::uint8_t kVariantAddress[] = {0x00, 0x00, 0x05, 0x00};
constexpr std::uint8_t kStubWordCount[] = {0x00, 0x0F};
constexpr std::uint8_t kOneWord[] = {0x00, 0x01};
constexpr std::uint8_t kWriteCommand[] = {'#', 'w'};
constexpr std::uint8_t kStartCommand[] = {'#', 's'};

// The start-up stub the boot loader runs before the firmware goes down.
constexpr std::uint8_t kStartupStub[60] = {
    0xED, 0x60, 0x79, 0x14, 0x65, 0x43, 0xC7, 0xFF, 0x03, 0x00, 0x79, 0x14, 0x65, 0xB1, 0xFF,
    0x97, 0xBE, 0xFE, 0x03, 0x00, 0x67, 0x21, 0x30, 0x00, 0x6F, 0xFC, 0x9A, 0x21, 0x10, 0x00,
    0x03, 0x00, 0x67, 0x21, 0x20, 0x00, 0x00, 0x40, 0x9A, 0x21, 0x10, 0x00, 0x65, 0x01, 0xDF,
    0xFF, 0xFF, 0xF8, 0x05, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The file is read as a 20-byte file header and a 32-byte optional header taken together, then one
// 48-byte header per section; the section count is the big-endian 16-bit value at offset 2.
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kOptionalHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 48;
// "Could not read section %s data\n" with the section's name in place of %s.
constexpr const char* kSectionReadBefore = "Could not read section ";
constexpr const char* kSectionReadAfter = " data\n";
constexpr const char* kErrorCaption = "Error";

// Big-endian readers: Be16 of {0x01, 0x02} is 0x0102, and Be32 of {0x00, 0x01, 0x23, 0x45} is
// 0x00012345.
std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Fields taken from one 48-byte section header: the name from its first 16 bytes, then big-endian
// 32-bit values for the load address at offset 16, the size at 24 and the file offset at 28.
struct SectionHeader {
    std::string name;
    std::uint32_t loadAddress = 0;
    std::uint32_t size = 0;
    std::uint32_t fileOffset = 0;
};

// True only when every requested byte arrived; a short read leaves the stream failed, which is why
// the section loop calls clear() before each seek.
bool ReadExactly(std::ifstream& file, std::uint8_t* buffer, std::size_t size) {
    file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return file.gcount() == static_cast<std::streamsize>(size);
}

}  // namespace

// Folder of the running program, used when no firmware folder was set. Outside Windows it resolves
// /proc/self/exe and falls back to the current working directory when that link cannot be read.
std::string ExecutableFolder() {
#if defined(_WIN32)
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::string(path, length)).parent_path().string();
#else
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error).string();
    }
    return self.parent_path().string();
#endif
}

// An empty m_firmwareFolder means the executable's folder; kFirmwareFileName is appended in both
// cases.
std::string CKitInterface::FirmwarePath() const {
    const std::string folder = m_firmwareFolder.empty() ? ExecutableFolder() : m_firmwareFolder;
    return (std::filesystem::path(folder) / kFirmwareFileName).string();
}

// Every boot loader send is unpaced (last argument false) and counts as done only when the link
// reports kSendSent.
bool CKitInterface::SendBoot(const std::uint8_t* bytes, std::size_t length) {
    return m_link.SendBytes(bytes, length, false) == link::kSendSent;
}

// Returns kFirmwareLoaded, kFirmwareFailed, or whatever LoadFirmwareSections returned, such as
// kFirmwareFileMissing. The fixed order is: write the stub, start it, send the sections, write the
// variant word, start the firmware.
int CKitInterface::DownloadFirmware(IFirmwareProgress* progress) {
    const std::string path = FirmwarePath();
    link::ProgramStrings strings;
    (void)m_link.ReadProgramData(&strings);  // a failed read leaves the texts empty, as intended
    // Variant and name are read from the link before any boot loader traffic; m_kitVariant later
    // picks the variant byte.
    m_kitVariant = strings.manufacturerId;
    m_kitName = m_link.ReadUserArea();

    // The bar runs from 0 to 100: one step of 10 after the stub, then LoadFirmwareSections spreads
    // 90 over the sections and finishes at 100.
    if (progress != nullptr) {
        progress->Create();
        progress->SetRange(0, 100);
        progress->SetStep(10);
        progress->SetPos(0);
    }
    // Stub write: "#w", the four-byte stub address, the two-byte word count, then the 60 stub
    // bytes. The first send that fails ends the download.
    if (!SendBoot(kWriteCommand, sizeof kWriteCommand) || !SendBoot(kStubAddress, sizeof kStubAddress) ||
        !SendBoot(kStubWordCount, sizeof kStubWordCount) || !SendBoot(kStartupStub, sizeof kStartupStub)) {
        return kFirmwareFailed;
    }
    if (progress != nullptr) {
        progress->StepIt();
    }
    Sleep(30);
    // "#s" followed by the same address starts the stub that was just written there.
    if (!SendBoot(kStartCommand, sizeof kStartCommand) || !SendBoot(kStubAddress, sizeof kStubAddress)) {
        return kFirmwareFailed;
    }
    Sleep(30);

    const int sections = LoadFirmwareSections(path, progress);
    if (sections != kFirmwareLoaded) {
        return sections;
    }

    // The variant byte is 2 only when the manufacturer text is exactly "A5"; anything else, an
    // empty text from a failed read included, gives 1.
    const std::uint8_t variant = m_kitVariant == "A5" ? 2 : 1;
    // A one-word write to kVariantAddress. The variant byte is then sent four times to fill that
    // four-byte word, so variant 2 goes out as 02 02 02 02.
    if (!SendBoot(kWriteCommand, sizeof kWriteCommand) ||
        !SendBoot(kVariantAddress, sizeof kVariantAddress) || !SendBoot(kOneWord, sizeof kOneWord)) {
        return kFirmwareFailed;
    }
    for (int i = 0; i < 4; ++i) {
        if (!SendBoot(&variant, 1)) {
            return kFirmwareFailed;
        }
    }
    // Jumps to kFirmwareStart. Destroy on the progress object is reached only on this successful
    // path.
    if (!SendBoot(kStartCommand, sizeof kStartCommand) || !SendBoot(kFirmwareStart, sizeof kFirmwareStart)) {
        return kFirmwareFailed;
    }
    Sleep(300);
    if (progress != nullptr) {
        progress->Destroy();
    }
    return kFirmwareLoaded;
}

// Reads every header first, then sends each section whose file offset is non-zero through
// WriteSection. A section with offset 0 is skipped but still steps the bar and still gets its
// pause.
int CKitInterface::LoadFirmwareSections(const std::string& path, IFirmwareProgress* progress) {
    // A folder (or anything else that is not a plain file) of that name is no firmware file.
    std::error_code typeError;
    // The error_code form does not throw; a missing path and a folder both give
    // kFirmwareFileMissing.
    if (!std::filesystem::is_regular_file(path, typeError)) {
        return kFirmwareFileMissing;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return kFirmwareFileMissing;
    }
    std::error_code sizeError;
    // A failed size lookup is not returned here; instead it makes every later section fail the
    // fits test.
    const std::uintmax_t fileSize = std::filesystem::file_size(path, sizeError);

    std::uint8_t header[kFileHeaderSize + kOptionalHeaderSize] = {};
    if (!ReadExactly(file, header, sizeof header)) {
        return kFirmwareFailed;
    }
    const std::uint16_t count = Be16(header + 2);
    // The count is capped before it sizes the vector, so a bad header cannot request a huge
    // allocation.
    if (count > kMaxSections) {
        return kFirmwareFailed;
    }
    std::vector<SectionHeader> sections(count);
    for (SectionHeader& section : sections) {
        std::uint8_t raw[kSectionHeaderSize] = {};
        if (!ReadExactly(file, raw, sizeof raw)) {
            return kFirmwareFailed;
        }
        // The name runs up to the first zero within 16 bytes; a name filling all 16 has no
        // terminator, and strnlen stops at 16.
        section.name.assign(reinterpret_cast<const char*>(raw),
                            strnlen(reinterpret_cast<const char*>(raw), 16));
        section.loadAddress = Be32(raw + 16);
        section.size = Be32(raw + 24);
        section.fileOffset = Be32(raw + 28);
    }
    if (progress != nullptr) {
        // Divides 90 points among count + 1 steps, so 4 sections give 90 / 5 = 18 each; the + 1
        // also keeps a count of 0 from dividing by zero.
        progress->SetStep(90 / (count + 1));
    }
    for (const SectionHeader& section : sections) {
        if (section.fileOffset != 0) {
            // Never read or allocate more than the file holds: a section running past its end is
            // a section that cannot be read.
            const bool fits =
                !sizeError && section.fileOffset <= fileSize && section.size <= fileSize - section.fileOffset;
            std::vector<std::uint8_t> data;
            bool read = false;
            // fits subtracts only after fileOffset <= fileSize is known, so the difference cannot
            // wrap: offset 100 with size 50 in a 120-byte file fails, because 50 > 20.
            if (fits) {
                data.resize(section.size);
                // Clears any fail or eof state left by an earlier read; otherwise the seek and the
                // read after it would fail.
                file.clear();
                file.seekg(static_cast<std::streamoff>(section.fileOffset));
                read = file.good() && ReadExactly(file, data.data(), data.size());
            }
            // The message "Could not read section <name> data" under the Error caption, and the
            // quit request, happen only when a report is set. kFirmwareFailed is returned either
            // way.
            if (!read) {
                const std::string text = kSectionReadBefore + section.name + kSectionReadAfter;
                if (m_report != nullptr) {
                    m_report->ShowMessage(kErrorCaption, text, link::MessageIcon::None);
                    m_report->RequestQuit();
                }
                return kFirmwareFailed;
            }
            if (!WriteSection(data.data(), data.size(), section.loadAddress)) {
                return kFirmwareFailed;
            }
        }
        if (progress != nullptr) {
            progress->StepIt();
        }
        Sleep(100);
    }
    if (progress != nullptr) {
        progress->SetPos(100);
    }
    Sleep(300);
    return kFirmwareLoaded;
}

// Drains stray input, then sends "#w", the load address high byte first, the word count and all
// the data bytes. Load address 0x00012345 goes out as 00 01 23 45. A 40-byte section gives a count
// of 10, sent as 00 0A. Only the low 16 bits of size / 4 are sent.
bool CKitInterface::WriteSection(const std::uint8_t* data, std::size_t size, std::uint32_t loadAddress) {
    Drain();
    const std::uint8_t address[] = {
        static_cast<std::uint8_t>(loadAddress >> 24), static_cast<std::uint8_t>(loadAddress >> 16),
        static_cast<std::uint8_t>(loadAddress >> 8), static_cast<std::uint8_t>(loadAddress)};
    const std::uint32_t words = static_cast<std::uint32_t>(size / 4);
    const std::uint8_t wordCount[] = {static_cast<std::uint8_t>(words >> 8),
                                      static_cast<std::uint8_t>(words)};
    if (!SendBoot(kWriteCommand, sizeof kWriteCommand) || !SendBoot(address, sizeof address) ||
        !SendBoot(wordCount, sizeof wordCount) || !SendBoot(data, size)) {
        return false;
    }
    Sleep(30);
    return true;
}

}  // namespace ts8840::kit
