// The kit's information record and one record of its H-WIRE trace.
#pragma once

#include <cstdint>

namespace ts8840::kit {

struct KitInfo {
    std::uint8_t reserved = 0;
    std::uint8_t majorVersion = 0;
    std::uint8_t minorVersion = 0;
    std::uint16_t commandBufferSize = 0;
    std::uint32_t dataBufferSize = 0;
    std::uint32_t fileBufferSize = 0;
    std::uint8_t flags = 0;
};

// 12 bytes on the wire, kept in a 16-byte slot. What the fields mean belongs to the trace viewer.
struct TraceRecord {
    std::uint8_t byte0 = 0;
    std::uint8_t byte1 = 0;
    std::uint8_t byte2 = 0;
    std::uint16_t word = 0;  // high byte first on the wire
    std::uint8_t byte6 = 0;
    std::uint8_t byte7 = 0;
    std::uint8_t byte8 = 0;
    std::uint32_t longValue = 0;  // most significant byte first on the wire
};
static_assert(sizeof(TraceRecord) == 16);

// Reply codes that follow '~'.
inline constexpr std::uint8_t kFrameStart = 0x7E;
inline constexpr std::uint8_t kReplyKitInfo = 0x0F;
inline constexpr std::uint8_t kReplyComplete = 0x10;
inline constexpr std::uint8_t kReplyRefuse = 0x11;
inline constexpr std::uint8_t kReplyReady = 0x12;
inline constexpr std::uint8_t kReplyByte = 0x13;
inline constexpr std::uint8_t kReplyWord = 0x14;
inline constexpr std::uint8_t kReplyNo = 0x15;
inline constexpr std::uint8_t kReplyYes = 0x16;
inline constexpr std::uint8_t kReplyTrace = 0x17;

}  // namespace ts8840::kit
