// ScriptResults: the results list of the Script Handler: at most 500 lines, the oldest dropped first, and the
// "\c" rule by which a text output stays open for the next one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace ts8840::script {

// Told of every change, so that a list on screen (or a console) can follow.
class IScriptResultsObserver {
public:
    virtual ~IScriptResultsObserver() = default;
    virtual void ResultsCleared() = 0;
    virtual void FirstResultRemoved() = 0;
    // The last line got longer (a continued text output); open: the next text output continues it again.
    virtual void LastResultReplaced(const std::string& text, bool open) = 0;
    virtual void ResultAppended(const std::string& text, bool open) = 0;
};

class ScriptResults {
public:
    static constexpr std::size_t kMaxLines = 500;

    void SetObserver(IScriptResultsObserver* observer) { m_observer = observer; }

    void Clear();
    // A line as it is (messages, errors, "Opened ..." lines). Line ends at either end of the text are not
    // kept: each entry is one line.
    void AddLine(std::string_view text);
    // A text output: continues the last line when the one before ended in "\c", and stays open itself when
    // it ends in "\c" (which is removed).
    void AddText(std::string_view text);
    // Forgets that the last line is open (a new run starts).
    void CloseContinuation() { m_open = false; }

    [[nodiscard]] const std::deque<std::string>& Lines() const { return m_lines; }
    [[nodiscard]] bool ContinuationOpen() const { return m_open; }

private:
    void Append(std::string text);

    std::deque<std::string> m_lines;
    bool m_open = false;
    IScriptResultsObserver* m_observer = nullptr;
};

}  // namespace ts8840::script
