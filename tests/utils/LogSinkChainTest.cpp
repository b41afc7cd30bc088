// The installed log sinks end in any order: the current sink is always a living one, the last installed of
// those still there, and a sink that passes lines on reaches a living one too.
#include "utils/LogSinkChain.h"
#include "utils/HeldLogSink.h"

#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

TEST(LogSinkChain, SinksEndingInAnyOrderLeaveTheLastLivingOneCurrent)
{
    std::array<int, 3> order = {0, 1, 2};
    do {
        LogSink* const outside = GetLogSink();
        std::array<std::unique_ptr<testkit::CapturingLogSink>, 3> sinks;
        for (auto& sink : sinks)
            sink = std::make_unique<testkit::CapturingLogSink>();
        for (int ending : order) {
            sinks[ending].reset();
            LogSink* expected = outside;
            for (auto& sink : sinks)
                if (sink)
                    expected = sink.get();
            ASSERT_EQ(GetLogSink(), expected) << "after sink " << ending << " ended";
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(LogSinkChain, PuttingBackAnEarlierSinkLeavesOutTheOnesInstalledAfterIt)
{
    testkit::CapturingLogSink first;
    testkit::CapturingLogSink second;
    testkit::CapturingLogSink third;
    EXPECT_EQ(SetLogSink(&first), &third);
    EXPECT_EQ(GetLogSink(), &first);
    EXPECT_EQ(LogSinkBefore(&second), nullptr);
    LogWrite(LOG_ERROR, "Test", "Step", "line");
    EXPECT_EQ(first.Lines().size(), 1u);
}

// A held start log keeps passing lines on after a sink installed before it has ended: they reach the one
// before that, not the ended one.
TEST(LogSinkChain, AHeldSinkPassesLinesOnPastASinkThatEndedBeforeIt)
{
    testkit::CapturingLogSink outer;
    auto inner = std::make_unique<testkit::CapturingLogSink>();
    HeldLogSink held;
    held.Hold();
    held.Release();
    inner.reset();
    LogWrite(LOG_ERROR, "Test", "Step", "after the inner sink ended");
    ASSERT_EQ(outer.Lines().size(), 1u);
    EXPECT_EQ(outer.Lines()[0].text, "after the inner sink ended");
}

} // namespace
