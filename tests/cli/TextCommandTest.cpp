// drivlook-cli as a user runs it.
#include <gtest/gtest.h>

#include "cli/RunCli.h"
#include "common/TestSupport.h"

namespace dl {
namespace {

using test::TempDir;
using test::writeFile;

TEST(CliText, DefaultWithoutLanguageFileAndTranslationWithOne) {
    TempDir program, config;
    std::string env = "XDG_CONFIG_HOME=" + config.path();
    // With no language file present, the third argument (the default text) is printed unchanged.
    auto plain = test::runCli(
        env, {"--program-folder", program.path(), "text", "PullDownMenu", "FileExit", "Exit(&X)"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "Exit(&X)\n");

    // Once both files exist, the entry from the _kr file is printed instead of the default or the
    // _en entry.
    writeFile(program.file("rovududolang_en.ini"), "[PullDownMenu]\nFileExit=Exit(&X)\n");
    writeFile(program.file("rovududolang_kr.ini"), "[PullDownMenu]\nFileExit=Quit now(&X)\n");
    auto translated = test::runCli(
        env, {"--program-folder", program.path(), "text", "PullDownMenu", "FileExit", "Exit(&X)"});
    EXPECT_EQ(translated.out, "Quit now(&X)\n");
}

TEST(CliText, SettingsPathAndBadArguments) {
    TempDir program, config;
    std::string env = "XDG_CONFIG_HOME=" + config.path();
    auto path = test::runCli(env, {"--program-folder", program.path(), "settings-path"});
    EXPECT_EQ(path.exitCode, 0);
    // The settings file lies under the XDG_CONFIG_HOME given to the child.
    EXPECT_EQ(path.out, config.path() + "/Tarsilon/KLT-S/rovududo.ini\n");
    // A text command missing its key and default exits with 2, and so does an unknown command,
    // even without --program-folder.
    EXPECT_EQ(test::runCli(env, {"text", "OnlySection"}).exitCode, 2);
    EXPECT_EQ(test::runCli(env, {"no-such-command"}).exitCode, 2);
}

}  // namespace
}  // namespace dl
