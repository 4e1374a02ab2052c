// drivlook-cli make-sample-card, as a user runs it.
#include <gtest/gtest.h>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

// The first run writes a card into a fresh folder and must report its counts. The second run
// points at an existing plain file, so it must exit with 1 and explain on standard error.
TEST(MakeSampleCardCommand, WritesACardOrSaysWhyNot) {
    test::TempDir dir, config;
    // TZ=UTC fixes the child's time zone. A temporary XDG_CONFIG_HOME keeps the run away from any
    // settings in the user's real config folder.
    std::string env = "TZ=UTC XDG_CONFIG_HOME=" + config.path();
    auto written = test::runCli(env, {"make-sample-card", dir.file("card")});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find("9 recordings, 2 memos"), std::string::npos) << written.out;
    EXPECT_TRUE(isRegularFile(dir.file("card/ch1/event/0004,2012.05.01.10.21.40.vdd")));
    EXPECT_TRUE(isRegularFile(dir.file("card/config/version.ini")));

    test::writeFile(dir.file("plain"), "not a folder");
    auto refused = test::runCli(env, {"make-sample-card", dir.file("plain")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("cannot write the sample card"), std::string::npos);
}

}  // namespace
}  // namespace dl
