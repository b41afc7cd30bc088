// The frame driver's pacing: every frame at the cap while something moves; a still front end at the idle
// rate, drawn again once a second or at once on input.
#include "vlclient/shell/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint64_t kMs = 1000000;

struct Frames {
    int frames = 0;
    int draws = 0;
};

// Runs the frames due until the time `until`, each still or not as `still` says, with input at the times
// listed.
Frames RunUntil(FramePacer& pacer, uint64_t& now, uint64_t until, bool still, std::vector<uint64_t> input = {})
{
    Frames run;
    while (pacer.NextFrameNs() <= until) {
        for (auto it = input.begin(); it != input.end();)
            if (*it <= pacer.NextFrameNs()) {
                pacer.NoteActivity(*it);
                it = input.erase(it);
            } else {
                ++it;
            }
        now = std::max(now, pacer.NextFrameNs());
        // A frame draws when its redraw is due or its picture changed.
        const bool draws = pacer.RedrawDue(now) || !still;
        pacer.FrameDone(now, draws, still);
        ++run.frames;
        run.draws += draws;
    }
    return run;
}

TEST(FramePacerTest, MovingFramesComeAtTheCapAndAllDraw)
{
    FramePacer pacer;
    pacer.SetRates(60, 10);
    uint64_t now = 0;
    const Frames run = RunUntil(pacer, now, 1000 * kMs, false);
    EXPECT_NEAR(run.frames, 60, 1);
    EXPECT_EQ(run.draws, run.frames);
    EXPECT_FALSE(pacer.IsIdle());
}

TEST(FramePacerTest, AStillFrontEndRunsAtTheIdleRateAndIsDrawnAgainOnceASecond)
{
    FramePacer pacer;
    pacer.SetRates(60, 10);
    uint64_t now = 0;
    RunUntil(pacer, now, 2000 * kMs, true);
    EXPECT_TRUE(pacer.IsIdle());
    const Frames idle = RunUntil(pacer, now, 6000 * kMs, true);
    EXPECT_NEAR(idle.frames, 40, 1);
    EXPECT_NEAR(idle.draws, 4, 1);
}

TEST(FramePacerTest, InputDrawsAtOnceAndHoldsTheCapForASecond)
{
    FramePacer pacer;
    pacer.SetRates(60, 10);
    uint64_t now = 0;
    RunUntil(pacer, now, 3000 * kMs, true);
    ASSERT_TRUE(pacer.IsIdle());
    const uint64_t typed = now + 30 * kMs;
    pacer.NoteActivity(typed);
    EXPECT_LE(pacer.NextFrameNs(), typed + 17 * kMs) << "no idle period's wait after input";
    EXPECT_TRUE(pacer.RedrawDue(pacer.NextFrameNs()));
    const Frames held = RunUntil(pacer, now, typed + 900 * kMs, true);
    EXPECT_NEAR(held.frames, 54, 2) << "at the cap while the input is fresh";
    EXPECT_FALSE(pacer.IsIdle());
    RunUntil(pacer, now, typed + 1100 * kMs, true);
    EXPECT_TRUE(pacer.IsIdle()) << "a second after the input";
}

// A picture that changes every other frame keeps the cap; a caret that blinks twice a second lets the
// frames fall to the idle rate between its blinks, each blink drawn at once.
TEST(FramePacerTest, AnAnimationKeepsTheCapAndABlinkingCaretDoesNot)
{
    FramePacer pacer;
    pacer.SetRates(60, 10);
    Frames animation, blink;
    int64_t lastBlink = -1;
    while (pacer.NextFrameNs() <= 4000 * kMs) {
        const uint64_t now = pacer.NextFrameNs();
        const bool animating = now < 2000 * kMs;
        const int64_t blinkNow = static_cast<int64_t>(now / (500 * kMs));
        const bool still = animating ? animation.frames % 2 == 1 : blinkNow == lastBlink;
        lastBlink = blinkNow;
        const bool draws = pacer.RedrawDue(now) || !still;
        pacer.FrameDone(now, draws, still);
        Frames& counted = animating ? animation : blink;
        ++counted.frames;
        counted.draws += draws;
    }
    EXPECT_NEAR(animation.frames, 120, 1);
    EXPECT_LT(blink.frames, 50) << "a tenth of a second at the cap per blink, the rest at ten a second";
    EXPECT_GE(blink.draws, 4);
    EXPECT_LE(blink.draws, 6);
}

// An idle rate of 0 turns the pacing off; one at or above the cap runs a still front end at the cap, its
// picture still drawn seldom.
TEST(FramePacerTest, TheIdleRateSetting)
{
    const struct {
        int idle;
        bool drawsEveryFrame;
    } cases[] = {{0, true}, {60, false}, {1000, false}};
    for (const auto& c : cases) {
        FramePacer pacer;
        pacer.SetRates(60, c.idle);
        uint64_t now = 0;
        const Frames run = RunUntil(pacer, now, 3000 * kMs, true);
        EXPECT_NEAR(run.frames, 180, 1) << c.idle;
        if (c.drawsEveryFrame)
            EXPECT_EQ(run.draws, run.frames) << c.idle;
        else
            EXPECT_LE(run.draws, 63) << c.idle << ": at the cap for a second, then once a second";
    }
}

} // namespace
