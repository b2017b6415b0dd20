// SerialMemoryProgram: the two stages of programming the board's serial memory, with their messages.
#include "image/serial_memory_program.h"

#include "image/image_texts.h"

namespace ts8840::image {

// The streamer writes to the same report and moves the same progress bar as this class.
SerialMemoryProgram::SerialMemoryProgram(kit::CKitInterface& kit, link::IReport& messages,
                                         ProgressCallback progress, ProgramHooks hooks)
    : m_messages(messages),
      m_progress(std::move(progress)),
      m_hooks(std::move(hooks)),
      m_streamer(kit, messages, m_progress) {}

// Hooks are optional; an empty hook is skipped.
void SerialMemoryProgram::SetStatus(const char* status) {
    if (m_hooks.status) {
        m_hooks.status(status);
    }
}

void SerialMemoryProgram::SetLoadEnabled(bool enabled) {
    if (m_hooks.loadEnabled) {
        m_hooks.loadEnabled(enabled);
    }
}

// With enableLoad false, Load stays disabled between the two stages while the bar and status
// return to idle.
void SerialMemoryProgram::EndStage(bool enableLoad) {
    if (enableLoad) {
        SetLoadEnabled(true);
    }
    m_progress.SetPosition(0);
    SetStatus(kMemLoadStatusIdle);
}

ImageResult SerialMemoryProgram::Load(std::uint8_t header, const std::filesystem::path& stubPath,
                                      const std::filesystem::path& imagePath) {
    // Both paths are checked before Load is disabled or anything is sent; a missing stub is
    // reported first.
    if (stubPath.empty()) {
        m_messages.ShowMessage(kErrorCaption, kSelectStubMessage, link::MessageIcon::Stop);
        return ImageResult::kFailed;
    }
    if (imagePath.empty()) {
        m_messages.ShowMessage(kErrorCaption, kSelectImageMessage, link::MessageIcon::Stop);
        return ImageResult::kFailed;
    }
    SetLoadEnabled(false);

    SetStatus(kMemLoadStatusStub);
    const ImageResult stubResult = m_streamer.Run(ImageVariant::kThickStub, header, stubPath);
    // No message is shown for a kit failure; the caller reports the communication problem.
    if (stubResult == ImageResult::kKitFailed) {
        EndStage(true);
        return stubResult;
    }
    // Any other result, kCancelled included, shows "Cannot load Thick Stub".
    if (stubResult != ImageResult::kDone) {
        m_messages.ShowMessage(kErrorCaption, kCannotLoadStubMessage, link::MessageIcon::Stop);
        EndStage(true);
        return stubResult;
    }
    m_messages.ShowMessage(kMemLoadCaption, kStubLoadedMessage, link::MessageIcon::Information);
    EndStage(false);
    // Cancellation is asked only here, between the two stages.
    if (m_hooks.cancelled && m_hooks.cancelled()) {
        EndStage(true);
        return ImageResult::kCancelled;
    }

    // The image stage starts once the user has closed "Thick Stub loaded".
    SetStatus(kMemLoadStatusImage);
    const ImageResult image = m_streamer.Run(ImageVariant::kMemoryImage, header, imagePath);
    // Only kDone and kFailed show a message; kKitFailed and kCancelled return silently. Every path
    // ends with Load enabled again.
    if (image == ImageResult::kDone) {
        m_messages.ShowMessage(kMemLoadCaption, kProgramCompleteMessage, link::MessageIcon::Information);
    } else if (image == ImageResult::kFailed) {
        m_messages.ShowMessage(kErrorCaption, kCannotLoadImageMessage, link::MessageIcon::Stop);
    }
    EndStage(true);
    return image;
}

}  // namespace ts8840::image
