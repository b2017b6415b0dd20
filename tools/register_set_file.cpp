// Reading and writing register-set files.
#include "tools/register_set_file.h"

#include <cstdio>
#include <sstream>

namespace ts8840::tools {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int kLinesPerRow = 6;

// Reads one line (up to LF, a CR before it dropped), keeping its first kMaxLineBytes bytes. False at the
// end of the input, or once the input has given kMaxFileBytes bytes.
class LineReader {
public:
    explicit LineReader(std::istream& in) : m_buffer(in.rdbuf()) {}

    bool Next(std::string* line) {
        line->clear();
        if (m_buffer == nullptr) {
            return false;
        }
        bool any = false;
        while (m_consumed < RegisterSetFile::kMaxFileBytes) {
            const auto c = m_buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                break;
            }
            ++m_consumed;
            any = true;
            if (c == '\n') {
                break;
            }
            if (line->size() < RegisterSetFile::kMaxLineBytes) {
                line->push_back(static_cast<char>(c));
            }
        }
        if (!line->empty() && line->back() == '\r') {
            line->pop_back();
        }
        return any;
    }

private:
    std::streambuf* m_buffer;
    std::size_t m_consumed = 0;
};

// The address and data fields turn letters into capitals, so a file cannot put lower case into them.
std::string Capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// A field holding a line break would shift every later line of the file; it is written as a space.
void AppendLine(std::string* out, std::string_view field) {
    for (char c : field) {
        out->push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    out->append(kLineEnd);
}

// Value of a text of decimal digits, leading zeros allowed; -1 when it is empty, holds anything else or
// exceeds 9999.
int SmallDecimal(std::string_view text) {
    if (text.empty()) {
        return -1;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        if (value > 9999) {
            return -1;
        }
    }
    return value;
}

std::string RegisterLine(int row) {
    char text[32];
    std::snprintf(text, sizeof text, "Register:%03d", row);
    return text;
}

}  // namespace

std::string CutToCharacters(std::string_view text, std::size_t maxCharacters) {
    std::size_t position = 0;
    std::size_t characters = 0;
    while (position < text.size() && characters < maxCharacters) {
        const auto lead = static_cast<unsigned char>(text[position]);
        std::size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        }
        // A sequence cut short or with a foreign byte counts its lead byte alone.
        for (std::size_t i = 1; i < length; ++i) {
            const std::size_t at = position + i;
            if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        }
        position += length;
        ++characters;
    }
    return std::string(text.substr(0, position));
}

RegisterType TypeFromFileText(std::string_view text) {
    const int code = SmallDecimal(text);
    return code >= 1 && code <= kRegisterTypeCount ? static_cast<RegisterType>(code) : RegisterType::kNone;
}

bool EnableFromFileText(std::string_view text) {
    return SmallDecimal(text) > 0;
}

std::string RegisterSetFile::Text() const {
    std::string out;
    for (int r = 0; r < kRegisterRowCount; ++r) {
        const RegisterRow& row = m_rows[static_cast<std::size_t>(r)];
        char code[16];
        std::snprintf(code, sizeof code, "%02d", static_cast<int>(row.type));
        AppendLine(&out, RegisterLine(r + 1));
        AppendLine(&out, row.description);
        AppendLine(&out, row.address);
        AppendLine(&out, code);
        AppendLine(&out, row.data);
        AppendLine(&out, row.enabled ? "1" : "0");
    }
    return out;
}

RegisterSetFile::ReadStatus RegisterSetFile::Read(std::istream& in) {
    m_rows = RegisterRows{};
    m_rowsRead = 0;
    LineReader reader(in);
    std::string lines[kLinesPerRow];
    for (int r = 0; r < kRegisterRowCount; ++r) {
        // A block's first line need only contain its "Register:" text.
        if (!reader.Next(&lines[0]) || lines[0].find(RegisterLine(r + 1)) == std::string::npos) {
            return ReadStatus::kBroken;
        }
        // A file that ends inside a block gives empty lines for the rest of it.
        for (int i = 1; i < kLinesPerRow; ++i) {
            (void)reader.Next(&lines[i]);
        }
        RegisterRow& row = m_rows[static_cast<std::size_t>(r)];
        row.description = CutToCharacters(lines[1], kDescriptionLimit);
        row.address = Capitals(CutToCharacters(lines[2], kAddressLimit));
        row.type = TypeFromFileText(lines[3]);
        // The typing limit of an 8-bit row does not apply to loaded data; the field's widest limit does.
        row.data = Capitals(CutToCharacters(lines[4], kDataLimit16));
        row.enabled = EnableFromFileText(lines[5]);
        ++m_rowsRead;
    }
    return ReadStatus::kComplete;
}

RegisterSetFile::ReadStatus RegisterSetFile::Read(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    return Read(in);
}

}  // namespace ts8840::tools
