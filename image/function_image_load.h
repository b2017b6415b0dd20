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

    // "Load" with "H-WIRE (Load Function Image from PC)" checked.
    [[nodiscard]] ImageResult LoadFromPc(std::uint8_t header, const std::filesystem::path& path,
                                         bool downloadOnly);
    // "Load" with "Serial Memory" checked: no file is needed.
    [[nodiscard]] ImageResult LoadFromSerialMemory(std::uint8_t header);

    // The block checksum list of the last PC load.
    [[nodiscard]] const std::vector<ChecksumPair>& Checksums() const { return m_streamer.Checksums(); }

private:
    [[nodiscard]] ImageResult VerifyAfterPcLoad(std::uint8_t header);
    [[nodiscard]] ImageResult VerifyAfterMemoryLoad(std::uint8_t header);
    // Reads the product identifier and the version and shows the completion message.
    [[nodiscard]] ImageResult ShowProductAndVersion(std::uint8_t header);
    [[nodiscard]] ImageResult Fail();

    kit::CKitInterface& m_kit;
    link::IReport& m_messages;
    ImageProgress m_progress;
    StreamFunctionImage m_streamer;
    std::function<Clock::time_point()> m_now;
};

}  // namespace ts8840::image
