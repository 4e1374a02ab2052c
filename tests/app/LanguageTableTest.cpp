/*
 * Checks how LanguageTable picks a language file from a folder and reads its texts. A non-English
 * file wins over the English one, English alone is used when it is the only file, and no file
 * gives the callers' defaults. Lookups must handle UTF-16 files, escapes and letter case.
 */
#include "app/LanguageTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

using test::TempDir;
using test::writeFile;

// Both files hold the same text, so only the language in the file name can decide the choice.
TEST(LanguageTable, AnotherLanguageWinsOverEnglishWhateverTheOrder) {
    // Created in both orders so that directory order cannot decide.
    for (bool englishFirst : {true, false}) {
        TempDir dir;
        std::string en = dir.file("rovududolang_en.ini"), kr = dir.file("rovududolang_kr.ini");
        writeFile(englishFirst ? en : kr, "[PullDownMenu]\nFileExit=x\n");
        writeFile(englishFirst ? kr : en, "[PullDownMenu]\nFileExit=x\n");
        EXPECT_EQ(LanguageTable::choose(dir.path()).path(), kr);
    }
}

TEST(LanguageTable, EnglishAloneIsChosenAndNoFileGivesDefaults) {
    TempDir dir;
    // With no file, the path is empty and text returns the given default.
    EXPECT_EQ(LanguageTable::choose(dir.path()).path(), "");
    EXPECT_EQ(LanguageTable::choose(dir.path()).text("GUI", "OK", "OK"), "OK");
    writeFile(dir.file("rovududolang_en.ini"), "[GUI]\nOK=Fine\n");
    std::filesystem::create_directories(dir.file("rovududolang_xx.ini"));  // a folder: skipped
    LanguageTable table = LanguageTable::choose(dir.path());
    EXPECT_EQ(table.path(), dir.file("rovududolang_en.ini"));
    EXPECT_EQ(table.text("GUI", "OK", "OK"), "Fine");
}

// The folder's own name carries an _en mark; the choice still goes by the files inside, where kr
// wins.
TEST(LanguageTable, FolderNameWithEnglishMarkDoesNotDecide) {
    TempDir dir;
    std::string folder = dir.file("drivlook_env");
    writeFile(folder + "/rovududolang_en.ini", "");
    writeFile(folder + "/rovududolang_kr.ini", "");
    EXPECT_EQ(LanguageTable::choose(folder).path(), folder + "/rovududolang_kr.ini");
}

TEST(LanguageTable, LookupRules) {
    TempDir dir;
    // A UTF-16LE file behind an FF FE byte order mark, with CRLF line ends.
    writeFile(
        dir.file("rovududolang_kr.ini"),
        "\xFF\xFE" +
            utf8ToUtf16le("[Message]\r\nTwo=first\\nsecond\r\nTab=a\\tb\r\n"
                          "Empty=\r\n[PullDownMenu]\r\nFileExit=\xEC\xA2\x85\xEB\xA3\x8C(&X)\r\n"));
    LanguageTable table = LanguageTable::choose(dir.path());
    // \n in a value becomes a newline while \t stays as written; an empty value comes back empty
    // rather than as the default, and a default gets the same \n expansion.
    EXPECT_EQ(table.text("Message", "Two", ""), "first\nsecond");
    EXPECT_EQ(table.text("Message", "Tab", ""), "a\\tb");
    EXPECT_EQ(table.text("Message", "Empty", "default"), "");
    EXPECT_EQ(table.text("Message", "Missing", "Line1\\nLine2"), "Line1\nLine2");
    // Section and key are matched without regard to letter case.
    EXPECT_EQ(table.text("pulldownmenu", "fileexit", "Exit(&X)"), "\xEC\xA2\x85\xEB\xA3\x8C(&X)");
    // A changed file takes effect at once.
    writeFile(dir.file("rovududolang_kr.ini"), "[Message]\nTwo=changed\n");
    EXPECT_EQ(table.text("Message", "Two", ""), "changed");
}

// Opens the English file shipped in the source tree directly by its path, without choosing among
// files.
TEST(LanguageTable, ShippedEnglishFileHoldsTheMenuAndToolTipDefaults) {
    std::string path = std::string(DRIVLOOK_SOURCE_DIR) + "/src/res/rovududolang_en.ini";
    LanguageTable table(path);
    EXPECT_EQ(table.text("PullDownMenu", "FileExit", "?"), "Exit(&X)");
    EXPECT_EQ(table.text("PullDownMenu", "HelpHomepage", "?"), "Homepage(&U)");
    EXPECT_EQ(table.text("ToolTip", "ZoomOut", "?"), "Zoom out graph");
    EXPECT_EQ(table.text("ToolTip", "2x2View", "?"), "Quad View");
    EXPECT_EQ(table.text("ToolTip", "GoogleEarth", "Run Google Earth"), "Run Google Earth");
}

}  // namespace
}  // namespace dl
