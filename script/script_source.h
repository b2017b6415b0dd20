// The source text of a script, read line by line as both compiler passes see it: 1023 characters at most
// per line (the rest continues as the next line), comments marked, CR LF taken as a line end.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ts8840::script {

class ScriptSource {
  public:
    // Takes the whole text of the file.
    void Assign(std::string text);
    void Clear();
    void Rewind() { m_position = 0; }

    // The next line, prepared: the first "//" becomes ';', and a '#' or '/' in column 0 becomes ';'.
    // The view stays valid until the next call. False at the end of the text.
    [[nodiscard]] bool NextLine(std::string_view& line);

  private:
    static constexpr std::size_t kLineBuffer = 1024;

    std::string m_text;
    std::size_t m_position = 0;
    std::array<char, kLineBuffer> m_line{};
};

}  // namespace ts8840::script
