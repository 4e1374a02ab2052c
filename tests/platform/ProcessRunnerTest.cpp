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

TEST(ProcessRunnerTest, StopsWhenCancelled) {
    std::atomic<int> cancel{0};
    ProcessOptions options;
    options.cancel = &cancel;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = 1;
    });
    ProcessResult result = runProcess({"sleep", "30"}, options);
    canceller.join();
    EXPECT_TRUE(result.cancelled);
}

}  // namespace
}  // namespace dl
