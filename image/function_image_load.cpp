// FunctionImageLoad: the two loads of the Function Image Load page and what the device reports after them.
#include "image/function_image_load.h"

#include <cstdio>

#include "image/image_texts.h"

namespace ts8840::image {

namespace {

constexpr std::uint8_t kReplyWordRegister = 0x4D;
constexpr std::uint8_t kReplyCountRegister = 0x4F;
constexpr std::uint8_t kStatusRegister = 0x7E;
constexpr std::uint16_t kLoadFinishedBit = 0x4000;
constexpr int kLeadingReplyWords = 3;
constexpr std::uint8_t kCompletionByte = 0x10;
constexpr int kFullBar = 100;
// After a load from serial memory the device leaves the product id and the version as its last two words.
constexpr std::uint8_t kLastReplyWords = 2;
// $4F is an 8-bit count, so a device that keeps answering more words than that is not emptying its queue.
constexpr int kMaxDiscardedWords = 255;

}  // namespace

FunctionImageLoad::FunctionImageLoad(kit::CKitInterface& kit, link::IReport& messages,
                                     ProgressCallback progress)
    : m_kit(kit),
      m_messages(messages),
      m_progress(std::move(progress)),
      m_streamer(kit, messages, m_progress),
      m_now([] { return Clock::now(); }) {}

ImageResult FunctionImageLoad::Fail() {
    m_messages.ShowMessage(kErrorCaption, kUnableToLoadMessage, link::MessageIcon::Stop);
    m_progress.SetPosition(0);
    return ImageResult::kFailed;
}

ImageResult FunctionImageLoad::LoadFromPc(std::uint8_t header, const std::filesystem::path& path,
                                          bool downloadOnly) {
    m_progress.SetPosition(0);
    if (path.empty()) {
        m_messages.ShowMessage(kErrorCaption, kSelectImageMessage, link::MessageIcon::Stop);
        return ImageResult::kFailed;
    }
    const ImageResult streamed = m_streamer.Run(ImageVariant::kPcLoad, header, path, downloadOnly);
    if (streamed != ImageResult::kDone) {
        return streamed;
    }
    if (downloadOnly) {
        m_messages.ShowMessage(kImageLoadCaption, kLoadCompleteMessage, link::MessageIcon::Information);
        m_progress.SetPosition(0);
        return ImageResult::kDone;
    }
    if (Cancelled()) {
        m_progress.SetPosition(0);
        return ImageResult::kCancelled;
    }
    return VerifyAfterPcLoad(header);
}

ImageResult FunctionImageLoad::VerifyAfterPcLoad(std::uint8_t header) {
    std::uint16_t word = 0;
    for (int i = 0; i < kLeadingReplyWords; ++i) {
        if (!m_kit.ReadRegister16(kReplyWordRegister, header, &word)) {
            return ImageResult::kKitFailed;
        }
    }
    // Every pair is read, even after a mismatch, so that the device's queue ends at the product id.
    bool mismatch = false;
    for (const ChecksumPair& expected : m_streamer.Checksums()) {
        ChecksumPair reported;
        if (!m_kit.ReadRegister16(kReplyWordRegister, header, &reported.high) ||
            !m_kit.ReadRegister16(kReplyWordRegister, header, &reported.low)) {
            return ImageResult::kKitFailed;
        }
        mismatch = mismatch || reported != expected;
    }
    if (mismatch) {
        m_messages.ShowMessage(kWarningCaption, kChecksumsMessage, link::MessageIcon::None);
    }

    // The device sets bit 14 of $7E once it has taken the image; a failed read keeps the last value.
    const Clock::time_point deadline = m_now() + kStatusWait;
    std::uint16_t status = 0;
    do {
        std::uint16_t value = 0;
        if (m_kit.ReadRegister16(kStatusRegister, header, &value)) {
            status = value;
        }
        if (m_now() >= deadline) {
            break;
        }
        if (Cancelled()) {
            m_progress.SetPosition(0);
            return ImageResult::kCancelled;
        }
    } while ((status & kLoadFinishedBit) == 0);
    if ((status & kLoadFinishedBit) == 0) {
        return Fail();
    }
    return ShowProductAndVersion(header);
}

ImageResult FunctionImageLoad::LoadFromSerialMemory(std::uint8_t header) {
    m_progress.SetPosition(0);
    std::uint8_t completion = 0;
    if (!m_kit.LoadImageFromMemory(header) || !m_kit.ReceiveCompletionByte(&completion)) {
        return ImageResult::kKitFailed;
    }
    if (completion != kCompletionByte) {
        m_messages.ShowMessage(kErrorCaption, kUnableToLoadMessage, link::MessageIcon::Stop);
        return ImageResult::kFailed;
    }
    for (int i = 0; i < kFullBar; ++i) {
        m_progress.Step();
    }
    return VerifyAfterMemoryLoad(header);
}

ImageResult FunctionImageLoad::VerifyAfterMemoryLoad(std::uint8_t header) {
    std::uint8_t count = 0;
    if (!m_kit.ReadRegister8(kReplyCountRegister, header, &count)) {
        return ImageResult::kKitFailed;
    }
    // The words before the last two are not used; a count that falls below two, or never comes down to it,
    // is a failed load rather than an endless wait.
    int discarded = 0;
    while (count != kLastReplyWords) {
        if (count < kLastReplyWords || discarded == kMaxDiscardedWords) {
            return Fail();
        }
        std::uint16_t word = 0;
        if (!m_kit.ReadRegister16(kReplyWordRegister, header, &word) ||
            !m_kit.ReadRegister8(kReplyCountRegister, header, &count)) {
            return ImageResult::kKitFailed;
        }
        ++discarded;
    }
    return ShowProductAndVersion(header);
}

ImageResult FunctionImageLoad::ShowProductAndVersion(std::uint8_t header) {
    std::uint16_t productId = 0;
    std::uint16_t version = 0;
    if (!m_kit.ReadRegister16(kReplyWordRegister, header, &productId) ||
        !m_kit.ReadRegister16(kReplyWordRegister, header, &version)) {
        return ImageResult::kKitFailed;
    }
    m_productId = productId;
    m_version = version;
    char text[96];
    std::snprintf(text, sizeof text, kLoadCompleteFormat, static_cast<unsigned>(productId),
                  static_cast<unsigned>(version));
    m_messages.ShowMessage(kImageLoadCaption, text, link::MessageIcon::Information);
    m_progress.SetPosition(0);
    return ImageResult::kDone;
}

}  // namespace ts8840::image
