/*
 * Tests the FAT helpers on sparse image files in a temporary folder. makeFatFileSystem formats an
 * image, and runProcess runs fsck.fat and fatlabel to inspect the result. FatVolumeFiles then
 * edits files inside the formatted image, and an unformatted image shows the failure path.
 */
#include "platform/FatTools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"

namespace dl {
namespace {

// resize_file extends an empty file to the full size without writing data: 2000 MiB becomes 2000
// << 20 = 2097152000 bytes.
std::string sparseImage(const test::TempDir& dir, uintmax_t megabytes) {
    std::string path = dir.file("card.img");
    test::writeFile(path, "");
    std::filesystem::resize_file(path, megabytes << 20);
    return path;
}

TEST(FatToolsTest, MakesAFileSystemWithLabelTypeAndClusterSize) {
    test::TempDir dir;
    std::string image = sparseImage(dir, 2000);
    FatFormatRequest request{.target = image, .type = FatType::Fat16, .label = "VAVEZARO3"};
    ASSERT_TRUE(makeFatFileSystem(request).succeeded());
    ProcessResult check = runProcess({"fsck.fat", "-n", "-v", image});
    // A FAT16 of 2000 MiB must come out with 32768-byte clusters, read from fsck.fat's verbose
    // output.
    EXPECT_NE(check.output.find("32768 bytes per cluster"), std::string::npos);
    EXPECT_NE(check.output.find("16 bit entries"), std::string::npos);
    EXPECT_NE(runProcess({"fatlabel", image}).output.find("VAVEZARO3"), std::string::npos);
}

TEST(FatToolsTest, WritesReadsAndReplacesFilesInAVolume) {
    test::TempDir dir;
    std::string image = sparseImage(dir, 2200);
    // type is left at its default here, unlike the FAT16 test.
    ASSERT_TRUE(makeFatFileSystem({.target = image, .label = "VAVEZARO3"}).succeeded());
    FatVolumeFiles volume(image);
    EXPECT_TRUE(volume.makeFolder("config"));
    EXPECT_TRUE(volume.makeFolder("config"));  // an existing folder is fine
    EXPECT_TRUE(volume.writeFile("config/set.ini", "[SET]\r\nA=1\r\n"));
    EXPECT_TRUE(volume.writeFile("config/set.ini", "[SET]\r\nA=2\r\n"));
    // The path is looked up in other letter case and returns the second write. Names thus match
    // regardless of case, and a write replaces earlier content.
    EXPECT_EQ(volume.readFile("CONFIG/SET.INI"), "[SET]\r\nA=2\r\n");
    EXPECT_FALSE(volume.readFile("config/none.ini"));
    EXPECT_TRUE(volume.removeFile("config/set.ini"));
    EXPECT_FALSE(volume.readFile("config/set.ini"));
}

TEST(FatToolsTest, ReadingFromSomethingThatIsNoFatVolumeFails) {
    test::TempDir dir;
    std::string image = sparseImage(dir, 10);
    // Ten MiB of zeros carries no FAT boot sector, so both reading and making a folder fail.
    EXPECT_FALSE(FatVolumeFiles(image).readFile("config/set.ini"));
    EXPECT_FALSE(FatVolumeFiles(image).makeFolder("config"));
}

}  // namespace
}  // namespace dl
