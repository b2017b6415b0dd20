// Timing of the serial line between the bridge and the kit: bytes at the line speed, replies handed to the
// host in USB packets, a partial packet after the bridge's latency. Pure arithmetic in nanoseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ts8840::sim {

// Bits one byte takes on the line: start bit, data bits, parity bit when parity is on, stop bits.
[[nodiscard]] int BitsPerByte(int dataBits, int stopBitsCode, int parity);

// Time from the start of the first byte to the end of byte `bytes` (1-based), rounded down to a nanosecond.
[[nodiscard]] std::int64_t LineTimeNs(std::uint64_t bytes, int bitsPerByte, std::uint32_t baud);

// Modelled minimum time from the host's write of a request until the whole reply is in its queue.
[[nodiscard]] std::int64_t ExchangeMinimumNs(std::uint32_t requestBytes, std::uint32_t replyBytes,
                                             int bitsPerByte, std::uint32_t baud, std::int64_t latencyNs);

class WireModel {
public:
    // The bridge hands data to the host in USB packets of this many bytes; a full one goes at once.
    static constexpr std::size_t kPacketBytes = 62;

    struct Piece {
        std::int64_t deliverNs;  // when the bytes reach the host's receive queue
        std::size_t offset;      // first byte of the piece within the chunk
        std::size_t count;
    };

    void Reset();

    // The host writes `count` bytes at nowNs; returns when the first byte starts on the line. Byte i
    // (0-based) reaches the kit at start + LineTimeNs(i + 1, ...).
    [[nodiscard]] std::int64_t BeginHostWrite(std::int64_t nowNs, std::uint64_t count, int bitsPerByte,
                                              std::uint32_t baud);

    // The kit sends a chunk of `count` bytes at producedNs; returns the pieces in delivery order. A chunk
    // never overtakes an earlier one.
    [[nodiscard]] std::vector<Piece> KitSend(std::int64_t producedNs, std::size_t count, int bitsPerByte,
                                             std::uint32_t baud, std::int64_t latencyNs);

    // When the kit's line has sent every chunk given so far.
    [[nodiscard]] std::int64_t KitLineFreeNs() const { return m_kitLineFreeNs; }

private:
    std::int64_t m_hostLineFreeNs = 0;
    std::int64_t m_kitLineFreeNs = 0;
    std::int64_t m_lastDeliveryNs = 0;
};

}  // namespace ts8840::sim
