// Tests of ScriptCompiler: keywords, parameter encoding, relocation, if/while lowering, the checks with their
// texts, strings, the debug listing, line numbers and the life cycle of a compilation.
#include "script/script_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "script_test_support.h"

namespace ts8840::script {
namespace {

using testing::CompileResult;
using testing::CompileSource;
using testing::TempFolder;
using Lines = std::vector<std::string>;

// The records of the no-parameter keywords used below: the command code, then 0009 where the first
// parameter would go, then zeros.
const std::string kStop = "0035 0009 0000 0000 0000 0000 0000";
const std::string kCls = "0009 0009 0000 0000 0000 0000 0000";
const std::string kReturn = "0034 0009 0000 0000 0000 0000 0000";

// ---- Keywords: every statement keyword gives its command code, matched as a case-insensitive prefix.

struct KeywordCase {
    const char* name;
    const char* statement;
    const char* code;
};

// gtest calls this PrintTo to show a failing row by its name instead of its bytes.
void PrintTo(const KeywordCase& row, std::ostream* os) {
    *os << row.name;
}

class KeywordCodeTest : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordCodeTest, CompilesToItsCode) {
    const KeywordCase& row = GetParam();
    // Each statement compiles after a word x and a code label lbl, so parameters of either kind
    // resolve; lbl alone on its line gives no command, which leaves exactly one.
    const CompileResult result = CompileSource(std::string("x word 0\nlbl\n") + row.statement + "\n");
    EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors.front());
    ASSERT_EQ(result.commands.size(), 1U);
    // Only the first word, the command code, is compared; the WithoutComparison rows show that
    // jmpc and jsrc with no comparison give the same codes as jmp and jsr.
    EXPECT_EQ(result.commands[0].substr(0, 4), row.code);
}

// Keywords match by prefix, and where one keyword starts another (filer, dialog, port) the longer
// one wins. A stray else compiles to 1008, and a keyword may run straight into its parameter, as
// filercs*1 does.
INSTANTIATE_TEST_SUITE_P(
    Keywords, KeywordCodeTest,
    ::testing::Values(
        KeywordCase{"Read", " read *1 x x", "0001"}, KeywordCase{"Write", " write 1 *1 x", "0002"},
        KeywordCase{"Fopenr", " fopenr \"a\" \"b\" x", "0003"},
        KeywordCase{"Fopenw", " fopenw \"a\"", "0004"}, KeywordCase{"Filercs", " filercs *1 x", "004F"},
        KeywordCase{"Filerc", " filerc x", "004E"}, KeywordCase{"Filer", " filer x", "0005"},
        KeywordCase{"Filew", " filew \"a\"", "0006"}, KeywordCase{"Disp", " disp \"a\" x", "0007"},
        KeywordCase{"Dialogyesno", " dialogyesno \"a\" x", "0057"},
        KeywordCase{"Dialogentry", " dialogentry \"a\" x", "0058"},
        KeywordCase{"Dialog", " dialog \"a\"", "0008"}, KeywordCase{"Cls", " cls", "0009"},
        KeywordCase{"Copy", " copy 1 x", "000A"}, KeywordCase{"Add", " add 1 x", "000B"},
        KeywordCase{"Sub", " sub 1 x", "000C"}, KeywordCase{"And", " and 1 x", "000D"},
        KeywordCase{"Or", " or 1 x", "000E"}, KeywordCase{"Xor", " xor 1 x", "000F"},
        KeywordCase{"JmpcWithoutComparison", " jmpc x 1 lbl", "0014"},
        KeywordCase{"JsrcWithoutComparison", " jsrc x 1 lbl", "0021"}, KeywordCase{"Jmp", " jmp lbl", "0014"},
        KeywordCase{"Jsr", " jsr lbl", "0021"}, KeywordCase{"Return", " return", "0034"},
        KeywordCase{"Device", " device 1", "0037"}, KeywordCase{"Delay", " delay 1", "0038"},
        KeywordCase{"Microdelay", " microdelay 1", "0046"},
        KeywordCase{"Register", " register 1 1 x", "0039"}, KeywordCase{"Lsr", " lsr 1 x", "0010"},
        KeywordCase{"Lsl", " lsl 1 x", "0011"}, KeywordCase{"Asr", " asr 1 x", "0012"},
        KeywordCase{"Asl", " asl 1 x", "0013"}, KeywordCase{"Portr", " portr 1", "0040"},
        KeywordCase{"Portw", " portw 1", "0041"}, KeywordCase{"Portc", " portc 1", "0043"},
        KeywordCase{"Port", " port 1", "0042"}, KeywordCase{"Ones", " ones 1 x", "0044"},
        KeywordCase{"Waitfile", " waitfile 1", "0045"}, KeywordCase{"Setvect", " setvect 1 lbl", "0047"},
        KeywordCase{"Intson", " intson", "0048"}, KeywordCase{"Intsoff", " intsoff", "0049"},
        KeywordCase{"Rfi", " rfi", "004A"}, KeywordCase{"Logon", " logon", "004C"},
        KeywordCase{"Logoff", " logoff", "004D"}, KeywordCase{"Bufcfg", " bufcfg 1", "0050"},
        KeywordCase{"Bufopenr", " bufopenr 1", "0051"}, KeywordCase{"Bufopenw", " bufopenw 1", "0052"},
        KeywordCase{"Bufread", " bufread 1 x", "0053"}, KeywordCase{"Bufwrite", " bufwrite 1 x", "0054"},
        KeywordCase{"Buftofile", " buftofile 1 \"a\"", "0055"},
        KeywordCase{"Filetobuf", " filetobuf 1", "0056"}, KeywordCase{"Getdevice", " getdevice x", "0059"},
        KeywordCase{"Getport", " getport x", "005A"}, KeywordCase{"Settimer", " settimer 1", "005E"},
        KeywordCase{"Starttimer", " starttimer", "005F"}, KeywordCase{"Stoptimer", " stoptimer", "0060"},
        KeywordCase{"Gettime", " gettime x", "005B"}, KeywordCase{"Settime", " settime 1", "005C"},
        KeywordCase{"Waituplink", " waituplink 1", "005D"}, KeywordCase{"Stop", " stop", "0035"},
        KeywordCase{"StrayElse", " else", "1008"}, KeywordCase{"UpperCase", " READ *1 x x", "0001"},
        KeywordCase{"MixedCase", " Read *1 x x", "0001"}, KeywordCase{"MixedCaseCopy", " CoPy 1 x", "000A"},
        KeywordCase{"PrefixFollowedByParameter", " filercs*1 x", "004F"}),
    [](const ::testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.name); });

