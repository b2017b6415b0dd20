// The results list's rules.
#include "script/script_results.h"

namespace ts8840::script {
namespace {

constexpr std::string_view kContinuation = "\\c";
constexpr std::string_view kLineEnds = "\r\n";

// Strips CR and LF at both ends only, so "\r\nabc\r\n" gives "abc". Text made only of line ends
// gives empty.
std::string_view WithoutLineEnds(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kLineEnds);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kLineEnds) - first + 1);
}

}  // namespace

void ScriptResults::Clear() {
    m_lines.clear();
    if (m_observer != nullptr) {
        m_observer->ResultsCleared();
    }
}

// The oldest line goes before the new one is added, so the list never exceeds kMaxLines and
// observers see the removal first.
void ScriptResults::Append(std::string text) {
    if (m_lines.size() >= kMaxLines) {
        m_lines.pop_front();
        if (m_observer != nullptr) {
            m_observer->FirstResultRemoved();
        }
    }
    m_lines.push_back(std::move(text));
    if (m_observer != nullptr) {
        m_observer->ResultAppended(m_lines.back(), m_open);
    }
}

void ScriptResults::AddLine(std::string_view text) {
    Append(std::string(WithoutLineEnds(text)));
}

void ScriptResults::AddText(std::string_view text) {
    std::string line(WithoutLineEnds(text));
    // Decided from the previous text's state before m_open is replaced. After Clear the list is
    // empty, so even an open continuation starts a new line.
    const bool continues = m_open && !m_lines.empty();
    // For example, "abc\c" followed by "def" gives one line "abcdef" that is no longer open.
    m_open = line.size() >= kContinuation.size() &&
             std::string_view(line).substr(line.size() - kContinuation.size()) == kContinuation;
    if (m_open) {
        line.resize(line.size() - kContinuation.size());
    }
    if (!continues) {
        Append(std::move(line));
        return;
    }
    m_lines.back() += line;
    if (m_observer != nullptr) {
        m_observer->LastResultReplaced(m_lines.back(), m_open);
    }
}

}  // namespace ts8840::script
