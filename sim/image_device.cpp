// The target device's side of a function image load: reply words, load status and the thick stub.
#include "sim/image_device.h"

#include <algorithm>

namespace ts8840::sim {
namespace {

// 300 queued words read as 255.
constexpr std::uint16_t kMaxCountReading = 0xFF;  // $4F is read as an 8-bit register
// Flips the low half of the (b, a) pair, so the block reports a wrong a and the right b.
constexpr std::uint32_t kWrongChecksumMask = 0x0000FFFF;

}  // namespace

// Words {1, 2}: a = 1, b = 1, then a = 3, b = 4, giving 0x00040003; both sums wrap at 65536.
std::uint32_t BlockChecksum(const std::uint16_t* words, std::size_t count) {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    for (std::size_t i = 0; i < count; ++i) {
        a = static_cast<std::uint16_t>(a + words[i]);
        b = static_cast<std::uint16_t>(b + a);
    }
    return (std::uint32_t{b} << 16) | a;
}

void ImageDevice::Reset() {
    m_replies.clear();
    m_thickStub = false;
    m_statusPending = false;
    m_statusReadsLeft = 0;
}

void ImageDevice::BeginLoad(TargetRegisters& registers) {
    Reset();
    // Only bit 14 is cleared; the other bits of $7E keep their values.
    registers[kLoadStatusRegister] =
        static_cast<std::uint16_t>(registers[kLoadStatusRegister] & ~kLoadStatusBit);
    UpdateCount(registers);
}

void ImageDevice::Run(const StreamedImage& image, const ImageDeviceFaults& faults, TargetRegisters& registers,
                      std::uint64_t nowUs) {
    m_replies.clear();
    m_replies.push_back(kImageAccepted);
    m_replies.push_back(static_cast<std::uint16_t>(image.blockLengths.size()));
    m_replies.push_back(image.startAddress);
    std::size_t first = 0;
    for (std::size_t block = 0; block < image.blockLengths.size(); ++block) {
        // A block length past the end of the data is cut to the words left, so blocks after the
        // data runs out report the checksum of zero words, 0.
        const std::size_t length =
            std::min<std::size_t>(image.blockLengths[block], image.words.size() - first);
        std::uint32_t checksum = BlockChecksum(image.words.data() + first, length);
        if (faults.wrongChecksumBlock > 0 &&
            static_cast<std::int64_t>(block + 1) == faults.wrongChecksumBlock) {
            checksum ^= kWrongChecksumMask;
        }
        m_replies.push_back(static_cast<std::uint16_t>(checksum >> 16));
        m_replies.push_back(static_cast<std::uint16_t>(checksum));
        first += length;
    }
    m_replies.push_back(kDeviceProductId);
    m_replies.push_back(image.words.empty() ? std::uint16_t{0} : image.words.front());
    UpdateCount(registers);

    // Set on every run, so a later image below 0xF000 clears it.
    m_thickStub = image.startAddress >= kThickStubStartAddress;
    m_statusPending = true;
    m_statusReadsLeft = faults.loadStatusReads;
    // A negative delay counts as none.
    m_statusAtUs = nowUs + static_cast<std::uint64_t>(std::max<std::int64_t>(faults.loadStatusDelayUs, 0));
    // With neither reads nor delay the bit is set at once; loadStatusReads of -1 leaves it
    // pending, and BeforeRead's >= 0 test then never sets it.
    if (m_statusReadsLeft == 0 && faults.loadStatusDelayUs <= 0) {
        registers[kLoadStatusRegister] |= kLoadStatusBit;
        m_statusPending = false;
    }
}

bool ImageDevice::BeforeRead(std::uint8_t address, TargetRegisters& registers, std::uint64_t nowUs) {
    if (address == kReplyWordRegister) {
        if (m_replies.empty()) {
            // Every read of $4D with nothing queued keeps handing out this word; false lets the
            // caller count it as a host error.
            registers[kReplyWordRegister] = kDrainedReplyWord;
            return false;
        }
        registers[kReplyWordRegister] = m_replies.front();
        m_replies.pop_front();
        UpdateCount(registers);
    } else if (address == kLoadStatusRegister && m_statusPending && m_statusReadsLeft >= 0) {
        // This read still sees the bit clear; the one after the last such read sees it set, once the
        // device has had its time.
        if (m_statusReadsLeft == 0 && nowUs >= m_statusAtUs) {
            registers[kLoadStatusRegister] |= kLoadStatusBit;
            m_statusPending = false;
        } else if (m_statusReadsLeft > 0) {
            // With loadStatusReads 2, the first two reads see the bit clear and the third sets it,
            // if the delay has passed by then.
            --m_statusReadsLeft;
        }
    }
    return true;
}

void ImageDevice::QueueReplyWords(const std::vector<std::uint16_t>& words, TargetRegisters& registers) {
    m_replies.assign(words.begin(), words.end());
    UpdateCount(registers);
}

void ImageDevice::UpdateCount(TargetRegisters& registers) const {
    registers[kReplyCountRegister] =
        static_cast<std::uint16_t>(std::min<std::size_t>(m_replies.size(), kMaxCountReading));
}

}  // namespace ts8840::sim
