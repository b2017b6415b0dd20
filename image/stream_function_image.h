// StreamFunctionImage: sends a function image or thick stub file to the kit as paced blocks, in one of its
// three variants, with the progress of a counting pass and the completion byte at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "image/image_file_parser.h"
#include "kit/kit_interface.h"
#include "link/report.h"

namespace ts8840::image {

// Progress bar position, 0 to 100.
using ProgressCallback = std::function<void(int position)>;

// How an operation of the function image tools ended.
enum class ImageResult {
    kDone,
    kFailed,     // the user has been told (or the caller tells, for the silent variants)
    kKitFailed,  // the kit did not answer: the caller shows the communication message and ends the program
    kCancelled,  // the user cancelled at a point where the kit is ready for its next command; no message
};

// Asked at the points where an operation may end early; true when the user has asked it to stop.
using CancelCheck = std::function<bool()>;

// The progress bar as the tools drive it: step 1, position 0 to 100.
class ImageProgress {
public:
    explicit ImageProgress(ProgressCallback callback) : m_callback(std::move(callback)) {}
    void SetPosition(int position);
    // One step, while the bar is below 100.
    void Step();
    [[nodiscard]] int Position() const { return m_position; }

private:
    ProgressCallback m_callback;
    int m_position = 0;
};

class StreamFunctionImage {
public:
    StreamFunctionImage(kit::CKitInterface& kit, link::IReport& messages, ImageProgress& progress);

    // Streams the file to the device on header (1 or 2). The PC load keeps the block checksum pairs unless
    // downloadOnly is set. A file that does not end with its final record (cut, foreign, blocks whose words
    // do not add up) is refused before anything is sent, and so is a verified PC load of more than 50 data
    // blocks. Shows "cannot open" (also for a folder or a read error) and "more than 50 data blocks"
    // itself, and for the PC load the refusal; the thick stub and memory image variants fail silently on a
    // refused file, a refusal by the kit or a bad completion byte.
    [[nodiscard]] ImageResult Run(ImageVariant variant, std::uint8_t header,
                                  const std::filesystem::path& path, bool downloadOnly = false);

    // The block checksum list of the last PC load: at most 50 pairs, in file order.
    [[nodiscard]] const std::vector<ChecksumPair>& Checksums() const { return m_checksums; }

private:
    void ShowError(const char* text);

    kit::CKitInterface& m_kit;
    link::IReport& m_messages;
    ImageProgress& m_progress;
    std::vector<ChecksumPair> m_checksums;
};

}  // namespace ts8840::image
