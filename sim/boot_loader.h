// The kit's boot loader: answers "#v", stores "#w" data, runs "#s" (the start-up stub, then the firmware
// once its image checks out).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/firmware_image.h"
#include "sim/kit_memory.h"
#include "sim/kit_output.h"
#include "sim/kit_settings.h"

namespace ts8840::sim {

class BootLoader {
  public:
    BootLoader(KitOutput& output, const KitSettings& settings);

    // Power-on state: memory cleared, stub not run, no polls seen.
    void Reset();
    // Takes one byte from the host; true when this byte started the firmware.
    [[nodiscard]] bool Feed(std::uint8_t byte);

    [[nodiscard]] std::int64_t Polls() const { return m_polls; }
    [[nodiscard]] bool VariantWritten() const { return m_variantWritten; }
    [[nodiscard]] std::uint32_t VariantWord() const;
    [[nodiscard]] const ImageCheck& StartedImage() const { return m_image; }

  private:
    enum class State { Idle, Command, WriteHeader, WriteData, StartAddress };

    void Answer();
    void FinishWrite();
    [[nodiscard]] bool Start(std::uint32_t address);

    KitOutput& m_output;
    const KitSettings& m_settings;
    KitMemory m_memory;
    State m_state = State::Idle;
    std::vector<std::uint8_t> m_field;  // address and count bytes of the command being read
    std::uint32_t m_writeAddress = 0;
    std::uint32_t m_writeRemaining = 0;
    std::vector<std::uint8_t> m_writeData;
    bool m_stubRan = false;
    bool m_variantWritten = false;
    std::int64_t m_polls = 0;
    ImageCheck m_image;
};

}  // namespace ts8840::sim
