// ScriptFileService: the data files of a running script, served on the runner's thread: open for reading
// (the item count back to the kit), open for writing, items written one at a time or from a buffer, and
// items read in blocks of up to 1000 words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "script/script_data_file.h"

namespace ts8840::script {

class ScriptCompiler;

// Sends one word command frame to the kit; false when it did not go out.
class IScriptFrameSender {
public:
    virtual ~IScriptFrameSender() = default;
    [[nodiscard]] virtual bool SendFrame(std::uint8_t opcode, const std::uint32_t* words,
                                         std::size_t count) = 0;
};

class ScriptFileService {
public:
    static constexpr std::size_t kBlockWords = 1000;
    static constexpr std::uint8_t kReplyItemCount = 20;
    static constexpr std::uint8_t kReplyBlock = 12;
    static constexpr std::uint8_t kReplyLastBlock = 13;

    // kFormatRefused: the file is a text file and the scan format is not a single integer conversion.
    enum class Result { kDone, kOpenFailed, kFormatRefused, kStoreFailed, kSendFailed };

    // File names are the directory (ending in a separator, or empty for the current folder) followed by the
    // formatted text of their string.
    ScriptFileService(const ScriptCompiler& compiler, std::string directory, IScriptFrameSender& sender);
    ~ScriptFileService();
    ScriptFileService(const ScriptFileService&) = delete;
    ScriptFileService& operator=(const ScriptFileService&) = delete;

    // Request 5. On success *listed is the line for the results list and *items the count to answer with.
    [[nodiscard]] Result OpenRead(std::uint8_t nameString, std::uint8_t formatString, std::string* listed,
                                  std::uint32_t* items);
    // Request 6. The file open for writing before is closed first: kStoreFailed when that fails.
    [[nodiscard]] Result OpenWrite(std::uint8_t nameString, std::uint32_t sampleRate, std::uint8_t channels);
    // Request 9, and each word of request 24. Nothing happens when no file is open for writing.
    [[nodiscard]] Result WriteItem(std::uint8_t formatString, std::uint16_t value);
    // Request 11: the blocks with opcode 12, the last with 12 when the count was met or 13 when the file
    // ended first. Nothing is sent when no file is open for reading.
    [[nodiscard]] Result ReadItems(std::uint32_t count);
    // Both files; a wave file being written gets its header with the true sample count. False when a write
    // of the file being written failed (its string stays WriteFileString).
    [[nodiscard]] bool CloseAll();

    // The string number that named the file now open for writing.
    [[nodiscard]] std::uint8_t WriteFileString() const { return m_writeString; }
    // The path a file-name string stands for; empty when its text is not a usable name.
    [[nodiscard]] std::filesystem::path FilePath(std::uint8_t nameString) const;

private:
    const ScriptCompiler& m_compiler;
    std::string m_directory;
    IScriptFrameSender& m_sender;
    DataFileReader m_reader;
    DataFileWriter m_writer;
    std::uint8_t m_writeString = 0;
};

}  // namespace ts8840::script
