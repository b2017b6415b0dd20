// Line reader of the script compiler.
#include "script/script_source.h"

#include <cstring>
#include <fstream>
#include <ios>
#include <sstream>
#include <system_error>
#include <utility>

namespace ts8840::script {

ScriptSource::ScriptSource() = default;
ScriptSource::~ScriptSource() = default;

bool ScriptSource::Open(const std::filesystem::path& path) {
    Clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!file->is_open()) {
        return false;
    }
    m_stream = std::move(file);
    return true;
}

void ScriptSource::Assign(std::string text) {
    Clear();
    m_stream = std::make_unique<std::istringstream>(std::move(text));
}

void ScriptSource::Clear() {
    m_stream.reset();
    m_readFailed = false;
}

bool ScriptSource::Rewind() {
    if (m_stream == nullptr) {
        return false;
    }
    m_stream->clear();
    m_stream->seekg(0, std::ios::beg);
    m_readFailed = !*m_stream;
    return !m_readFailed;
}

int ScriptSource::NextChar() {
    if (m_stream == nullptr || m_readFailed) {
        return -1;
    }
    // The stream buffer of a file throws when the system's read fails: that is a read failure, not an end.
    try {
        std::streambuf* buffer = m_stream->rdbuf();
        int c = buffer->sbumpc();
        // A CR before a LF belongs to the line end, as a text-mode read on the kit's home platform sees it.
        if (c == '\r' && buffer->sgetc() == '\n') {
            c = buffer->sbumpc();
        }
        return c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
    } catch (const std::exception&) {
        m_readFailed = true;
        return -1;
    }
}

bool ScriptSource::NextLine(std::string_view& line) {
    // At most kLineBuffer - 1 characters, the line end included, as one read into the line buffer takes.
    std::size_t length = 0;
    std::size_t copied = 0;
    while (length < kLineBuffer - 1) {
        const int c = NextChar();
        if (c < 0) {
            break;
        }
        ++length;
        if (c == '\n') {
            break;
        }
        m_line[copied++] = static_cast<char>(c);
    }
    if (length == 0 || m_readFailed) {
        return false;
    }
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
