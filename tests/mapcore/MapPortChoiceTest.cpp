/*
 * Checks ChooseMapPort, which probes ports upward from a start port through a callback until one
 * is free. An in-use port moves the probe on to the next one. Ten ports in use fall back to the
 * start port, and another probe error stops at the port just probed.
 */
#include "mapcore/MapPortChoice.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/Trace.h"

namespace dl {
namespace {

// One row holds the ports the fake probe reports as in use, the port expected and how many probes
// are expected.
struct PortCase {
    const char* name;
    std::set<int> portsInUse;
    int expectedPort;
    int expectedProbes;
};

class PortChoiceTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortChoiceTest, ProbesUpwardsWhileInUse) {
    TraceCapture trace;
    int probes = 0;
    // The probe counts its calls and answers from the row's set, while TraceCapture holds the
    // trace output of the call.
    int port = ChooseMapPort(9865, [&](int candidate) {
        ++probes;
        return GetParam().portsInUse.count(candidate) ? PortProbeResult::InUse
                                                      : PortProbeResult::Free;
    });
    EXPECT_EQ(port, GetParam().expectedPort);
    EXPECT_EQ(probes, GetParam().expectedProbes);
}

// Ten taken ports, 9865 to 9874, use up every probe and give back 9865 after 10 probes.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortChoiceTest,
    ::testing::Values(PortCase{"AllFree", {}, 9865, 1}, PortCase{"TwoTaken", {9865, 9866}, 9867, 3},
                      PortCase{"AllTenTaken",
                               {9865, 9866, 9867, 9868, 9869, 9870, 9871, 9872, 9873, 9874},
                               9865,
                               10},
                      PortCase{"GapIsUsed", {9865, 9867}, 9866, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortChoice, OtherErrorEndsProbingAtThatPort) {
    TraceCapture trace;
    int port = ChooseMapPort(9865, [](int candidate) {
        // 9866 answers with an error that is neither free nor in use, yet it is still chosen and
        // traced as the port.
        return candidate == 9865 ? PortProbeResult::InUse : PortProbeResult::OtherError;
    });
    EXPECT_EQ(port, 9866);
    EXPECT_TRUE(trace.contains("Port : 9866"));
}

}  // namespace
}  // namespace dl
