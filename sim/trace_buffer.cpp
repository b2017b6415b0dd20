// Ring buffer of the kit's H-WIRE trace and the wire form of one record.
#include "sim/trace_buffer.h"

namespace ts8840::sim {

// Multi-byte fields go most significant byte first: data 0x1234 gives 12 34, and timestamp
// 0x01020304 gives 01 02 03 04.
std::array<std::uint8_t, kTraceWireBytes> EncodeTraceEntry(const TraceEntry& entry) {
    return {entry.header,
            entry.read,
            entry.address,
            static_cast<std::uint8_t>(entry.data >> 8),
            static_cast<std::uint8_t>(entry.data),
            entry.bytesPerAccess,
            entry.accessCount,
            entry.accessNumber,
            static_cast<std::uint8_t>(entry.timestampUs >> 24),
            static_cast<std::uint8_t>(entry.timestampUs >> 16),
            static_cast<std::uint8_t>(entry.timestampUs >> 8),
            static_cast<std::uint8_t>(entry.timestampUs)};
}

void TraceBuffer::Add(const TraceEntry& entry) {
    // The vector grows until it reaches kCapacity. After that, slot m_next holds the oldest
    // record, and the new one overwrites it.
    if (m_ring.size() < kCapacity) {
        m_ring.push_back(entry);
    } else {
        m_ring[m_next] = entry;
    }
    // m_next wraps from 131071 back to 0. m_count stops at kCapacity.
    m_next = (m_next + 1) % kCapacity;
    if (m_count < kCapacity) {
        ++m_count;
    }
}

void TraceBuffer::Clear() {
    m_ring.clear();
    m_ring.shrink_to_fit();
    m_next = 0;
    m_count = 0;
}

bool TraceBuffer::Get(std::uint64_t index, TraceEntry* entry) const {
    if (index >= m_count) {
        return false;
    }
    // The newest record sits one slot before m_next, and adding kCapacity keeps the index from
    // going negative. With m_next 0 on a full ring, index 0 gives slot 131071. Before the ring
    // fills, m_next equals m_count, so every slot stays below the vector's size.
    const std::uint64_t slot = (std::uint64_t{m_next} + kCapacity - 1 - index) % kCapacity;
    *entry = m_ring[slot];
    return true;
}

}  // namespace ts8840::sim
