// The kit's boot loader: answers "#v", stores "#w" data, runs "#s" (the start-up stub, then the firmware
// once its image checks out). It takes the download only in order (the whole stub, the stub run, the
// sections, the variant word, the start) and needs time to store what it was sent.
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
    // Takes one byte from the host that reached the kit at kit time atUs; true when this byte started the
    // firmware. A byte that comes while the boot loader is still storing or starting is lost.
    [[nodiscard]] bool Feed(std::uint8_t byte, std::uint64_t atUs);
    // The reset button: a silent boot loader answers the polls from now on; what was downloaded is lost.
    void PressReset();

    [[nodiscard]] std::int64_t Polls() const { return m_polls; }
    [[nodiscard]] bool VariantWritten() const { return m_variantWritten; }
    [[nodiscard]] std::uint32_t VariantWord() const;
    [[nodiscard]] const ImageCheck& StartedImage() const { return m_image; }

private:
    enum class State { Idle, Command, WriteHeader, WriteData, StartAddress };

    void Answer();
    void FinishWrite(std::uint64_t atUs);
    [[nodiscard]] bool Start(std::uint32_t address, std::uint64_t atUs);
    void Busy(std::uint64_t atUs, std::size_t bytes);

    KitOutput& m_output;
    const KitSettings& m_settings;
    KitMemory m_memory;
    State m_state = State::Idle;
    std::vector<std::uint8_t> m_field;  // address and count bytes of the command being read
    std::uint32_t m_writeAddress = 0;
    std::uint32_t m_writeRemaining = 0;
    std::vector<std::uint8_t> m_writeData;
    bool m_stubWritten = false;  // the last write at the stub's address was the whole stub
    bool m_stubRan = false;
    bool m_sectionsWritten = false;
    bool m_variantWritten = false;
    bool m_resetPressed = false;
    std::int64_t m_polls = 0;
    std::uint64_t m_busyUntilUs = 0;
    ImageCheck m_image;
};

}  // namespace ts8840::sim
