// What the kit's boot loader and firmware see of the bridge: a way to send bytes to the host and the kit
// clock at the byte being handled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ts8840::sim {

class KitOutput {
  public:
    virtual ~KitOutput() = default;
    // Queues one chunk of bytes for the host.
    virtual void Emit(const std::uint8_t* bytes, std::size_t count) = 0;
    // Kit clock in microseconds when the byte being handled reached the kit.
    [[nodiscard]] virtual std::uint64_t ByteTimeUs() const = 0;
};

}  // namespace ts8840::sim
