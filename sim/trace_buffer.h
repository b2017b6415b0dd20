// The kit's H-WIRE trace: every register access, newest first, up to 131072 records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ts8840::sim {

struct TraceEntry {
    std::uint8_t header = 0;
    std::uint8_t read = 0;
    std::uint8_t address = 0;
    std::uint16_t data = 0;
    std::uint8_t bytesPerAccess = 0;
    std::uint8_t accessCount = 0;
    std::uint8_t accessNumber = 0;
    std::uint32_t timestampUs = 0;
};

inline constexpr std::size_t kTraceWireBytes = 12;

// The 12 bytes of one record after 7E 17: header, direction, address, data high, data low, bytes per
// access, m, n, timestamp (most significant byte first).
[[nodiscard]] std::array<std::uint8_t, kTraceWireBytes> EncodeTraceEntry(const TraceEntry& entry);

class TraceBuffer {
public:
    static constexpr std::uint32_t kCapacity = 131072;

    // Appends the newest record; when full, the oldest is dropped.
    void Add(const TraceEntry& entry);
    void Clear();
    [[nodiscard]] std::uint32_t Count() const { return m_count; }
    // Record at index (0 = newest); false past the oldest.
    [[nodiscard]] bool Get(std::uint64_t index, TraceEntry* entry) const;

private:
    std::vector<TraceEntry> m_ring;  // grows to kCapacity, then wraps
    std::uint32_t m_next = 0;        // slot of the next record
    std::uint32_t m_count = 0;
};

}  // namespace ts8840::sim
