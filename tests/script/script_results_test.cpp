// Tests of the results list's rules: a text ending in "\c" continues into the next, the list keeps the newest
// 500 lines, and an entry holds one line.
#include "script/script_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts8840::script {
namespace {

using Lines = std::vector<std::string>;

// Copies the lines into a vector, so they compare with EXPECT_EQ against a Lines literal whatever
// container Lines() returns.
Lines Of(const ScriptResults& results) {
    return Lines(results.Lines().begin(), results.Lines().end());
}

// Keeps a copy of the list the way a list box on screen would, from the observer's calls alone.
class MirrorList : public IScriptResultsObserver {
public:
    // Each call is applied as a list box would apply it: FirstResultRemoved drops the top row and
    // LastResultReplaced rewrites the bottom one. Wrong calls would make this copy differ from
    // Lines().
    void ResultsCleared() override { lines.clear(); }
    void FirstResultRemoved() override { lines.erase(lines.begin()); }
    void LastResultReplaced(const std::string& text, bool) override { lines.back() = text; }
    void ResultAppended(const std::string& text, bool) override { lines.push_back(text); }
    Lines lines;
};

// A trailing "\c" is removed and the next text joins the same line. A text without it closes the
// line, so "next" starts a new one.
TEST(ScriptResults, ContinuedTextsBuildOneLine) {
    ScriptResults results;
    results.AddText("Counting: \\c");
    results.AddText("3 \\c");
    results.AddText("2 \\c");
    results.AddText("done");
    results.AddText("next");
    EXPECT_EQ(Of(results), (Lines{"Counting: 3 2 done", "next"}));
    EXPECT_FALSE(results.ContinuationOpen());
}

// The added line still gets its own entry, but the open continuation moves onto it, so "b" joins
// that line and not "a".
TEST(ScriptResults, ALineAddedWhileOpenIsContinuedInstead) {
    ScriptResults results;
    results.AddText("a\\c");
    results.AddLine("Opened text file, 3 data");
    results.AddText("b");
    EXPECT_EQ(Of(results), (Lines{"a", "Opened text file, 3 datab"}));
}

// Clear also closes the open line, so "b" has nothing to join.
TEST(ScriptResults, AnOpenLineAfterAClearStartsANewOne) {
    ScriptResults results;
    results.AddText("a\\c");
    results.Clear();
    results.AddText("b");
    EXPECT_EQ(Of(results), (Lines{"b"}));
}

TEST(ScriptResults, ANewRunClosesTheOpenLine) {
    ScriptResults results;
    results.AddText("a\\c");
    results.CloseContinuation();
    results.AddText("b");
    EXPECT_EQ(Of(results), (Lines{"a", "b"}));
}

TEST(ScriptResults, KeepsTheNewest500Lines) {
    ScriptResults results;
    MirrorList mirror;
    results.SetObserver(&mirror);
    for (int i = 0; i < 503; ++i) {
        results.AddText("line " + std::to_string(i));
    }
    ASSERT_EQ(results.Lines().size(), 500U);
    EXPECT_EQ(results.Lines().front(), "line 3");
    EXPECT_EQ(results.Lines().back(), "line 502");
    EXPECT_EQ(mirror.lines, Of(results));
}

// 499 lines plus the open "last " make 500. The continuation replaces the last line rather than
// adding one, so nothing is dropped.
TEST(ScriptResults, AContinuationOnAFullListDropsNothing) {
    ScriptResults results;
    for (int i = 0; i < 499; ++i) {
        results.AddLine("x");
    }
    results.AddText("last \\c");
    results.AddText("continued");
    ASSERT_EQ(results.Lines().size(), 500U);
    EXPECT_EQ(results.Lines().back(), "last continued");
}

// "\r\n" is removed both at the end of the first text and at the start of the second.
TEST(ScriptResults, LineEndsAtEitherEndAreNotKept) {
    ScriptResults results;
    MirrorList mirror;
    results.SetObserver(&mirror);
    results.AddLine("Line 3: Error unrecognised command\r\n");
    results.AddLine("\r\nError PC out of range at line 0");
    EXPECT_EQ(Of(results), (Lines{"Line 3: Error unrecognised command", "Error PC out of range at line 0"}));
    EXPECT_EQ(mirror.lines, Of(results));
}

// open is true while the line still ends in "\c"; the text that closes it gives a replace without
// the flag, and Clear ends the list of calls.
TEST(ScriptResults, TheObserverHearsWhetherTheLastLineIsOpen) {
    struct Recorder : IScriptResultsObserver {
        void ResultsCleared() override { calls.push_back("clear"); }
        void FirstResultRemoved() override { calls.push_back("remove"); }
        void LastResultReplaced(const std::string& text, bool open) override {
            calls.push_back("replace " + text + (open ? " open" : ""));
        }
        void ResultAppended(const std::string& text, bool open) override {
            calls.push_back("append " + text + (open ? " open" : ""));
        }
        Lines calls;
    } recorder;
    ScriptResults results;
    results.SetObserver(&recorder);
    results.AddText("a\\c");
    results.AddText("b\\c");
    results.AddText("c");
    results.Clear();
    EXPECT_EQ(recorder.calls, (Lines{"append a open", "replace ab open", "replace abc", "clear"}));
}

}  // namespace
}  // namespace ts8840::script
