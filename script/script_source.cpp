// Line reader of the script compiler.
#include "script/script_source.h"

#include <cstring>
#include <utility>

namespace ts8840::script {

void ScriptSource::Assign(std::string text) {
    // A CR before a LF belongs to the line end, as a text-mode read on the kit's home platform sees it.
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n') {
            continue;
        }
        text[out++] = text[in];
    }
    text.resize(out);
    m_text = std::move(text);
    m_position = 0;
}

void ScriptSource::Clear() {
    m_text = std::string();
    m_position = 0;
}

bool ScriptSource::NextLine(std::string_view& line) {
    if (m_position >= m_text.size()) {
        return false;
    }
    // At most kLineBuffer - 1 characters, the line end included, as one read into the line buffer takes.
    std::size_t length = 0;
    bool lineEnd = false;
    while (length < kLineBuffer - 1 && m_position + length < m_text.size()) {
        if (m_text[m_position + length++] == '\n') {
            lineEnd = true;
            break;
        }
    }
    std::size_t copied = lineEnd ? length - 1 : length;
    std::memcpy(m_line.data(), m_text.data() + m_position, copied);
    m_position += length;
    // A NUL in the text ends the line there.
    if (const void* nul = std::memchr(m_line.data(), '\0', copied); nul != nullptr) {
        copied = static_cast<std::size_t>(static_cast<const char*>(nul) - m_line.data());
    }
    m_line[copied] = '\0';

    char* comment = std::strstr(m_line.data(), "//");
    if (comment != nullptr) {
        *comment = ';';
        std::memmove(comment + 1, comment + 2, std::strlen(comment + 2) + 1);
        --copied;
    }
    if (m_line[0] == '#' || m_line[0] == '/') {
        m_line[0] = ';';
    }
    line = std::string_view(m_line.data(), copied);
    return true;
}

}  // namespace ts8840::script
