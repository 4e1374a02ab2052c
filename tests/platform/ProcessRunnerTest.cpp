#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace dl {
namespace {

TEST(ProcessRunnerTest, CollectsOutputAndExitCode) {
    ProcessResult result = runProcess({"sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.output.find("out"), std::string::npos);
    EXPECT_NE(result.output.find("err"), std::string::npos);
    EXPECT_FALSE(result.succeeded());
}

TEST(ProcessRunnerTest, PassesExtraEnvironment) {
    ProcessOptions options;
    options.environment = {"DRIVLOOK_PROBE=yes"};
    EXPECT_EQ(runProcess({"sh", "-c", "echo $DRIVLOOK_PROBE"}, options).output, "yes\n");
}

TEST(ProcessRunnerTest, AMissingProgramDoesNotStart) {
    EXPECT_FALSE(runProcess({"drivlook-no-such-program"}).started);
    EXPECT_FALSE(findProgram("drivlook-no-such-program"));
    EXPECT_TRUE(findProgram("mkfs.fat"));  // found in /usr/sbin even when PATH lacks it
}

TEST(ProcessRunnerTest, KillsAProgramThatOutlivesItsTimeLimit) {
    ProcessOptions options;
    options.timeoutMs = 100;
    ProcessResult result = runProcess({"sleep", "30"}, options);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
}

struct StopCase {
    const char* name;
    const char* script;
    bool tidiedUp;  // the program ended by itself after being asked to
};

class ProcessStopTest : public ::testing::TestWithParam<StopCase> {};

// A cancelled program is asked to end first and given time to finish what it was writing;
// one that ignores the request is killed after the grace time.
TEST_P(ProcessStopTest, AsksFirstAndKillsOnlyWhatIgnoresIt) {
    std::atomic<int> cancel{0};
    ProcessOptions options;
    options.cancel = &cancel;
    options.stopGraceMs = 500;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = 1;
    });
    auto started = std::chrono::steady_clock::now();
    ProcessResult result = runProcess({"sh", "-c", GetParam().script}, options);
    canceller.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output.find("tidied") != std::string::npos, GetParam().tidiedUp)
        << result.output;
    // Stopped, not waited out: the scripts would run for 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessStopTest,
    ::testing::Values(StopCase{"EndsWhenAsked", "trap 'echo tidied; exit 0' TERM; sleep 30 & wait",
                               true},
                      StopCase{"IgnoresTheRequest", "trap '' TERM; echo started; sleep 30", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
