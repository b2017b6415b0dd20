// Serial line and bridge timing of the emulated kit.
#include "sim/wire_model.h"

#include <algorithm>

namespace ts8840::sim {
namespace {
constexpr std::uint64_t kNsPerSecond = 1'000'000'000;
constexpr int kStopBits2Code = 2;
}  // namespace

int BitsPerByte(int dataBits, int stopBitsCode, int parity) {
    // Example: 8 data bits, no parity, code 1 gives 1 + 8 + 0 + 1 = 10 bits. Only code 2 counts
    // two stop bits.
    return 1 + dataBits + (parity != 0 ? 1 : 0) + (stopBitsCode == kStopBits2Code ? 2 : 1);
}

std::int64_t LineTimeNs(std::uint64_t bytes, int bitsPerByte, std::uint32_t baud) {
    if (baud == 0) {
        // Baud 0 is treated as taking no time rather than dividing by zero.
        return 0;
    }
    // The product is formed in 64 bits before dividing. Example: 10 bytes at 10 bits and 115200
    // baud is 10^11 / 115200 = 868055 ns.
    return static_cast<std::int64_t>(bytes * static_cast<std::uint64_t>(bitsPerByte) * kNsPerSecond / baud);
}

std::int64_t ExchangeMinimumNs(std::uint32_t requestBytes, std::uint32_t replyBytes, int bitsPerByte,
                               std::uint32_t baud, std::int64_t latencyNs) {
    // Only a partial last packet waits for the latency. A 62-byte reply adds none, a 63-byte reply
    // adds it, and an empty reply adds none.
    const bool partialPacket = replyBytes % WireModel::kPacketBytes != 0;
    return LineTimeNs(requestBytes, bitsPerByte, baud) + LineTimeNs(replyBytes, bitsPerByte, baud) +
           (partialPacket ? latencyNs : 0);
}

void WireModel::Reset() {
    m_hostLineFreeNs = 0;
    m_kitLineFreeNs = 0;
    m_lastDeliveryNs = 0;
}

std::int64_t WireModel::BeginHostWrite(std::int64_t nowNs, std::uint64_t count, int bitsPerByte,
                                       std::uint32_t baud) {
    // A write cannot start before the previous one has left the line, so back-to-back writes queue
    // one after another.
    const std::int64_t start = std::max(nowNs, m_hostLineFreeNs);
    m_hostLineFreeNs = start + LineTimeNs(count, bitsPerByte, baud);
    return start;
}

std::vector<WireModel::Piece> WireModel::KitSend(std::int64_t producedNs, std::size_t count, int bitsPerByte,
                                                 std::uint32_t baud, std::int64_t latencyNs) {
    std::vector<Piece> pieces;
    // A chunk starts when it is produced or when the kit's line frees up, whichever is later.
    const std::int64_t start = std::max(producedNs, m_kitLineFreeNs);
    for (std::size_t offset = 0; offset < count; offset += kPacketBytes) {
        const std::size_t length = std::min(kPacketBytes, count - offset);
        // A piece arrives when its last byte has crossed the line. With 130 bytes, the second
        // piece (offset 62) arrives at LineTimeNs(124) and the last one, 6 bytes long, at
        // LineTimeNs(130) plus the latency.
        std::int64_t deliver = start + LineTimeNs(offset + length, bitsPerByte, baud);
        if (length < kPacketBytes) {
            deliver += latencyNs;
        }
        // A short piece delayed by the latency could otherwise arrive after a later chunk's full
        // packet, so each delivery is held back to the last one.
        deliver = std::max(deliver, m_lastDeliveryNs);
        m_lastDeliveryNs = deliver;
        pieces.push_back({deliver, offset, length});
    }
    // The line frees up after the chunk's bytes alone; the latency delays only delivery, not the
    // next chunk's start.
    m_kitLineFreeNs = start + LineTimeNs(count, bitsPerByte, baud);
    return pieces;
}

}  // namespace ts8840::sim
