// Serial-memory layout, grid descriptions, the read and the paced programming of the PLL device's memory.
#include "devices/pll_memory.h"

#include <cmath>
#include <cstdio>

#include "devices/page_description.h"
#include "link/ftdi_link.h"

namespace ts8840::devices {

namespace {

// Texts of the grid.
constexpr const char* kHeaders[] = {"EEPROM", "Function", "S1-S4", "PLL", "PLL REG", "HEX", "B7",
                                    "B6",     "B5",       "B4",    "B3",  "B2",      "B1",  "B0"};
// Names of bytes 0 to 11, one per address. Every third byte starts a three-byte register entry, R1
// to R4.
constexpr const char* kCommonFunctions[] = {
    "Address+Xtal drive strength", "Configuration",           "Mux output",
    "Address+Fast Lock timer",     "Charge pump 1 configure", "Charge pump 2 configure",
    "Address+ null nibble",        "Reference divider 1 MSB", "Reference divider 1 LSB",
    "Address+ null nibble",        "Reference divider 2 MSB", "Reference divider 2 LSB"};
// Indexed by a byte's offset within its three-byte divider entry. The "%i" takes the divider
// number, 1 or 2.
constexpr const char* kDividerFunctions[] = {"Address + main divider %i upper nibbble", "Main divider %i MSB",
                                             "Main divider %i LSB"};
constexpr const char* kCommonSelect = "x";
constexpr const char* kSelectFormat = "%X";
constexpr const char* kPllFormat = "Freq%i";
constexpr const char* kRegisterFormat = "0x%02X";
constexpr const char* kHexFormat = "0x%02X";

// Bytes 0 to 11 hold R1 to R4, three bytes each. Main divider 1 entries take bytes 12 to 59 and
// main divider 2 entries bytes 60 to 107: sixteen three-byte entries each.
constexpr std::size_t kCommonBytes = 12;
constexpr std::size_t kMainDivider1Start = 12;
constexpr std::size_t kMainDivider2Start = 60;
constexpr std::size_t kSelectSettings = 16;
// The first byte of each register entry, in register order. The high nibble of each of these bytes
// carries the register number, 1 to 6.
constexpr std::size_t kAddressBytes[] = {0, 3, 6, 9, 12, 60};

// The programming stream: a zero byte, the image length in 16-bit words, then the image in these blocks.
constexpr std::uint8_t kStreamLead = 0x00;
// 108 / 2 = 54, that is 0x36, sent as a single byte.
constexpr std::uint8_t kImageWords = static_cast<std::uint8_t>(kSerialMemoryBytes / 2);
// 32 + 32 + 32 + 12 = 108, the whole image in four paced blocks.
constexpr std::size_t kBlockSizes[] = {32, 32, 32, 12};
// The only completion byte counted as success.
constexpr std::uint8_t kCompletionOk = 0x10;

constexpr double kMinFrequency = 4.0;
constexpr double kMaxFrequency = 24.576;
constexpr double kDivideStep = 0.096;
// ORed over the truncated quotient, so the quotient fills only the low bits of the setting.
constexpr std::uint16_t kDivideBase = 0xE000;

// The text is formatted into 64 bytes; the formats used here give short texts.
std::string Format(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A paced block: false with *refused set when the kit refused it, false alone when the send failed.
bool SendBlock(kit::CKitInterface& kit, const std::uint8_t* data, std::size_t length, bool* refused) {
    // A result other than sent or refused counts as a failed send and leaves *refused untouched.
    const int result = kit.SendPacedBlock(data, length);
    if (result == link::kSendRefused) {
        *refused = true;
        return false;
    }
    return result == link::kSendSent;
}

}  // namespace

std::vector<std::string> SerialMemoryHeaders() {
    return {std::begin(kHeaders), std::end(kHeaders)};
}

SerialMemoryRow SerialMemoryRowOf(std::size_t address) {
    SerialMemoryRow row;
    row.address = Format("%i", static_cast<int>(address));
    if (address < kCommonBytes) {
        row.function = kCommonFunctions[address];
        row.select = kCommonSelect;
        // address / 3 + 1 gives 0x01 for bytes 0 to 2, up to 0x04 for bytes 9 to 11. The PLL
        // column stays empty for these bytes.
        row.reg = Format(kRegisterFormat, static_cast<int>(address / 3 + 1));
        return row;
    }
    const bool second = address >= kMainDivider2Start;
    // Address 13 gives offset 1 from byte 12: select 0, "Main divider 1 MSB", "Freq1", register
    // 0x05. Address 62 gives offset 2 from byte 60: select 0, "Main divider 2 LSB", "Freq1",
    // register 0x06.
    const std::size_t offset = address - (second ? kMainDivider2Start : kMainDivider1Start);
    // Each entry takes three bytes, so select runs 0 to 15 across the 48 bytes of each divider.
    const int select = static_cast<int>(offset / 3);
    const int divider = second ? 2 : 1;
    row.function = Format(kDividerFunctions[offset % 3], divider);
    row.select = Format(kSelectFormat, select);
    row.pll = Format(kPllFormat, select + 1);
    row.reg = Format(kRegisterFormat, second ? 6 : 5);
    return row;
}

std::string SerialMemoryHexText(std::uint8_t value) {
    return Format(kHexFormat, value);
}

void RestoreAddressNibbles(SerialMemoryImage& image) {
    std::uint8_t number = 1;
    for (const std::size_t address : kAddressBytes) {
        // The low nibble is kept. For example, byte 12 holding 0x3A becomes 0x5A.
        image[address] = static_cast<std::uint8_t>((number << 4) | (image[address] & 0x0F));
        ++number;
    }
}

bool ReadSerialMemory(kit::CKitInterface& kit, std::uint8_t header, SerialMemoryImage* image) {
    // One read per address, in order. On a failure, the bytes before it are already stored in
    // *image.
    for (std::size_t address = 0; address < kSerialMemoryBytes; ++address) {
        if (!kit.ReadEeprom8(static_cast<std::uint8_t>(address), header, &(*image)[address])) {
            return false;
        }
    }
    return true;
}

MemoryProgramResult ProgramSerialMemory(kit::CKitInterface& kit, std::uint8_t header,
                                        const SerialMemoryImage& image) {
    if (!kit.StartEepromProgram(header)) {
        return MemoryProgramResult::kKitFailed;
    }
    bool refused = false;
    // A failed send reports kRefused only when the kit refused one of the blocks; any other
    // failure is kKitFailed.
    const auto failed = [&refused] {
        return refused ? MemoryProgramResult::kRefused : MemoryProgramResult::kKitFailed;
    };
    // The lead byte and the word count must go out before the image blocks, in this order.
    if (!SendBlock(kit, &kStreamLead, 1, &refused) || !SendBlock(kit, &kImageWords, 1, &refused)) {
        return failed();
    }
    std::size_t offset = 0;
    for (const std::size_t size : kBlockSizes) {
        if (!SendBlock(kit, image.data() + offset, size, &refused)) {
            return failed();
        }
        offset += size;
    }
    std::uint8_t completion = 0;
    // No completion byte at all is a kit failure. A byte other than 0x10 means the device refused
    // the programming.
    if (!kit.ReceiveCompletionByte(&completion)) {
        return MemoryProgramResult::kKitFailed;
    }
    return completion == kCompletionOk ? MemoryProgramResult::kDone : MemoryProgramResult::kRefused;
}

ClockDivideStatus ClockDivideSetting(const std::string& frequencyText, std::uint16_t* setting) {
    if (frequencyText.empty()) {
        return ClockDivideStatus::kEmpty;
    }
    // Text that is not a number gets the same status as a number outside the range.
    if (!IsNumberText(frequencyText)) {
        return ClockDivideStatus::kOutOfRange;
    }
    const double frequency = DecimalValue(frequencyText);
    // An example in range: 10.0 MHz gives 10.0 / 0.096 ≈ 104.17, truncated to 104 = 0x68, so the
    // setting is 0xE068.
    if (frequency == 0.0 || frequency < kMinFrequency || frequency > kMaxFrequency) {
        return ClockDivideStatus::kOutOfRange;
    }
    *setting = static_cast<std::uint16_t>(kDivideBase |
                                          static_cast<std::uint16_t>(std::trunc(frequency / kDivideStep)));
    return ClockDivideStatus::kOk;
}

}  // namespace ts8840::devices
