// Reading and writing register-set files.
#include "tools/register_set_file.h"

#include <algorithm>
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
    explicit LineReader(std::istream& in) : m_in(in) {}

    // The stream's own reads: a read error (a folder, a failing device) ends the input instead of
    // throwing out of the stream buffer.
    bool Next(std::string* line) {
        line->clear();
        bool any = false;
        char c = 0;
        while (m_consumed < RegisterSetFile::kMaxFileBytes && m_in.get(c)) {
            ++m_consumed;
            any = true;
            if (c == '\n') {
                break;
            }
            if (line->size() < RegisterSetFile::kMaxLineBytes) {
                line->push_back(c);
            }
        }
        if (!line->empty() && line->back() == '\r') {
            line->pop_back();
        }
        return any;
    }

private:
    std::istream& m_in;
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

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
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

std::string ValueText(std::string_view text, std::size_t limit) {
    const std::string capitals = Capitals(std::string(text));
    const auto firstForeign =
        std::find_if(capitals.begin(), capitals.end(), [](char c) { return !IsHexDigit(c); });
    if (firstForeign == capitals.end()) {
        // A number as written keeps its low digits: "123" is $23, "12345" is $2345.
        return capitals.size() > limit ? capitals.substr(capitals.size() - limit) : capitals;
    }
    std::string kept = CutToCharacters(capitals, limit);
    if (std::all_of(kept.begin(), kept.end(), IsHexDigit)) {
        // The foreign character lies beyond the field; it takes the field's last place so that the row
        // is refused as the file's text would be, instead of naming another register.
        const auto at = static_cast<std::size_t>(firstForeign - capitals.begin());
        kept =
            CutToCharacters(capitals, limit - 1) + CutToCharacters(std::string_view(capitals).substr(at), 1);
    }
    return kept;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const auto lead = static_cast<unsigned char>(text[position]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
        } else {
            return false;
        }
        if (position + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[position + i]);
            const unsigned char min = i == 1 ? low : 0x80;
            const unsigned char max = i == 1 ? high : 0xBF;
            if (next < min || next > max) {
                return false;
            }
        }
        position += length;
    }
    return true;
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
        row.address = ValueText(lines[2], kAddressLimit);
        row.type = TypeFromFileText(lines[3]);
        // The typing limit of an 8-bit row does not apply to loaded data; the field's widest limit does.
        row.data = ValueText(lines[4], kDataLimit16);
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
