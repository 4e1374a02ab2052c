#include "platform/InterruptWatch.h"

#include <gtest/gtest.h>

#include <csignal>

namespace dl {
namespace {

TEST(InterruptWatch, FirstInterruptSetsTheCancelFlag) {
    std::atomic<int> cancel{0};
    {
        InterruptWatch watch(cancel);
        std::raise(SIGINT);
        EXPECT_EQ(cancel.load(), 1);
        EXPECT_TRUE(InterruptWatch::interrupted());
    }
    // Outside the watch the earlier handling is back; an ignored interrupt shows it.
    std::signal(SIGINT, SIG_IGN);
    {
        std::atomic<int> other{0};
        InterruptWatch watch(other);
        EXPECT_FALSE(InterruptWatch::interrupted());
    }
    std::raise(SIGINT);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace dl
