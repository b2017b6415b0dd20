// The source text of a script, read line by line as both compiler passes see it: 1023 characters at most
// per line (the rest continues as the next line), comments marked, CR LF taken as a line end. The text is
// read from its file at each pass, so that no more of a file is held than one line.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ts8840::script {

class ScriptSource {
public:
    ScriptSource();
    ~ScriptSource();
    ScriptSource(const ScriptSource&) = delete;
    ScriptSource& operator=(const ScriptSource&) = delete;

    // Reads from the file; false when it is not a regular file or cannot be opened.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // Reads from a text already in memory.
    void Assign(std::string text);
    void Clear();
    // Back to the first line; false when the file cannot be read from its start again.
    [[nodiscard]] bool Rewind();

    // The next line, prepared: the first "//" becomes ';', and a '#' or '/' in column 0 becomes ';'.
    // The view stays valid until the next call. False at the end of the text and on a read error.
    [[nodiscard]] bool NextLine(std::string_view& line);
    // A read of the file failed (the lines given so far are all there is).
    [[nodiscard]] bool ReadFailed() const { return m_readFailed; }

private:
    static constexpr std::size_t kLineBuffer = 1024;

    // The next character with CR LF read as LF; -1 at the end or on a read error.
    [[nodiscard]] int NextChar();

    std::unique_ptr<std::istream> m_stream;
    bool m_readFailed = false;
    std::array<char, kLineBuffer> m_line{};
};

}  // namespace ts8840::script
