// FunctionImageLoad: what "Load" on the Function Image Load page does, without widgets: a load from the PC
// with its verification through $4D and the status wait on $7E, or a load from the board's serial memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "image/stream_function_image.h"
#include "kit/kit_interface.h"
#include "link/report.h"

namespace ts8840::image {

class FunctionImageLoad {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kStatusWait{2000};

    // messages shows every message of the load with its caption and icon; progress moves the bar.
    FunctionImageLoad(kit::CKitInterface& kit, link::IReport& messages, ProgressCallback progress = {});

    // The clock of the 2000 ms status wait (tests may let time pass faster).
    void SetClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }
    // Asked once the image has gone out (a paced transfer has no clean end before its final record)
    // and during the status wait: a cancelled load skips the verification, shows nothing and gives
    // kCancelled.
    void SetCancelCheck(CancelCheck cancelled) { m_cancelled = std::move(cancelled); }

    // "Load" with "H-WIRE (Load Function Image from PC)" checked.
    [[nodiscard]] ImageResult LoadFromPc(std::uint8_t header, const std::filesystem::path& path,
                                         bool downloadOnly);
    // "Load" with "Serial Memory" checked: no file is needed.
    [[nodiscard]] ImageResult LoadFromSerialMemory(std::uint8_t header);

    // The block checksum list of the last PC load.
    [[nodiscard]] const std::vector<ChecksumPair>& Checksums() const { return m_streamer.Checksums(); }
    // What the device reported at the end of the last load that showed the completion message with them.
    [[nodiscard]] std::uint16_t ProductId() const { return m_productId; }
    [[nodiscard]] std::uint16_t Version() const { return m_version; }

private:
    [[nodiscard]] ImageResult VerifyAfterPcLoad(std::uint8_t header);
    [[nodiscard]] ImageResult VerifyAfterMemoryLoad(std::uint8_t header);
    // Reads the product identifier and the version and shows the completion message.
    [[nodiscard]] ImageResult ShowProductAndVersion(std::uint8_t header);
    [[nodiscard]] ImageResult Fail();
    [[nodiscard]] bool Cancelled() const { return m_cancelled && m_cancelled(); }

    kit::CKitInterface& m_kit;
    link::IReport& m_messages;
    ImageProgress m_progress;
    StreamFunctionImage m_streamer;
    std::function<Clock::time_point()> m_now;
    CancelCheck m_cancelled;
    std::uint16_t m_productId = 0;
    std::uint16_t m_version = 0;
};

}  // namespace ts8840::image
