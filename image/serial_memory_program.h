// SerialMemoryProgram: what "Load" on the Program Serial Memory page does, without widgets: the thick stub
// stage, then the function image written into the board's serial memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "image/stream_function_image.h"
#include "kit/kit_interface.h"
#include "link/report.h"

namespace ts8840::image {

// What the page shows besides messages and the progress bar.
struct ProgramHooks {
    // The status line (the caption of the page's group box).
    std::function<void(const std::string& status)> status;
    // "Load" is disabled while both stages run.
    std::function<void(bool enabled)> loadEnabled;
    // Asked between the two stages, once "Thick Stub loaded" has been closed: true ends the run there
    // with kCancelled (a paced transfer has no clean end of its own before its final record).
    CancelCheck cancelled;
};

class SerialMemoryProgram {
public:
    SerialMemoryProgram(kit::CKitInterface& kit, link::IReport& messages, ProgressCallback progress = {},
                        ProgramHooks hooks = {});

    // Both stages on header (1 or 2). A kit that stops answering ends the run with kKitFailed and no stage
    // message; "Load" and the status line are restored in every case.
    [[nodiscard]] ImageResult Load(std::uint8_t header, const std::filesystem::path& stubPath,
                                   const std::filesystem::path& imagePath);

private:
    void SetStatus(const char* status);
    void SetLoadEnabled(bool enabled);
    // Ends a stage: "Load" enabled (when asked), the bar at 0 and the idle status line.
    void EndStage(bool enableLoad);

    link::IReport& m_messages;
    ImageProgress m_progress;
    ProgramHooks m_hooks;
    StreamFunctionImage m_streamer;
};

}  // namespace ts8840::image
