// Tests of the recent-files list: oldest first, no duplicate, the seventh file pushes the first out, and a
// cleared list keeps its stored texts.
#include "script/recent_script_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts8840::script {
namespace {

// Joins directory and name; the directories in these tests end in a slash, so the result reads as
// a path.
std::vector<std::string> Names(const RecentScriptFiles& files) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        names.push_back(files.At(i).directory + files.At(i).name);
    }
    return names;
}

// A duplicate needs both the same name and the same folder: Add then returns false and the order
// stays as it was, while a.ksc in /t/ is new.
TEST(RecentScriptFiles, AddsEachFileOnce) {
    RecentScriptFiles files;
    EXPECT_TRUE(files.Add("a.ksc", "/s/"));
    EXPECT_TRUE(files.Add("b.ksc", "/s/"));
    EXPECT_FALSE(files.Add("a.ksc", "/s/"));
    EXPECT_TRUE(files.Add("a.ksc", "/t/"));
    EXPECT_EQ(Names(files), (std::vector<std::string>{"/s/a.ksc", "/s/b.ksc", "/t/a.ksc"}));
}

// The list holds six: the seventh Add drops the oldest, a.ksc, and keeps the rest oldest first.
TEST(RecentScriptFiles, TheSeventhPushesTheFirstOut) {
    RecentScriptFiles files;
    for (char c = 'a'; c <= 'g'; ++c) {
        EXPECT_TRUE(files.Add(std::string(1, c) + ".ksc", "/s/"));
    }
    EXPECT_EQ(Names(files), (std::vector<std::string>{"/s/b.ksc", "/s/c.ksc", "/s/d.ksc", "/s/e.ksc",
                                                      "/s/f.ksc", "/s/g.ksc"}));
}

// ClearList only sets the count to zero: slot 1 still holds b.ksc, and the next Add starts again
// at the first slot instead of finding b.ksc as a duplicate.
TEST(RecentScriptFiles, AClearedListKeepsItsSlotsAndStartsAgainAtTheFirst) {
    RecentScriptFiles files;
    files.Add("a.ksc", "/s/");
    files.Add("b.ksc", "/s/");
    files.ClearList();
    EXPECT_EQ(files.Count(), 0U);
    EXPECT_EQ(files.AllSlots()[1].name, "b.ksc");
    EXPECT_TRUE(files.Add("b.ksc", "/s/"));
    EXPECT_EQ(Names(files), (std::vector<std::string>{"/s/b.ksc"}));
}

// Counts of 7 and -1 both load as an empty list; a count of 1 exposes only slot 0.
TEST(RecentScriptFiles, ACountOutsideTheListCountsAsEmpty) {
    RecentScriptFiles::Slots slots;
    slots[0] = {"a.ksc", "/s/"};
    RecentScriptFiles files;
    files.Load(slots, 7);
    EXPECT_EQ(files.Count(), 0U);
    files.Load(slots, -1);
    EXPECT_EQ(files.Count(), 0U);
    files.Load(slots, 1);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"/s/a.ksc"}));
}

}  // namespace
}  // namespace ts8840::script