// ---- Encoding: commands and data initialisation pairs of small scripts, worked out by hand.

struct EncodingCase {
    const char* name;
    std::string source;
    Lines commands;
    Lines pairs;
};

void PrintTo(const EncodingCase& row, std::ostream* os) {
    *os << row.name;
}

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// The source must compile without errors; commands and pairs are compared in full, as the hex
// lines CompileSource gives.
TEST_P(EncodingTest, GivesTheWordsAndPairs) {
    const EncodingCase& row = GetParam();
    // In ScalarsFirstThenBuffersAndLists the scalars take the lowest locations in reverse order of
    // declaration, b at 0 and a at 1; buf then takes 2 to 11 and the list t 12 to 14. buf[3] folds
    // to location 5, t[b] keeps its index, and only a word with no value (FFFF) or a nonzero value
    // gets a pair.
    const CompileResult result = CompileSource(row.source);
    // A list word gives one pair per value at consecutive locations, a data definition on its own
    // line belongs to the label just before it, and word 0 and buffer give no pair.
    EXPECT_EQ(result.errors, Lines{});
    // In LongImmediates 65535 still fits a plain immediate, 0001 FFFF, while 65536 and above take
    // kind 0B with bits 16 to 23 in the high byte: 70000 is 0x11170, so 010B 1170. $1FFFFFF and
    // $FFFFFFFFF both come out as FF0B FFFF.
    EXPECT_EQ(result.commands, row.commands);
    // A constant written bare or with # gives immediate 0001 and its value, #v gives the
    // variable's location as an immediate, and *v and *5 give 0000 with the location. Code labels
    // resolve to command indexes, case-sensitively, and label: with a colon names its own
    // statement.
    EXPECT_EQ(result.pairs, row.pairs);
}

