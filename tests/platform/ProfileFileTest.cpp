/*
 * Tests ProfileFile as an INI reader and writer: load detects the encoding, lookups ignore the
 * case of sections and keys, numbers come from a value's leading digits, and writes change one key
 * in place, keep the encoding and line endings, and replace the file by rename so that a failure
 * leaves the old file.
 */
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(ProfileFile, ReadsUtf16FileWithBomIgnoringCase) {
    TempDir dir;
    // The value is trimmed, an empty value comes back empty rather than as the default, and
    // surrounding quotes are removed while the spaces inside them stay.
    std::string text = "[Gui]\r\nModelName = Black Box \r\nEmpty=\r\nQuoted=\" a b \"\r\n";
    // The UTF-16LE byte-order mark makes load read the rest of the file as UTF-16.
    writeFile(dir.file("a.ini"), "\xFF\xFE" + utf8ToUtf16le(text));
    ProfileFile profile = ProfileFile::load(dir.file("a.ini"));
    EXPECT_EQ(profile.encoding(), ProfileFile::Encoding::Utf16Le);
    EXPECT_EQ(profile.getString("GUI", "modelname", "x"), "Black Box");
    EXPECT_EQ(profile.getString("gui", "EMPTY", "default"), "");
    EXPECT_EQ(profile.getString("GUI", "Quoted", ""), " a b ");
    EXPECT_EQ(profile.getString("GUI", "Missing", "default"), "default");
    EXPECT_EQ(profile.getString("Other", "ModelName", "default"), "default");
}

TEST(ProfileFile, MissingFileYieldsDefaults) {
    TempDir dir;
    // A file that does not exist gives the caller's default for both strings and numbers.
    EXPECT_EQ(ProfileFile::readString(dir.file("none.ini"), "A", "B", "def"), "def");
    EXPECT_EQ(ProfileFile::readInt(dir.file("none.ini"), "A", "B", 42), 42);
}

TEST(ProfileFile, ReadsLatin1AndUtf8EightBitFiles) {
    TempDir dir;
    writeFile(dir.file("latin.ini"),
              "[S]\nName=Stra\xDF"
              "e\n");
    writeFile(dir.file("utf8.ini"),
              "[S]\nName=Stra\xC3\x9F"
              "e\n");
    // The eight-bit file that is not valid UTF-8 is read as Latin-1, so both files give the same
    // UTF-8 text.
    EXPECT_EQ(ProfileFile::readString(dir.file("latin.ini"), "S", "Name", ""),
              "Stra\xC3\x9F"
              "e");
    EXPECT_EQ(ProfileFile::readString(dir.file("utf8.ini"), "S", "Name", ""),
              "Stra\xC3\x9F"
              "e");
}

struct IntCase {
    const char* value;
    int expected;
};
class ProfileInt : public ::testing::TestWithParam<IntCase> {};

// Leading blanks are skipped and digits are read up to the first other character; no digits gives
// 0, an empty value gives the default 77, and a number too large is clamped to 2147483647.
TEST_P(ProfileInt, ParsesLeadingNumber) {
    TempDir dir;
    writeFile(dir.file("a.ini"), std::string("[S]\nK=") + GetParam().value + "\n");
    EXPECT_EQ(ProfileFile::readInt(dir.file("a.ini"), "S", "K", 77), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ProfileInt,
                         ::testing::Values(IntCase{"12", 12}, IntCase{"-1", -1}, IntCase{" 7 ", 7},
                                           IntCase{"3abc", 3}, IntCase{"abc", 0}, IntCase{"", 77},
                                           IntCase{"99999999999", 2147483647}),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST(ProfileFile, ValuesAreCutAt499Characters) {
    TempDir dir;
    writeFile(dir.file("a.ini"), "[S]\nK=" + std::string(600, 'x') + "\n");
    // 600 characters are stored, but only the first 499 come back.
    EXPECT_EQ(ProfileFile::readString(dir.file("a.ini"), "S", "K", "").size(), 499u);
}

TEST(ProfileFile, WriteUpdatesInPlaceKeepingCommentsAndOtherKeys) {
    TempDir dir;
    std::string original =
        "; comment line\r\n[RunParam]\r\nSaveJpgFolder=/old\r\n; keep me\r\nOther=1\r\n\r\n"
        "[KML]\r\nPointer=1\r\n";
    writeFile(dir.file("a.ini"), original);
    // The key is found without regard to case and is rewritten with the spelling passed here, as
    // the expected text shows.
    ASSERT_TRUE(ProfileFile::writeString(dir.file("a.ini"), "runparam", "SAVEJPGFOLDER", "/new"));
    // A new key goes at the end of its section, after Pointer, and a new section is added at the
    // end of the file after a blank line.
    ASSERT_TRUE(ProfileFile::writeString(dir.file("a.ini"), "KML", "Route", "0"));
    ASSERT_TRUE(ProfileFile::writeString(dir.file("a.ini"), "MAP", "MapType", "5"));
    // Comments, the other keys, the blank line and the CRLF endings all survive the three writes.
    EXPECT_EQ(readFile(dir.file("a.ini")),
              "; comment line\r\n[RunParam]\r\nSAVEJPGFOLDER=/new\r\n; keep me\r\nOther=1\r\n\r\n"
              "[KML]\r\nPointer=1\r\nRoute=0\r\n\r\n[MAP]\r\nMapType=5\r\n");
}

TEST(ProfileFile, WriteKeepsUtf16EncodingAndCreatesMissingFile) {
    TempDir dir;
    writeFile(dir.file("w.ini"), "\xFF\xFE" + utf8ToUtf16le("[A]\r\nK=1\r\n"));
    // The rewritten file stays UTF-16LE and keeps its byte-order mark.
    ASSERT_TRUE(ProfileFile::writeInt(dir.file("w.ini"), "A", "K", 2));
    EXPECT_EQ(readFile(dir.file("w.ini")), "\xFF\xFE" + utf8ToUtf16le("[A]\r\nK=2\r\n"));

    // A file that does not exist yet is created by the write.
    ASSERT_TRUE(ProfileFile::writeString(dir.file("new.ini"), "S", "K", "v"));
    EXPECT_EQ(ProfileFile::readString(dir.file("new.ini"), "S", "K", ""), "v");
}

TEST(ProfileFile, ReplacementIsAtomicAndLeavesNoTemporaryFiles) {
    TempDir dir;
    writeFile(dir.file("a.ini"), "[S]\nK=old\n");
    struct stat before {};
    ASSERT_EQ(stat(dir.file("a.ini").c_str(), &before), 0);
    ASSERT_TRUE(ProfileFile::writeString(dir.file("a.ini"), "S", "K", "new"));
    struct stat after {};
    ASSERT_EQ(stat(dir.file("a.ini").c_str(), &after), 0);
    // A new inode proves the file was replaced by rename, not rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(readFile(dir.file("a.ini")), "[S]\nK=new\n");
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        (void)entry, ++entries;
    // Only a.ini is left, so the replacement left no temporary file.
    EXPECT_EQ(entries, 1);
}

TEST(ProfileFile, FailedWriteLeavesOldFileUntouched) {
    TempDir dir;
    // A folder where the file should be: the rename fails and nothing is lost.
    std::filesystem::create_directories(dir.file("folder.ini/x"));
    EXPECT_FALSE(ProfileFile::writeString(dir.file("folder.ini"), "S", "K", "v"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("folder.ini/x")));
    // A path under folders that do not exist also makes the write fail.
    EXPECT_FALSE(ProfileFile::writeString(dir.file("missing/dir/a.ini"), "S", "K", "v"));
}

}  // namespace
}  // namespace dl
