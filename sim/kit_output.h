// What the kit's boot loader and firmware see of the bridge: a way to send bytes to the host and the kit
// clock at the byte being handled; and, for the script machine's own thread, the kit's lock and the state of
// the kit's line to the host.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ts8840::sim {

// The kit's line to the host as the script machine sees it before it sends.
struct UplinkState {
    std::int64_t nowNs = 0;        // kit clock
    std::int64_t lineFreeNs = 0;   // the kit's line has sent everything by then (wire model)
    std::size_t backlogBytes = 0;  // bytes for the host not read yet, those still on the wire included
    std::int64_t byteNs = 0;       // line time of one byte (wire model)
    bool wireModel = false;
};

class KitOutput {
public:
    virtual ~KitOutput() = default;
    // Queues one chunk of bytes for the host.
    virtual void Emit(const std::uint8_t* bytes, std::size_t count) = 0;
    // Records in the wire log what the kit decided (a refused block and why).
    virtual void Note(const std::string& text) = 0;
    // Kit clock in microseconds when the byte being handled reached the kit.
    [[nodiscard]] virtual std::uint64_t ByteTimeUs() const = 0;

    // The lock every kit activity runs under.
    [[nodiscard]] virtual std::mutex& KitMutex() = 0;
    // With the lock held, before a thread of the kit acts: what it sends and records is stamped now.
    virtual void KitThreadBegin() = 0;
    // Releases the lock taken for that thread, waking readers of bytes queued meanwhile.
    virtual void KitThreadEnd(std::unique_lock<std::mutex>& lock) = 0;
    // With the lock held.
    [[nodiscard]] virtual UplinkState Uplink() const = 0;
    [[nodiscard]] virtual std::chrono::steady_clock::time_point SteadyTimeAt(std::int64_t kitNs) const = 0;
};

}  // namespace ts8840::sim
