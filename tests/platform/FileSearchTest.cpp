/*
 * Tests the platform helpers: folder and file lookup that ignores case and takes wildcards, path
 * resolution one component at a time, folder existence and write probes, local time conversions,
 * and trace capture.
 */
#include "platform/FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/TestSupport.h"
#include "platform/SystemTime.h"
#include "platform/Trace.h"

namespace dl {
namespace {

using test::TempDir;
using test::writeFile;

// Reduces paths to bare file names and sorts them, because directory order is not fixed and the
// names are compared as a list.
std::vector<std::string> sortedNames(std::vector<std::string> paths) {
    for (auto& path : paths)
        path = fileNameOf(path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FileSearch, WildcardSearchIgnoresCaseAndReturnsRealPaths) {
    TempDir dir;
    writeFile(dir.file("CH1/12,20100503120307.VDD"), "");
    writeFile(dir.file("CH1/13,20100503120407.vdd"), "");
    writeFile(dir.file("CH1/12,20100503120307.vdx"), "");
    std::filesystem::create_directories(dir.file("CH1/folder.vdd"));

    // The name is matched without case, but the result carries the spelling stored on disk.
    auto channel = findEntry(dir.path(), "ch1", EntryKind::Folder);
    ASSERT_TRUE(channel);
    EXPECT_EQ(*channel, dir.file("CH1"));
    // EntryKind::File leaves out the folder named folder.vdd, and the .vdx file does not match.
    EXPECT_EQ(sortedNames(findEntries(*channel, "*.vdd", EntryKind::File)),
              (std::vector<std::string>{"12,20100503120307.VDD", "13,20100503120407.vdd"}));
    EXPECT_EQ(sortedNames(findEntries(*channel, "12,*.VDD")),
              (std::vector<std::string>{"12,20100503120307.VDD"}));
    // Each component is matched without case to give the real spelling; a component that is not
    // there gives an empty result.
    EXPECT_EQ(resolvePath(dir.path(), "ch1/12,20100503120307.vdd"),
              dir.file("CH1/12,20100503120307.VDD"));
    EXPECT_FALSE(resolvePath(dir.path(), "ch2/x.vdd"));
}

TEST(FileSearch, WildcardMatching) {
    EXPECT_TRUE(wildcardMatch("rovududolang_*.ini", "ROVUDUDOLANG_kr.INI"));
    EXPECT_TRUE(wildcardMatch("a?c*", "abcdef"));
    EXPECT_FALSE(wildcardMatch("*.vdd", "x.vdx"));
    // Both stars must take runs: the first takes "xx" before the a, the second takes "xx" before
    // the b.
    EXPECT_TRUE(wildcardMatch("*a*b", "xxaxxb"));
}

TEST(FileSearch, FolderChecks) {
    TempDir dir;
    EXPECT_TRUE(folderExists(dir.path()));
    EXPECT_FALSE(folderExists(dir.file("nope")));
    EXPECT_TRUE(folderWritable(dir.path()));
    // The check leaves no probe file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("test.dat")));
    EXPECT_FALSE(folderWritable(dir.file("nope")));
    // A user's own file with the probe's name survives the check.
    writeFile(dir.file("test.txt"), "mine");
    EXPECT_TRUE(folderWritable(dir.path(), "test.txt"));
    EXPECT_EQ(test::readFile(dir.file("test.txt")), "mine");
}

TEST(SystemTime, LocalConversionsRoundTrip) {
    test::setTimeZone("Asia/Seoul");
    SYSTEMTIME time{2010, 5, 0, 3, 12, 3, 7, 450};
    auto seconds = localSecondsFromSystemTime(time);
    ASSERT_TRUE(seconds);
    // Seoul is nine hours ahead of UTC, so 12:03:07 local is 03:03:07 UTC, which is 1272855787
    // seconds since the epoch; the 450 ms are dropped.
    EXPECT_EQ(*seconds, 1272855787);
    auto back = systemTimeFromLocalMillis(*seconds * 1000 + 450);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->wDayOfWeek, 1);  // a Monday
    back->wDayOfWeek = 0;
    // The conversion back fills in the weekday that the input left at 0, so it is cleared before
    // the other fields are compared.
    EXPECT_EQ(*back, time);
    EXPECT_EQ(localUtcOffsetMinutes(std::time_t(*seconds)), 540);
    // 2010 is not a leap year, so February 29 is rejected; 2012 is, and the last millisecond of
    // that day passes.
    EXPECT_FALSE(isValidDateTime(SYSTEMTIME{2010, 2, 0, 29, 0, 0, 0, 0}));
    EXPECT_TRUE(isValidDateTime(SYSTEMTIME{2012, 2, 0, 29, 23, 59, 59, 999}));
}

TEST(Trace, CaptureSeesFormattedLinesWithSourceFile) {
    TraceCapture capture;
    DL_TRACE("Fail to %s %d", "MapViewOfFile", 3);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "Fail to MapViewOfFile 3");
    EXPECT_EQ(lines[0].file, "FileSearchTest.cpp");
    EXPECT_GT(lines[0].line, 0);
}

}  // namespace
}  // namespace dl
