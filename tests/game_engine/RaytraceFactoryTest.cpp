// The ray queues: capacities and per-frame budgets, newest-first processing that goes on where it stopped,
// cancel across every queue, reset, receivers that cancel or queue from inside their call, the rays-per-frame
// setting and the rebuild.
#include "game_engine/spatial/RaytraceFactory.h"

#include "game_engine/core/MyMem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using testing::ElementsAre;

namespace {

// Keeps the user word of every ray it hears of; an optional action runs inside the call.
class Recorder final : public RaytraceCallback {
public:
    // The ray is written down before the action runs, so a ray whose action cancels or resets the
    // queues still shows up in words and hits.
    void OnRaytraceDone(bool hit, RaytraceTask& task) override
    {
        words.push_back(task.userWord);
        hits.push_back(hit);
        if (onDone)
            onDone(task);
    }
    std::vector<int32_t> words;
    std::vector<bool> hits;
    std::function<void(RaytraceTask&)> onDone;
};

class RaytraceFactoryTest : public testing::Test {
protected:
    bool Queue(Recorder& receiver, int32_t word, int32_t priority)
    {
        return rays.Queue({0, 0, 0}, {1, 0, 0}, &receiver, word, 0, priority, kRaytraceTerrain);
    }
    // Counts down with both ends included, the order in which a newest-first walk reports words
    // queued upwards: Range(63, 32) gives 63, 62 and so on to 32, which is 32 values.
    static std::vector<int32_t> Range(int32_t from, int32_t down)
    {
        std::vector<int32_t> values;
        for (int32_t value = from; value >= down; --value)
            values.push_back(value);
        return values;
    }

    // Declared before the factory so that it is constructed first and destroyed last.
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Capacities for the high, normal and low queue, then the per-frame budgets in the same order.
    RaytraceFactory rays{64, 256, 256, 32, 32, 8};
};

TEST_F(RaytraceFactoryTest, EachQueueHoldsItsCapacityAndRunsItsBudgetPerFrame)
{
    const struct {
        int32_t priority, capacity, budget;
    } cases[] = {{2, 64, 32}, {1, 256, 32}, {0, 256, 8}};
    for (const auto& c : cases) {
        Recorder receiver;
        for (int32_t i = 0; i < c.capacity; ++i)
            ASSERT_TRUE(Queue(receiver, i, c.priority));
        EXPECT_FALSE(Queue(receiver, c.capacity, c.priority)) << "one more than the queue holds";
        EXPECT_EQ(receiver.priority, c.priority);
        EXPECT_EQ(rays.GetPending(c.priority), c.capacity);
        rays.Process();
        // Newest first.
        EXPECT_EQ(receiver.words, Range(c.capacity - 1, c.capacity - c.budget)) << c.priority;
        // Rays past the budget are still queued and point at this pass's receiver, which is about
        // to go out of scope; without the reset a later Process would call it. In the first case
        // 32 of the 64 are left.
        rays.Reset();
    }
}

TEST_F(RaytraceFactoryTest, TheWalkGoesOnNextFrameAndThenStartsAgainAtTheNewest)
{
    Recorder receiver;
    // The queue holds 64, so word 64 is refused and 63 is the newest ray of the walk.
    for (int32_t i = 0; i < 65; ++i)
        Queue(receiver, i, RaytraceFactory::kHigh);
    rays.Process();
    EXPECT_EQ(receiver.words, Range(63, 32));
    receiver.words.clear();
    Queue(receiver, 100, RaytraceFactory::kHigh); // queued meanwhile: reached on the next pass
    // Words 31 down to 0 use up the budget of 32 exactly, so 100 has to wait for the third frame.
    rays.Process();
    // The older half, then off the end and on from the newest.
    std::vector<int32_t> expected = Range(31, 0);
    EXPECT_EQ(std::vector<int32_t>(receiver.words.begin(), receiver.words.begin() + 32), expected);
    receiver.words.clear();
    rays.Process();
    EXPECT_THAT(receiver.words, ElementsAre(100));
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kHigh), 0);
}

TEST_F(RaytraceFactoryTest, PrioritiesOutsideTheThreeAreRefused)
{
    Recorder receiver;
    EXPECT_FALSE(Queue(receiver, 1, 3));
    EXPECT_FALSE(Queue(receiver, 1, -1));
    rays.Process();
    EXPECT_TRUE(receiver.words.empty());
}

TEST_F(RaytraceFactoryTest, CancelDropsEveryRayOfTheReceiverAndNoOther)
{
    Recorder cancelled, kept;
    Queue(cancelled, 1, RaytraceFactory::kLow);
    Queue(kept, 2, RaytraceFactory::kLow);
    Queue(cancelled, 3, RaytraceFactory::kLow);
    Queue(cancelled, 4, RaytraceFactory::kHigh); // its priority is now 2: the low rays must go all the same
    Queue(kept, 5, RaytraceFactory::kNormal);
    rays.Cancel(&cancelled);
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kLow), 1);
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kHigh), 0);
    rays.Process();
    EXPECT_TRUE(cancelled.words.empty());
    // The normal queue runs before the low one, so 5 comes ahead of 2.
    EXPECT_THAT(kept.words, ElementsAre(5, 2));
}

