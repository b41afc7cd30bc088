// The base client object's frame: held events, the highlight and jolt timers, and the update set's call with
// the timer's frame time.
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"

#include "support/ClientObjectsFixture.h"

#include <gtest/gtest.h>

namespace {

bool EventsHeld(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagEventsHeld) != 0;
}

TEST(ClientGameObjectTest, HoldEventsOnlyEverExtendsTheHold)
{
    struct Case {
        float first;
        float second;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},  // nothing held
        {-1.0f, 0.0f, 0.0f}, // a negative time changes nothing
        {2.0f, 5.0f, 5.0f},  // a longer hold extends a shorter one
        {5.0f, 2.0f, 5.0f},  // a shorter hold does not shorten a longer one
        {3.0f, -1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        testkit::ClientObjectsFixture objects;
        testkit::CountingClientObject& client = objects.Make();
        client.HoldEvents(c.first);
        client.HoldEvents(c.second);
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        EXPECT_FLOAT_EQ(client.GetEventHoldTime(), c.expected);
        EXPECT_EQ(EventsHeld(objects.Generic(0)), c.expected > 0.0f);
    }
}

TEST(ClientGameObjectTest, TheHoldRunsOutWithTheFramesAndReleasesTheEvents)
{
    testkit::ClientObjectsFixture objects;
    testkit::CountingClientObject& client = objects.Make();
    client.HoldEvents(1.0f);
    client.Update(0.75f);
    EXPECT_TRUE(EventsHeld(objects.Generic(0)));
    client.Update(0.25f); // exactly used up
    EXPECT_FALSE(EventsHeld(objects.Generic(0)));
    EXPECT_EQ(client.GetEventHoldTime(), 0.0f);

    // A hold that someone else set on the generic object goes with the next frame.
    objects.Generic(0).mFlags |= GameObject::kFlagEventsHeld;
    client.Update(0.01f);
    EXPECT_FALSE(EventsHeld(objects.Generic(0)));
}

TEST(ClientGameObjectTest, HighlightAndJoltRunDown)
{
    testkit::ClientObjectsFixture objects;
    testkit::CountingClientObject& client = objects.Make();
    client.Highlight();
    client.SetJoltCountdown(0.25f);
    client.Update(0.2f);
    EXPECT_NE(client.GetClientFlags() & ClientGameObject::kFlagHighlight, 0u);
    EXPECT_NEAR(client.GetJoltCountdown(), 0.05f, 1e-6f);
    client.Update(0.1f);
    EXPECT_EQ(client.GetJoltCountdown(), -1.0f); // at rest again
    client.Update(0.7f);
    EXPECT_EQ(client.GetClientFlags() & ClientGameObject::kFlagHighlight, 0u);
    client.Update(1.0f);
    EXPECT_EQ(client.GetJoltCountdown(), -1.0f);
}

TEST(ClientGameObjectTest, TheUpdateSetCallRunsTheFrameWithTheTimersFrameTime)
{
    testkit::FakeTimerClock clock;
    Timer timer(clock);
    timer.SetFrameSeconds(0.5f);
    testkit::ClientObjectsFixture objects;
    testkit::CountingClientObject& client = objects.Make();
    client.SetClientFlags(ClientGameObject::kFlagTimedStates, true);
    client.HoldEvents(2.0f);

    static_cast<Updatable&>(client).Update(timer);
    EXPECT_EQ(client.frames, 1);
    EXPECT_FLOAT_EQ(client.lastSeconds, 0.5f);
    EXPECT_FLOAT_EQ(client.GetEventHoldTime(), 1.5f);
    // No timed state runs on the generic object: the flag goes.
    EXPECT_EQ(client.GetClientFlags() & ClientGameObject::kFlagTimedStates, 0u);
}

} // namespace
