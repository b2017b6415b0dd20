// Every text the function image tools show: message captions, messages and the serial memory page's status
// line, shared by the streamer, the load sequences, the pages and the console.
#pragma once

#include <cstddef>

namespace ts8840::image {

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kWarningCaption = "Warning";
inline constexpr const char* kImageLoadCaption = "Function Image Load";
inline constexpr const char* kMemLoadCaption = "Program Serial Memory";

// The checksum list of a PC load holds this many pairs; a file with more data blocks is refused.
inline constexpr std::size_t kMaxDataBlocks = 50;

inline constexpr const char* kCannotOpenFileMessage = "Error - Cannot open the specified file";
inline constexpr const char* kTooManyBlocksMessage =
    "Error - The specified file has more than 50 data blocks";
inline constexpr const char* kUnableToLoadMessage = "Error - Unable to load Function Image";
inline constexpr const char* kSelectImageMessage = "Error - Select Function Image";
inline constexpr const char* kSelectStubMessage = "Error - Select Thick Stub";
inline constexpr const char* kChecksumsMessage = "Checksums do not match";
inline constexpr const char* kLoadCompleteMessage = "Function Image Load complete";
// Filled with the product identifier and the function image version.
inline constexpr const char* kLoadCompleteFormat =
    "Function Image Load complete\nProductID: 0x%04X \nFI Version: 0x%04X";
inline constexpr const char* kCannotLoadStubMessage = "Error - Cannot load Thick Stub";
inline constexpr const char* kStubLoadedMessage = "Thick Stub loaded";
inline constexpr const char* kCannotLoadImageMessage = "Error - Cannot load Function Image";
inline constexpr const char* kProgramCompleteMessage = "Program Serial Memory complete";

inline constexpr const char* kMemLoadStatusIdle = "Program Serial Memory";
inline constexpr const char* kMemLoadStatusStub = "Program Serial Memory. Loading Thick Stub...";
inline constexpr const char* kMemLoadStatusImage = "Program Serial Memory. Loading Function Image...";

}  // namespace ts8840::image