// else and elseif outside an if stay as 1008 and 1009 records, the elseif followed by an all-zero
// record. Lines starting with #, / or // and text after // or ; are skipped, while // inside
// quotes is kept.
INSTANTIATE_TEST_SUITE_P(
    Encoding, EncodingTest,
    ::testing::Values(
        EncodingCase{"ThreeParametersFillTheCommand",
                     "x word 0\n read *1 x x\n",
                     {"0001 0000 0001 0002 0000 0002 0000"},
                     {}},
        EncodingCase{"EndMarkAfterTheLastParameter",
                     " cls\n disp \"a\"\n",
                     {kCls, "0007 0006 0000 0009 0000 0000 0000"},
                     {}},
        EncodingCase{
            "ScalarsFirstThenBuffersAndLists",
            "a word\nbuf buffer 10\nb word\nt word 1 2 3\n"
            " copy buf a\n copy buf[3] b\n copy t[b] a\n copy t[a++] a\n copy t[a--] a\n copy t[a+1] a\n",
            {"000A 0002 0002 0002 0001 0009 0000", "000A 0032 0005 0002 0000 0009 0000",
             "000A 0003 000C 0002 0001 0009 0000", "000A 0014 000C 0002 0001 0009 0000",
             "000A 0015 000C 0002 0001 0009 0000", "000A 0014 000C 0002 0001 0009 0000"},
            {"0001 FFFF", "0000 FFFF", "000C 0001", "000D 0002", "000E 0003"}},
        EncodingCase{"WordWithoutValueZeroAndBuffer", "x word\ny word 0\nz buffer 4\n", {}, {"0001 FFFF"}},
        EncodingCase{"WordListInCapitals",
                     "T WORD 1 2 3 4 5\n",
                     {},
                     {"0000 0001", "0001 0002", "0002 0003", "0003 0004", "0004 0005"}},
        EncodingCase{"DataDefinitionForThePreviousLabel",
                     "v\n word 7\n copy v v\n",
                     {"000A 0002 0000 0002 0000 0009 0000"},
                     {"0000 0007"}},
        EncodingCase{"LongImmediates",
                     " bufcfg 70000\n bufcfg $1FFFFFF\n bufcfg 65535\n bufcfg 65536\n bufcfg $FFFFFFFFF\n"
                     " fopenw \"f\" 70000\n",
                     {"0050 010B 1170 0009 0000 0000 0000", "0050 FF0B FFFF 0009 0000 0000 0000",
                      "0050 0001 FFFF 0009 0000 0000 0000", "0050 010B 0000 0009 0000 0000 0000",
                      "0050 FF0B FFFF 0009 0000 0000 0000", "0004 0006 0000 010B 1170 0009 0000"},
                     {}},
        EncodingCase{"NamedConstantAsLongImmediate",
                     "big const 70000\n bufcfg big\n",
                     {"0050 010B 1170 0009 0000 0000 0000"},
                     {}},
        EncodingCase{
            "ImmediateAndDirectNames",
            "c const 7\nv word 0\n copy #c v\n copy *v v\n copy c v\n copy #v v\n copy *5 v\n copy #$1F v\n",
            {"000A 0001 0007 0002 0000 0009 0000", "000A 0000 0000 0002 0000 0009 0000",
             "000A 0001 0007 0002 0000 0009 0000", "000A 0001 0000 0002 0000 0009 0000",
             "000A 0000 0005 0002 0000 0009 0000", "000A 0001 001F 0002 0000 0009 0000"},
            {}},
        EncodingCase{
            "CodeLabelsAreCaseSensitive",
            "count word 0\nlabel: add #1 count\n jmp label\nLoop cls\nloop cls\n jmp Loop\n jmp loop\n",
            {"000B 0001 0001 0002 0000 0009 0000", "0014 0007 0000 0009 0000 0000 0000", kCls, kCls,
             "0014 0007 0002 0009 0000 0000 0000", "0014 0007 0003 0009 0000 0000 0000"},
            {}},
        EncodingCase{"StrayElseAndElseifAreDownloaded",
                     "x word 0\n else\n elseif x = 1\n stop\n",
                     {"1008 0009 0000 0000 0000 0000 0000", "1009 0002 0000 0001 0001 0009 0000",
                      "0000 0000 0000 0000 0000 0000 0000", kStop},
                     {}},
        EncodingCase{"CommentsEverywhere",
                     "# heading\n/ note\n// another\n cls // trailing\n disp \"a//b\" ; comment \"x\"\n",
                     {kCls, "0007 0006 0000 0009 0000 0000 0000"},
                     {}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// ---- Conditions: each comparison in jmpc, jsrc, if and while.

struct ConditionCase {
    // jump is the code jmpc gives for the comparison, inverted the code that jumps when it fails,
    // which if and while use to skip their block, and call the code jsrc gives.
    const char* name;
    const char* comparison;
    const char* jump;
    const char* inverted;
    const char* call;
};

void PrintTo(const ConditionCase& row, std::ostream* os) {
    *os << row.name;
}

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, Jmpc) {
    const ConditionCase& row = GetParam();
    const CompileResult result =
        CompileSource(std::string("x word 0\n jmpc x ") + row.comparison + " 3 done\ndone\n stop\n");
    EXPECT_EQ(result.errors, Lines{});
    // x at location 0 is 0002 0000, the immediate 3 is 0001 0003 and done, command 1, is 0007
    // 0001; the comparison lives only in the code.
    EXPECT_EQ(result.commands, (Lines{std::string(row.jump) + " 0002 0000 0001 0003 0007 0001", kStop}));
}

TEST_P(ConditionTest, Jsrc) {
    const ConditionCase& row = GetParam();
    const CompileResult result =
        CompileSource(std::string("x word 0\n jsrc x ") + row.comparison + " 3 done\ndone\n stop\n");
    EXPECT_EQ(result.errors, Lines{});
    // jsrc fills the same three parameters and differs only in its code.
    EXPECT_EQ(result.commands, (Lines{std::string(row.call) + " 0002 0000 0001 0003 0007 0001", kStop}));
}

// if jumps on the inverted comparison to index 2, the command after the block, so the body runs
// only when the comparison holds.
TEST_P(ConditionTest, IfJumpsPastTheBlockOnTheOpposite) {
    const ConditionCase& row = GetParam();
    const CompileResult result =
        CompileSource(std::string("x word 0\n if x ") + row.comparison + " 3\n cls\n endif\n stop\n");
    EXPECT_EQ(result.errors, Lines{});
    EXPECT_EQ(result.commands,
              (Lines{std::string(row.inverted) + " 0002 0000 0001 0003 0007 0002", kCls, kStop}));
}

// while lowers to the inverted test at the top, jumping past the loop to 3, and the plain test at
// the bottom, jumping back to the body's first command at 1 rather than to the top test.
TEST_P(ConditionTest, WhileTestsAgainAtItsEnd) {
    const ConditionCase& row = GetParam();
    const CompileResult result =
        CompileSource(std::string("x word 0\n while x ") + row.comparison + " 3\n cls\n endwhile\n stop\n");
    EXPECT_EQ(result.errors, Lines{});
    EXPECT_EQ(result.commands, (Lines{std::string(row.inverted) + " 0002 0000 0001 0003 0007 0003", kCls,
                                      std::string(row.jump) + " 0002 0000 0001 0003 0007 0001", kStop}));
}

// = and ==, & and &&, ! and != give the same codes; > and <= are each other's opposites, as are <
// and >=, and each plain bit test pairs with its ! form.
INSTANTIATE_TEST_SUITE_P(Conditions, ConditionTest,
                         ::testing::Values(ConditionCase{"Equal", "=", "0015", "0016", "0022"},
                                           ConditionCase{"EqualEqual", "==", "0015", "0016", "0022"},
                                           ConditionCase{"Not", "!", "0016", "0015", "0023"},
                                           ConditionCase{"NotEqual", "!=", "0016", "0015", "0023"},
                                           ConditionCase{"Greater", ">", "0017", "001A", "0024"},
                                           ConditionCase{"Less", "<", "0018", "0019", "0025"},
                                           ConditionCase{"GreaterOrEqual", ">=", "0019", "0018", "0026"},
                                           ConditionCase{"LessOrEqual", "<=", "001A", "0017", "0027"},
                                           ConditionCase{"And", "&", "001B", "001E", "0028"},
                                           ConditionCase{"AndAnd", "&&", "001B", "001E", "0028"},
                                           ConditionCase{"Or", "|", "001C", "001F", "0029"},
                                           ConditionCase{"Xor", "^", "001D", "0020", "0030"},
                                           ConditionCase{"NotAnd", "!&", "001E", "001B", "0031"},
                                           ConditionCase{"NotOr", "!|", "001F", "001C", "0032"},
                                           ConditionCase{"NotXor", "!^", "0020", "001D", "0033"}),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Lowering of if/elseif/else/endif and while/endwhile, with the source line of every command.

struct LoweringCase {
    const char* name;
    std::string source;
    Lines commands;
    // One source line per command, in command order.
    std::vector<std::uint32_t> lines;
};

void PrintTo(const LoweringCase& row, std::ostream* os) {
    *os << row.name;
}

class LoweringTest : public ::testing::TestWithParam<LoweringCase> {};

// lines gives the source line of each command, so a test also pins which statement each lowered
// jump is charged to.
TEST_P(LoweringTest, GivesTheJumpsAndLines) {
    const LoweringCase& row = GetParam();
    const CompileResult result = CompileSource(row.source);
    EXPECT_EQ(result.errors, Lines{});
    // In both Label rows the label resolves to 2: a label on an endif, which yields no command,
    // names the command that follows it.
    EXPECT_EQ(result.commands, row.commands);
    // In NestedWhile i sits at 1 and j at 0; the outer top test skips to 6 (stop), the inner one
    // to 4 (add 1 i), and the bottom tests jump back to 2 and to 1, so the outer loop re-enters at
    // the inner loop's top test.
    EXPECT_EQ(result.lines, row.lines);
}

// In IfElse, if x > 5 becomes the 001A jump to 3, the else body; else becomes a jmp at 2 to 4,
// past endif; endif gives no command, so the lines run 2, 3, 4, 5, 7. An if with no comparison
// compiles as 0015 against immediate 0, skipping the block when x is zero.
INSTANTIATE_TEST_SUITE_P(
    Lowering, LoweringTest,
    ::testing::Values(
        LoweringCase{"IfWithoutComparisonTestsNotZero",
                     "x word 0\n if x\n cls\n endif\n stop\n",
                     {"0015 0002 0000 0001 0000 0007 0002", kCls, kStop},
                     {2, 3, 5}},
        LoweringCase{"IfElse",
                     "x word 0\n if x > 5\n cls\n else\n stop\n endif\n return\n",
                     {"001A 0002 0000 0001 0005 0007 0003", kCls, "0014 0007 0004 0000 0000 0000 0000", kStop,
                      kReturn},
                     {2, 3, 4, 5, 7}},
        LoweringCase{"ElseifChainWithElse",
                     "a word 0\nb word 0\n if a\n cls\n elseif b\n stop\n else\n return\n endif\n intson\n",
                     {"0015 0002 0001 0001 0000 0007 0003", kCls, "0014 0007 0007 0009 0000 0000 0000",
                      "0015 0002 0000 0001 0000 0007 0006", kStop, "0014 0007 0007 0000 0000 0000 0000",
                      kReturn, "0048 0009 0000 0000 0000 0000 0000"},
                     {3, 4, 5, 5, 6, 7, 8, 10}},
        LoweringCase{"ElseifWithoutElse",
                     "a word 0\n if a = 1\n cls\n elseif a = 2\n stop\n endif\n return\n",
                     {"0016 0002 0000 0001 0001 0007 0003", kCls, "0014 0007 0005 0001 0002 0009 0000",
                      "0016 0002 0000 0001 0002 0007 0005", kStop, kReturn},
                     {2, 3, 4, 4, 5, 7}},
        LoweringCase{"NestedIf",
                     "a word 0\n if a = 1\n if a = 2\n cls\n endif\n stop\n endif\n return\n",
                     {"0016 0002 0000 0001 0001 0007 0004", "0016 0002 0000 0001 0002 0007 0003", kCls, kStop,
                      kReturn},
                     {2, 3, 4, 6, 8}},
        LoweringCase{"IfNestedInElse",
                     "a word 0\n if a = 1\n cls\n else\n if a = 2\n stop\n endif\n endif\n return\n",
                     {"0016 0002 0000 0001 0001 0007 0003", kCls, "0014 0007 0005 0000 0000 0000 0000",
                      "0016 0002 0000 0001 0002 0007 0005", kStop, kReturn},
                     {2, 3, 4, 5, 6, 9}},
        LoweringCase{"While",
                     "n word 5\n while n > 0\n sub 1 n\n endwhile\n stop\n",
                     {"001A 0002 0000 0001 0000 0007 0003", "000C 0001 0001 0002 0000 0009 0000",
                      "0017 0002 0000 0001 0000 0007 0001", kStop},
                     {2, 3, 4, 5}},
        LoweringCase{"IfInsideWhile",
                     "n word 5\n while n > 0\n if n = 3\n cls\n endif\n sub 1 n\n endwhile\n stop\n",
                     {"001A 0002 0000 0001 0000 0007 0005", "0016 0002 0000 0001 0003 0007 0003", kCls,
                      "000C 0001 0001 0002 0000 0009 0000", "0017 0002 0000 0001 0000 0007 0001", kStop},
                     {2, 3, 4, 6, 7, 8}},
        LoweringCase{"NestedWhile",
                     "i word 0\nj word 0\n while i < 3\n while j < 2\n add 1 j\n endwhile\n add 1 i\n "
                     "endwhile\n stop\n",
                     {"0019 0002 0001 0001 0003 0007 0006", "0019 0002 0000 0001 0002 0007 0004",
                      "000B 0001 0001 0002 0000 0009 0000", "0018 0002 0000 0001 0002 0007 0002",
                      "000B 0001 0001 0002 0001 0009 0000", "0018 0002 0001 0001 0003 0007 0001", kStop},
                     {3, 4, 5, 6, 7, 8, 9}},
        LoweringCase{"LabelAfterARemovedEndif",
                     "x word 0\n if x\n cls\n endif\nback jmp back\n",
                     {"0015 0002 0000 0001 0000 0007 0002", kCls, "0014 0007 0002 0009 0000 0000 0000"},
                     {2, 3, 5}},
        LoweringCase{"LabelOnARemovedEndif",
                     "x word 0\n if x\n cls\ndone endif\n jmp done\n",
                     {"0015 0002 0000 0001 0000 0007 0002", kCls, "0014 0007 0002 0009 0000 0000 0000"},
                     {2, 3, 5}}),
    [](const ::testing::TestParamInfo<LoweringCase>& info) { return std::string(info.param.name); });

// ---- Checks: the error texts, in the checker's order.

struct ErrorCase {
    const char* name;
    std::string source;
    Lines errors;
};

void PrintTo(const ErrorCase& row, std::ostream* os) {
    *os << row.name;
}

// In IndexStoredAboveLocation4095 x takes location 0, the buffer 1 to 5000 and the list j 5001,
// past 4095, where an index may not be stored.
class ErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The errors must match in full and in order, and the order is the checker's rather than the
// source's.
TEST_P(ErrorTest, ListsTheErrors) {
    const ErrorCase& row = GetParam();
    // A minus sign is refused wherever a number is read: in a parameter or a const it gives the
    // constants message, in word and buffer the variables message, and -12 still gives a single
    // error.
    EXPECT_EQ(CompileSource(row.source).errors, row.errors);
}

// A disp of its own string on each of `count` lines, then the last line.
std::string ManyStrings(int count, const std::string& last = " stop\n") {
    std::string source;
    for (int i = 0; i < count; ++i) {
        source += " disp \"s" + std::to_string(i) + "\"\n";
    }
    return source + last;
}

// 35 characters (26 letters and 9 digits), the longest label name; kLong31, 31 characters, is the
// longest reference.
const std::string kLong35 = "abcdefghijklmnopqrstuvwxyz012345678";
// A label of 36 characters or a reference of 32 is reported with the name cut to its limit, also
// inside a lowered if condition or an array index.
const std::string kLong31 = "abcdefghijklmnopqrstuvwxyz01234";

INSTANTIATE_TEST_SUITE_P(
    Checks, ErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownKeyword", " foo 1\n", {"Line 1: Error unrecognised command\r\n"}},
        ErrorCase{"StatementInColumnZeroIsALabel", "copy x y\n", {"Line 1: Error unrecognised command\r\n"}},
        ErrorCase{"LabelErrorsFirst",
                  " foo\n endif\n jmp nowhere\nx word 1\nx word 2\n",
                  {"Line 5: Error duplicate label(x)\r\n", "Line 1: Error unrecognised command\r\n",
                   "Line 2: Error endif/endwhile without matching if/while\r\n",
                   "Line 3: Error unresolved label(nowhere)\r\n"}},
        ErrorCase{"EachLaterDuplicateOnce",
                  "x cls\nx cls\nx cls\n",
                  {"Line 2: Error duplicate label(x)\r\n", "Line 3: Error duplicate label(x)\r\n"}},
        ErrorCase{"IfWithoutEndif",
                  "x word 0\n if x = 1\n cls\n",
                  {"Line 2: Error if/while without matching endif/endwhile\r\n"}},
        ErrorCase{"WhileWithoutEndwhile",
                  "x word 0\n while x = 1\n cls\n",
                  {"Line 2: Error if/while without matching endif/endwhile\r\n"}},
        ErrorCase{
            "EndwhileAlone", " endwhile\n", {"Line 1: Error endif/endwhile without matching if/while\r\n"}},
        ErrorCase{"SignedParameter",
                  "x word 0\n add -1 x\n",
                  {"Line 2: Error in parameter.  NB - constants are unsigned\r\n"}},
        ErrorCase{"SignedParameterSplitsTheNumber",
                  "x word 0\n add -12 x\n",
                  {"Line 2: Error in parameter.  NB - constants are unsigned\r\n"}},
        ErrorCase{"SignedWord", "x word -5\n", {"Line 1: Error variables are unsigned\r\n"}},
        ErrorCase{"SignedWordListValue", "t word 1 -2\n", {"Line 1: Error variables are unsigned\r\n"}},
        ErrorCase{"SignedBuffer", "b buffer -5\n", {"Line 1: Error variables are unsigned\r\n"}},
        ErrorCase{"SignedConstant",
                  "c const -5\n",
                  {"Line 1: Error in parameter.  NB - constants are unsigned\r\n"}},
        ErrorCase{"ParameterCount", "x word 0\n copy x\n", {"Line 2: Error copy requires 2 parameters\r\n"}},
        ErrorCase{"ParameterCountRange",
                  " fopenr \"a\"\n",
                  {"Line 1: Error fopenr requires between 2 and 3 parameters\r\n"}},
        ErrorCase{"ParameterCountRangeNoneGiven",
                  " fopenw\n",
                  {"Line 1: Error fopenw requires between 1 and 3 parameters\r\n"}},
        ErrorCase{"OptionalParameterLeftOut", " fopenr \"a\" \"b\"\n", {}},
        ErrorCase{"StringRefused",
                  "x word 0\n copy x \"s\"\n",
                  {"Line 2: Error Parameter type not allowed in copy command\r\n"}},
        ErrorCase{"ImmediateAsDestination",
                  " add 1 2\n",
                  {"Line 1: Error Parameter type not allowed in add command\r\n"}},
        ErrorCase{"VariableAsJumpTarget",
                  "x word 0\n jmp x\n",
                  {"Line 2: Error Parameter type not allowed in jmp command\r\n"}},
        ErrorCase{"ImmediateAsReadAddress",
                  "x word 0\n read 1 x x\n",
                  {"Line 2: Error Parameter type not allowed in read command\r\n"}},
        ErrorCase{"VariableAsRegisterWidth",
                  "x word 0\n register 1 x x\n",
                  {"Line 2: Error Parameter type not allowed in register command\r\n"}},
        ErrorCase{"LongImmediateInCopy",
                  "x word 0\n copy 70000 x\n",
                  {"Line 2: Error Parameter type not allowed in copy command\r\n"}},
        ErrorCase{"NamedLongConstantInCopy",
                  "big const 70000\nx word 0\n copy big x\n",
                  {"Line 3: Error Parameter type not allowed in copy command\r\n"}},
        ErrorCase{"ThirdParameterOfATwoParameterKeyword",
                  "x word 0\n copy x x x\n",
                  {"Line 2: Error Parameter type not allowed in copy command\r\n"}},
        ErrorCase{"FourthParameterRefused",
                  "x word 0\n read *1 x x x\n",
                  {"Line 2: Error Parameter type not allowed in read command\r\n"}},
        ErrorCase{"DjnzRequiresTwo", " djnz\n", {"Line 1: Error djnz requires 2 parameters\r\n"}},
        ErrorCase{"DjnzAllowsNoKind",
                  "x word 0\nl cls\n djnz x l\n",
                  {"Line 3: Error Parameter type not allowed in djnz command\r\n"}},
        ErrorCase{"StrayElseifIsCheckedAsWritten",
                  "x word 0\n elseif x\n",
                  {"Line 2: Error elseif requires 2 parameters\r\n"}},
        ErrorCase{"UnresolvedIndex", "t word 1 2\n copy t[i] t\n", {"Line 2: Error unresolved label(i)\r\n"}},
        ErrorCase{"UnresolvedArray", "i word 0\n copy t[i] i\n", {"Line 2: Error unresolved label(t)\r\n"}},
        ErrorCase{"IndexStoredAboveLocation4095",
                  "b buffer 5000\nj word 1 2\nx word 0\n copy b[j] x\n",
                  {"Line 4: Error array index stored at bad location.  Allocate array indices first\r\n"}},
        ErrorCase{
            "ZeroXIsNotHexadecimal", "v word 0\n copy 0x10 v\n", {"Line 2: Error unresolved label(x10)\r\n"}},
        ErrorCase{"DialogueMatchesDialog",
                  "ue word 0\n dialogue\n",
                  {"Line 2: Error Parameter type not allowed in dialog command\r\n"}},
        ErrorCase{"FilercsxMatchesFilercs",
                  "x word 0\n filercsx *1 x\n",
                  {"Line 2: Error Parameter type not allowed in filercs command\r\n"}},
        ErrorCase{"StopxMatchesStop",
                  "x word 0\n stopx\n",
                  {"Line 2: Error Parameter type not allowed in stop command\r\n"}},
        ErrorCase{"SettimexMatchesSettime",
                  "x word 0\n settimex 1\n",
                  {"Line 2: Error Parameter type not allowed in settime command\r\n"}},
        ErrorCase{
            "CommentLinesAreCounted", "# c\n/ d\n// e\n foo\n", {"Line 4: Error unrecognised command\r\n"}},
        ErrorCase{"LongLineContinuesAsTheNextLine",
                  " cls" + std::string(1019, ' ') + "xyz\n foo\n",
                  {"Line 3: Error unrecognised command\r\n"}},
        ErrorCase{"CrLfLineEnds", " cls\r\n foo\r\n", {"Line 2: Error unrecognised command\r\n"}},
        ErrorCase{
            "LabelNameTooLong", kLong35 + "9 cls\n", {"Line 1: Error name too long(" + kLong35 + ")\r\n"}},
        ErrorCase{"LongestLabelName", kLong35 + " cls\n", {}},
        ErrorCase{"ReferenceTooLong",
                  " jmp " + kLong31 + "5\n",
                  {"Line 1: Error name too long(" + kLong31 + ")\r\n"}},
        ErrorCase{"ReferenceTooLongInALoweredIf",
                  "x word 0\n if " + kLong31 + "5 = 1\n endif\n",
                  {"Line 2: Error name too long(" + kLong31 + ")\r\n"}},
        ErrorCase{"LongestReference", kLong31 + " cls\n jmp " + kLong31 + "\n", {}},
        ErrorCase{"IndexNameTooLong",
                  "t word 1 2\n copy t[" + kLong31 + "5] t\n",
                  {"Line 2: Error name too long(" + kLong31 + ")\r\n"}},
        ErrorCase{
            "IndexWithoutArrayName", "x word 0\n copy [1] x\n", {"Line 2: Error invalid array index\r\n"}},
        ErrorCase{"IndexAfterANumber", "x word 0\n copy 5[x] x\n", {"Line 2: Error invalid array index\r\n"}},
        ErrorCase{
            "DataDefinitionBeforeAnyLabel", " word 5\n", {"Line 1: Error data definition without label\r\n"}},
        ErrorCase{"TypoInAWhileCondition",
                  "count word 0\n while cuont < 3\n add 1 count\n endwhile\n stop\n",
                  {"Line 2: Error unresolved label(cuont)\r\n"}},
        ErrorCase{"TypoInAnIfCondition",
                  "x word 0\n if x = limt\n cls\n endif\n",
                  {"Line 2: Error unresolved label(limt)\r\n"}},
        ErrorCase{"TypoInAnElseifCondition",
                  "x word 0\n if x = 1\n cls\n elseif y = 2\n cls\n endif\n",
                  {"Line 4: Error unresolved label(y)\r\n"}},
        ErrorCase{"TypoInAnIndexOfACondition",
                  "t word 1 2\n if t[j] = 1\n endif\n",
                  {"Line 2: Error unresolved label(j)\r\n"}},
        ErrorCase{"UnknownTargetOfConditionalJump",
                  "x word 0\n jmpc x = 3 nowhere\n",
                  {"Line 2: Error unresolved label(nowhere)\r\n"}},
        ErrorCase{"TypoInAJmpcLabel",
                  "x word 0\n jmpc x = 1 finsh\nfinish stop\n",
                  {"Line 2: Error unresolved label(finsh)\r\n"}},
        ErrorCase{"TypoInAJsrcCondition",
                  "x word 0\n jsrc xx != 1 sub\n stop\nsub return\n",
                  {"Line 2: Error unresolved label(xx)\r\n"}},
        ErrorCase{"String256IsOneTooMany",
                  ManyStrings(257),
                  {"Line 257: Error too many strings (at most 256)\r\n"}},
        ErrorCase{"StringsPast256AreReportedOnce",
                  ManyStrings(300),
                  {"Line 257: Error too many strings (at most 256)\r\n"}},
        ErrorCase{"StringsOfOneLineCount",
                  ManyStrings(255, " fopenr \"a\" \"b\"\n"),
                  {"Line 256: Error too many strings (at most 256)\r\n"}},
        ErrorCase{"TwoHundredFiftySixStringsFit", ManyStrings(256), {}}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// ---- Strings.

TEST(ScriptStrings, AreStoredInOrderAndCutAt63) {
    TempFolder folder;
    ScriptCompiler compiler;
    // 70 characters are stored as their first 63.
    const std::string seventy(70, 'w');
    (void)CompileSource(
        compiler, folder,
        " disp \"first\"\n disp \"" + seventy + "\"\n disp \"a//b\"\n disp \"open\n disp \"crlf\r\n");
    // Five disps give five strings in order: a // inside quotes is stored as ;, an unclosed quote
    // ends at the line end and a CR before the LF is dropped.
    ASSERT_EQ(compiler.StringCount(), 5U);
    EXPECT_EQ(compiler.FormatScriptText(0, 0, false), "first");
    EXPECT_EQ(compiler.FormatScriptText(1, 0, false), std::string(63, 'w'));
    EXPECT_EQ(compiler.FormatScriptText(2, 0, false), "a;b");
    EXPECT_EQ(compiler.FormatScriptText(3, 0, false), "open");
    EXPECT_EQ(compiler.FormatScriptText(4, 0, false), "crlf");
}

TEST(ScriptStrings, FormatThroughTheCompiledTable) {
    TempFolder folder;
    ScriptCompiler compiler;
    (void)CompileSource(compiler, folder, " disp \"%4b\"\n disp \"v=%x\"\n");
    // %4b formats 5 as four binary digits, 0101.
    EXPECT_EQ(compiler.FormatScriptText(0, 5, true), "0101");
    // FormatScriptValue gives only the formatted value, $1f for 0x1F, without the text around %x,
    // and TypeLetterOf returns the conversion letter.
    EXPECT_EQ(compiler.FormatScriptValue(1, 0x1F), "$1f");
    EXPECT_EQ(compiler.TypeLetterOf(1), 'x');
    // Index 2 is past the two strings: every formatter returns the same error text and
    // TypeLetterOf returns a zero character.
    EXPECT_EQ(compiler.FormatScriptText(2, 0, true), "Error: Attempt to reference non-existent string");
    EXPECT_EQ(compiler.FormatScriptText(2, 0, false), "Error: Attempt to reference non-existent string");
    EXPECT_EQ(compiler.FormatScriptValue(2, 0), "Error: Attempt to reference non-existent string");
    EXPECT_EQ(compiler.TypeLetterOf(2), '\0');
}

// ---- Debug listing.

TEST(ScriptDebugListing, HasTheCommandStringAndLabelTables) {
    TempFolder folder;
    ScriptCompiler compiler;
    (void)CompileSource(compiler, folder,
                        "n word 5\nm word\nk const 9\nw word 3 4\n disp \"hi %d\" n\ntop cls\n jmp top\n");
    // Label names are right-aligned in 20 columns; the second value of a list has no name, hence
    // 20 blanks.
    const std::string blank20(20, ' ');
    EXPECT_EQ(
        folder.Read("debug_file.txt"),
        "Command table\r\n"
        "Line     5 Location   0 Command= 7 Param1= 6    0[  0] Param2= 2    1[  0] Param3= 9    0[  0] "
        "RefLabels=[],n[],[]\r\n"
        "Line     6 Location   1 Command= 9 Param1= 9    0[  0] Param2= 0    0[  0] Param3= 0    0[  0] "
        "RefLabels=[],[],[]\r\n"
        "Line     7 Location   2 Command=14 Param1= 7    1[  0] Param2= 9    0[  0] Param3= 0    0[  0] "
        "RefLabels=top[],[],[]\r\n"
        "\r\nString table\r\n"
        "   0 hi %d\r\n"
        "\r\nLabel table\r\n"
        "Line     1 Label no    0                    n Variable, value=   5,      Location=1\r\n"
        "Line     2 Label no    1                    m Variable, value=  -1,      Location=0\r\n"
        "Line     3 Label no    2                    k Constant, value=9\r\n"
        "Line     4 Label no    3                    w Variable, value=   3,      Location=2\r\n"
        "Line     4 Label no    4 " +
            blank20 +
            " Initbuf,  value=   4,      Location=3\r\n"
            "Line     6 Label no    5                  top Command,                   Location=1\r\n");
}

TEST(ScriptDebugListing, ShowsIndexNamesAndExtensions) {
    TempFolder folder;
    ScriptCompiler compiler;
    (void)CompileSource(compiler, folder, "i word 0\nt word 1 2\n copy t[i++] i\n");
    const std::string listing = folder.Read("debug_file.txt");
    // The index name shows in brackets after its array, t[i], and the copy code is printed in hex
    // as a.
    EXPECT_NE(listing.find("Line     3 Location   0 Command= a Param1= 4    1[  0] Param2= 2    0[  0] "
                           "Param3= 9    0[  0] RefLabels=t[i],i[],[]\r\n"),
              std::string::npos)
        << listing;
}

TEST(ScriptDebugListing, SignedLabelLineHasNothingMore) {
    TempFolder folder;
    ScriptCompiler compiler;
    (void)CompileSource(compiler, folder, "x word -1\n");
    const std::string listing = folder.Read("debug_file.txt");
    // A label whose value was refused ends its line right after the name, with no type or
    // location.
    EXPECT_EQ(listing.substr(listing.find("Label table")),
              "Label table\r\nLine     1 Label no    0                    x ");
}

TEST(ScriptDebugListing, IsWrittenToTheCurrentFolderByDefault) {
    TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // With no listing folder set the listing lands in the current folder, so the test changes into
    // its temporary folder and back again.
    std::filesystem::current_path(folder.Path());
    {
        ScriptCompiler compiler;
        // PrepareScriptText takes the source as text instead of a file.
        ASSERT_TRUE(compiler.PrepareScriptText(" cls\n"));
        compiler.CompileScript();
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(folder.Read("debug_file.txt").substr(0, 15), "Command table\r\n");
}

// ---- Line numbers, run-time errors, life cycle.

TEST(ScriptLines, LineOfCommandAnswersForEveryCommand) {
    std::string source;
    for (int i = 0; i < 4096; ++i) {
        source += " cls\n";
    }
    TempFolder folder;
    ScriptCompiler compiler;
    EXPECT_EQ(compiler.LineOfCommand(0), 0U);
    (void)CompileSource(compiler, folder, source);
    // 4096 commands fit exactly, so TooLarge stays false.
    EXPECT_EQ(compiler.CompiledCommandCount(), 4096U);
    EXPECT_FALSE(compiler.TooLarge());
    EXPECT_EQ(compiler.LineOfCommand(0), 1U);
    // Command i sits on line i + 1 here, 513 on 514; 4096 is one past the last command and answers
    // 0.
    EXPECT_EQ(compiler.LineOfCommand(513), 514U);
    EXPECT_EQ(compiler.LineOfCommand(4095), 4096U);
    EXPECT_EQ(compiler.LineOfCommand(4096), 0U);
}

// ---- The command limit: reading stops as soon as the script cannot fit.

struct LimitCase {
    const char* name;
    std::string source;
    bool tooLarge;
};

void PrintTo(const LimitCase& row, std::ostream* os) {
    *os << row.name;
}

std::string Repeat(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

class CommandLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CommandLimitTest, StopsAtTheLimitWithoutAListing) {
    const LimitCase& row = GetParam();
    TempFolder folder;
    ScriptCompiler compiler;
    const CompileResult result = CompileSource(compiler, folder, row.source);
    EXPECT_EQ(compiler.TooLarge(), row.tooLarge);
    if (row.tooLarge) {
        // What follows the limit (here a duplicate label) is never read, and no listing is written.
        EXPECT_EQ(result.errors, Lines{});
        EXPECT_EQ(result.commands.size(), 0U);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "debug_file.txt"));
    } else {
        // Below the limit the listing is written as usual.
        EXPECT_EQ(folder.Read("debug_file.txt").substr(0, 15), "Command table\r\n");
    }
}

// EndifsAreNotCounted: 2048 ifs, 2048 endifs and 2048 cls are 6144 statements but 4096 commands,
// and fit; 4097 endifs with no if before them come out too large; 3000 words after 4096 commands
// still fit. AHugeScript, with 200000 lines, ends as too large without errors.
INSTANTIATE_TEST_SUITE_P(
    Limit, CommandLimitTest,
    ::testing::Values(
        LimitCase{"OneCommandTooMany", Repeat(" cls\n", 4097) + "x cls\nx cls\n", true},
        LimitCase{"AHugeScript", Repeat(" cls ; a long comment line\n", 200000) + "x cls\nx cls\n", true},
        LimitCase{"EndifsAreNotCounted",
                  "a word 0\n" + Repeat(" if a = 1\n endif\n", 2048) + Repeat(" cls\n", 2048), false},
        LimitCase{"TooManyEndifs", Repeat(" endif\n", 4097) + "x cls\nx cls\n", true},
        LimitCase{"LabelsAndDataAreNotCommands", Repeat(" cls\n", 4096) + Repeat("w word 1\n", 3000), false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(ScriptRuntimeErrors, TextsAndTheirCompletion) {
    TempFolder folder;
    ScriptCompiler compiler;
    (void)CompileSource(compiler, folder, "\n cls\n fopenw \"out%d.txt\"\n");
    // RuntimeErrorText gives the raw text with %d where the line goes; the framing text has none,
    // and code 22 gives it here as code 20 does below.
    EXPECT_EQ(ScriptCompiler::RuntimeErrorText(1), "\r\nError PC out of range at line %d");
    EXPECT_EQ(ScriptCompiler::RuntimeErrorText(19),
              "\r\nError Uplink buffer is smaller than requested space at line %d");
    EXPECT_EQ(ScriptCompiler::RuntimeErrorText(22), "\r\nSerial framing error");
    EXPECT_EQ(compiler.FormatRuntimeError(3, 0), "\r\nError Data index out of range at line 2");
    // Error 11 names the file from command 1's string instead of a line, its %d coming out as 0;
    // error 12 names the line.
    EXPECT_EQ(compiler.FormatRuntimeError(11, 1), "\r\nError Failed to open file out0.txt for writing");
    EXPECT_EQ(compiler.FormatRuntimeError(12, 0), "\r\nError Failed to open file at line 2 for reading");
    EXPECT_EQ(compiler.FormatRuntimeError(20, 0), "\r\nSerial framing error");
    EXPECT_EQ(compiler.FormatRuntimeError(23, 1), "\r\nError Unknown run-time error at line 3");
    EXPECT_EQ(compiler.FormatRuntimeError(0, 7), "\r\nError Unknown run-time error at line 0");
}

TEST(ScriptLifeCycle, OneCompilationAtATime) {
    TempFolder folder;
    const auto path = folder.Write("a.ksc", " cls\n");
    ScriptCompiler compiler;
    compiler.SetDebugListingFolder(folder.Path());
    // PrepareScript refuses a missing file and a folder, and while a script is prepared it refuses
    // another until ReleaseScript.
    EXPECT_FALSE(compiler.PrepareScript(folder.Path() / "missing.ksc"));
    EXPECT_FALSE(compiler.PrepareScript(folder.Path()));
    ASSERT_TRUE(compiler.PrepareScript(path));
    EXPECT_FALSE(compiler.PrepareScript(path));
    compiler.CompileScript();
    // A second CompileScript does not compile again: the count stays 1.
    compiler.CompileScript();
    EXPECT_EQ(compiler.CompiledCommandCount(), 1U);
    compiler.ReleaseScript();
    // ReleaseScript empties commands, lines and strings, after which PrepareScript works again.
    EXPECT_EQ(compiler.CompiledCommandCount(), 0U);
    EXPECT_EQ(compiler.LineOfCommand(0), 0U);
    EXPECT_EQ(compiler.FormatScriptText(0, 0, false), "Error: Attempt to reference non-existent string");
    EXPECT_TRUE(compiler.PrepareScript(path));
}

TEST(ScriptLifeCycle, EncodersAndCheckerRewind) {
    TempFolder folder;
    ScriptCompiler compiler;
    (void)CompileSource(compiler, folder, "x word 3\n foo\n cls\n");
    CompiledCommand command{};
    DataInitPair pair{};
    // Passing true rewinds to the start and returns nothing, so the next false call gives the
    // first record again.
    EXPECT_FALSE(compiler.NextCompiledCommand(true, command));
    ASSERT_TRUE(compiler.NextCompiledCommand(false, command));
    // The unrecognised foo still yields a record, so two records come back before the end.
    EXPECT_EQ(command[0], 0x64);
    ASSERT_TRUE(compiler.NextCompiledCommand(false, command));
    EXPECT_FALSE(compiler.NextCompiledCommand(false, command));
    EXPECT_FALSE(compiler.NextCompiledCommand(true, command));
    ASSERT_TRUE(compiler.NextCompiledCommand(false, command));
    EXPECT_EQ(command[0], 0x64);
    EXPECT_FALSE(compiler.NextDataInit(true, pair));
    // x word 3 gives the one data pair.
    ASSERT_TRUE(compiler.NextDataInit(false, pair));
    EXPECT_FALSE(compiler.NextDataInit(false, pair));
    // The error iterator rewinds the same way and holds the single message for foo.
    EXPECT_EQ(compiler.NextScriptError(true), std::nullopt);
    EXPECT_EQ(compiler.NextScriptError(false), "Line 2: Error unrecognised command\r\n");
    EXPECT_EQ(compiler.NextScriptError(false), std::nullopt);
    EXPECT_EQ(compiler.NextScriptError(true), std::nullopt);
    EXPECT_EQ(compiler.NextScriptError(false), "Line 2: Error unrecognised command\r\n");
}

TEST(ScriptLifeCycle, ManyElseifsWrittenInCapitals) {
    std::string source = "a word 0\n IF a = 0\n cls\n";
    for (int i = 1; i <= 40; ++i) {
        source += " ELSEIF a = " + std::to_string(i) + "\n cls\n";
    }
    source += " ENDIF\n stop\n";
    const CompileResult result = CompileSource(source);
    EXPECT_EQ(result.errors, Lines{});
    // The if, 40 elseifs of two records each, 41 bodies, the stop.
    ASSERT_EQ(result.commands.size(), 1U + 80U + 41U + 1U);
    // The if test, a = 0 inverted to 0016, jumps to 3, the first elseif's own test, which skips to
    // 6 unless a = 1.
    EXPECT_EQ(result.commands.front(), "0016 0002 0000 0001 0000 0007 0003");
    // Command 2 is the first elseif's jump to the end: 1 + 80 + 41 + 1 = 123 commands, so the stop
    // after ENDIF is 122, 0x7A. Keywords in capitals match as lowercase ones do.
    EXPECT_EQ(result.commands[2], "0014 0007 007A 0001 0001 0009 0000");
    EXPECT_EQ(result.commands[3], "0016 0002 0000 0001 0001 0007 0006");
    EXPECT_EQ(result.commands.back(), kStop);
}

}  // namespace
}  // namespace ts8840::script
