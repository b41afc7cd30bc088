// The collision world over the engine's ray queues: one sweep per receiver, its one result at the queue's
// turn, withdrawal, and a new sweep started from inside a result.
#include "vlclient/game/EngineCollisionWorld.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "vlclient/game/RaytraceQueries.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class Receiver final : public CollisionSweepReceiver {
public:
    void OnSweepResult(bool hit, const ContactRecord& record) override
    {
        results.push_back({hit, record.point.x});
        if (onResult)
            onResult();
    }
    bool AcceptsObject(uint16_t) override { return true; }

    struct Result {
        bool hit;
        float x;
    };
    std::vector<Result> results;
    std::function<void()> onResult;
};

class EngineCollisionWorldTest : public ::testing::Test {
protected:
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RaytraceFactory rays{8, 8, 8, 8, 8, 8};
    EngineCollisionWorld world;
};

TEST_F(EngineCollisionWorldTest, EachReceiverHasOneSweepAndHearsOfItOnceAtTheQueuesTurn)
{
    Receiver first, second;
    ASSERT_TRUE(world.StartCollisionSweep({0, 0, 0}, {5, 0, 0}, &first, 7, CollisionWorld::kGroupLocal,
                                          CollisionWorld::kQueryFlight));
    EXPECT_FALSE(world.StartCollisionSweep({0, 0, 0}, {6, 0, 0}, &first, 7, CollisionWorld::kGroupLocal,
                                           CollisionWorld::kQueryFlight))
        << "a second sweep while one waits";
    ASSERT_TRUE(world.StartCollisionSweep({0, 0, 0}, {9, 0, 0}, &second, 8, CollisionWorld::kGroupRemote,
                                          CollisionWorld::kQueryFinal));
    EXPECT_EQ(world.PendingCount(), 2u);
    EXPECT_FALSE(world.StartCollisionSweep({0, 0, 0}, {1, 0, 0}, nullptr, 0, 1, 15));

    ProcessRaytraces();
    // Nothing to hit in an empty world: each hears of its miss once, at its end point.
    ASSERT_EQ(first.results.size(), 1u);
    EXPECT_FALSE(first.results[0].hit);
    EXPECT_EQ(first.results[0].x, 5.0f);
    ASSERT_EQ(second.results.size(), 1u);
    EXPECT_EQ(second.results[0].x, 9.0f);
    EXPECT_EQ(world.PendingCount(), 0u);
    ProcessRaytraces();
    EXPECT_EQ(first.results.size(), 1u);
}

TEST_F(EngineCollisionWorldTest, AWithdrawnSweepIsNeverAnsweredAndAResultMayStartTheNext)
{
    Receiver withdrawn, chained;
    ASSERT_TRUE(world.StartCollisionSweep({0, 0, 0}, {5, 0, 0}, &withdrawn, 1, 1, 15));
    world.CancelCollisionSweep(&withdrawn);
    EXPECT_EQ(world.PendingCount(), 0u);

    // A flying object starts its next sweep as soon as it hears of the last.
    chained.onResult = [&] {
        if (chained.results.size() == 1) {
            EXPECT_TRUE(world.StartCollisionSweep({5, 0, 0}, {8, 0, 0}, &chained, 1, 1, 15));
        }
    };
    ASSERT_TRUE(world.StartCollisionSweep({0, 0, 0}, {5, 0, 0}, &chained, 1, 1, 15));
    ProcessRaytraces();
    EXPECT_TRUE(withdrawn.results.empty());
    ASSERT_GE(chained.results.size(), 1u);
    ProcessRaytraces();
    ASSERT_EQ(chained.results.size(), 2u);
    EXPECT_EQ(chained.results[1].x, 8.0f);
    EXPECT_EQ(world.PendingCount(), 0u);

    // Sweeps still waiting when the world goes are withdrawn from the engine's queues.
    Receiver left;
    {
        EngineCollisionWorld shortLived;
        ASSERT_TRUE(shortLived.StartCollisionSweep({0, 0, 0}, {5, 0, 0}, &left, 1, 1, 15));
    }
    ProcessRaytraces();
    EXPECT_TRUE(left.results.empty());
}

} // namespace