TEST_F(RaytraceFactoryTest, CancelLeavesProcessingWhereItStood)
{
    Recorder a, b;
    // Odd words go to a and even ones to b, so cancelling a leaves gaps on both sides of the point
    // where the walk stopped.
    for (int32_t i = 0; i < 16; ++i)
        Queue(i % 2 ? a : b, i, RaytraceFactory::kLow);
    rays.Process(); // 15 down to 8
    Queue(b, 20, RaytraceFactory::kLow);
    Queue(b, 22, RaytraceFactory::kLow);
    a.words.clear();
    b.words.clear();
    rays.Cancel(&a);
    // Left are 6, 4, 2, 0 and the new 20 and 22: six rays within the budget of 8, so a single
    // frame shows the whole order, down to the oldest and then round to the newest.
    rays.Process();
    EXPECT_THAT(b.words, ElementsAre(6, 4, 2, 0, 22, 20)) << "the older rays first, as before the cancel";
}

TEST_F(RaytraceFactoryTest, AResetDropsEveryRayUnreported)
{
    Recorder receiver;
    for (int32_t priority = 0; priority < 3; ++priority)
        Queue(receiver, priority, priority);
    rays.Reset();
    rays.Process();
    EXPECT_TRUE(receiver.words.empty());
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_TRUE(Queue(receiver, i, RaytraceFactory::kHigh));
}

TEST_F(RaytraceFactoryTest, AReceiverMayCancelQueueAndResetFromItsOwnCall)
{
    Recorder requeuing;
    // The cancel runs inside the ray's own call and before the new ray is queued, so it cannot
    // take that new ray with it. The words climb 0, 1, 2, 3, and the ray with word 3 queues no
    // more.
    requeuing.onDone = [this, &requeuing](RaytraceTask& task) {
        rays.Cancel(&requeuing);
        if (task.userWord < 3)
            Queue(requeuing, task.userWord + 1, RaytraceFactory::kNormal);
    };
    Queue(requeuing, 0, RaytraceFactory::kNormal);
    // Four rays are due, so five frames are enough even if each new ray waits for the next frame.
    for (int frame = 0; frame < 5; ++frame)
        rays.Process();
    EXPECT_THAT(requeuing.words, ElementsAre(0, 1, 2, 3));

    Recorder resetting, later;
    // The high queue runs first, so the low ray is still waiting when the reset comes and must not
    // be reported later in the same Process.
    resetting.onDone = [this](RaytraceTask&) { rays.Reset(); };
    Queue(later, 1, RaytraceFactory::kLow);
    Queue(resetting, 2, RaytraceFactory::kHigh);
    rays.Process();
    EXPECT_THAT(resetting.words, ElementsAre(2));
    EXPECT_TRUE(later.words.empty());
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kLow), 0);
}

TEST_F(RaytraceFactoryTest, WithoutAUniverseNothingIsHit)
{
    Recorder receiver;
    Queue(receiver, 1, RaytraceFactory::kNormal);
    rays.Process();
    EXPECT_THAT(receiver.hits, ElementsAre(false));
    EXPECT_EQ(rays.TraceNow({0, 0, 0}, {0, 0, -10}, 0, 0x0F), nullptr);
}

TEST_F(RaytraceFactoryTest, RaysPerFrameReachTheHighQueueAndARebuildTakesNewSizes)
{
    EXPECT_EQ(rays.SetRaytracesPerFrame(5), 32);
    EXPECT_EQ(rays.GetRaytracesPerFrame(), 5);
    // Only the fourth value, the high queue's budget, differs from what the fixture passed in.
    EXPECT_THAT(rays.GetConfiguration(), ElementsAre(64, 256, 256, 5, 32, 8));
    Recorder receiver;
    for (int32_t i = 0; i < 10; ++i)
        Queue(receiver, i, RaytraceFactory::kHigh);
    rays.Process();
    EXPECT_EQ(receiver.words.size(), 5u);

    // Capacities 2, 3 and 4 with budgets of 1. Five of the ten rays are still queued here, so the
    // zero pending below comes from the rebuild.
    rays.Rebuild({2, 3, 4, 1, 1, 1});
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kHigh), 0) << "queued rays are dropped";
    EXPECT_TRUE(Queue(receiver, 1, RaytraceFactory::kHigh));
    EXPECT_TRUE(Queue(receiver, 2, RaytraceFactory::kHigh));
    EXPECT_FALSE(Queue(receiver, 3, RaytraceFactory::kHigh));
    EXPECT_EQ(rays.GetQueue(RaytraceFactory::kLow)->GetCapacity(), 4);
    EXPECT_EQ(rays.GetQueue(7), nullptr);
}

} // namespace
