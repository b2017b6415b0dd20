// What a target device does with the function images it runs: the reply words it queues in $4D with their
// count in $4F, the load status bit in $7E, and whether it runs a thick stub that can program its memory.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/paced_stream.h"

namespace ts8840::sim {

using TargetRegisters = std::array<std::uint16_t, 256>;

inline constexpr std::uint8_t kReplyWordRegister = 0x4D;
inline constexpr std::uint8_t kReplyCountRegister = 0x4F;
inline constexpr std::uint8_t kLoadStatusRegister = 0x7E;
inline constexpr std::uint16_t kLoadStatusBit = 0x4000;
// The emulated target's product identifier, reported after every load.
inline constexpr std::uint16_t kDeviceProductId = 0x0340;
// An image starting at this address or above is a thick stub: it can program the board's serial memory.
inline constexpr std::uint16_t kThickStubStartAddress = 0xF000;
// What $4D reads when the device has no reply word queued.
inline constexpr std::uint16_t kDrainedReplyWord = 0x0000;
// First leading reply word: the device accepted the image.
inline constexpr std::uint16_t kImageAccepted = 0x0001;

// Faults of the device, counted as the settings say.
struct ImageDeviceFaults {
    std::int64_t wrongChecksumBlock = 0;  // this data block (1-based) reports a wrong checksum; 0 off
    std::int64_t loadStatusReads = 0;     // reads of $7E that still see bit 14 clear; -1 never set
    std::int64_t loadStatusDelayUs = 0;   // kit time from the start of the image to bit 14
};

// Checksum of one data block as the device computes it: Fletcher sums over the 16-bit words modulo 65536,
// a = a + word, b = b + a, both starting at 0; the pair reported is (b, a), high word first.
[[nodiscard]] std::uint32_t BlockChecksum(const std::uint16_t* words, std::size_t count);

class ImageDevice {
public:
    // Power-on: nothing queued, no program running.
    void Reset();
    // A load starts: the reply words are dropped, the status bit clears and the running program stops.
    void BeginLoad(TargetRegisters& registers);
    // The device starts the image: it queues three leading words (accepted, data blocks, start address),
    // each block's checksum pair, the product id and the image version (the first data word, 0 when none).
    void Run(const StreamedImage& image, const ImageDeviceFaults& faults, TargetRegisters& registers,
             std::uint64_t nowUs);
    // Called before the host reads a register: $4D hands out the next queued word, $7E shows the status bit
    // once the load has finished. A read of $4D with no word queued gets what a drained queue gives
    // (kDrainedReplyWord) and returns false: the host read past what the device reported.
    [[nodiscard]] bool BeforeRead(std::uint8_t address, TargetRegisters& registers, std::uint64_t nowUs);
    // Replaces the queued reply words (tests preset what the device reports).
    void QueueReplyWords(const std::vector<std::uint16_t>& words, TargetRegisters& registers);
    [[nodiscard]] std::size_t QueuedWords() const { return m_replies.size(); }
    [[nodiscard]] bool ThickStubRunning() const { return m_thickStub; }

private:
    void UpdateCount(TargetRegisters& registers) const;

    std::deque<std::uint16_t> m_replies;
    bool m_thickStub = false;
    bool m_statusPending = false;
    std::int64_t m_statusReadsLeft = 0;  // -1: the status bit never comes
    std::uint64_t m_statusAtUs = 0;      // and not before this kit time
};

}  // namespace ts8840::sim
