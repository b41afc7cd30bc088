// The manager's bookkeeping of client objects: the visible list with the generic visible flag and the
// waiting object, and the update set's registration.
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"

#include "support/ClientObjectsFixture.h"

#include <gtest/gtest.h>

namespace {

bool VisibleFlag(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagClientActive) != 0;
}

TEST(ClientGameObjectManagerTest, TheObjectPastTheThousandthWaitsThenIsListed)
{
    testkit::ClientObjectsFixture objects;
    testkit::BareClientObjectManager manager;
    constexpr size_t kCount = VisibleList<ClientGameObject>::kDefaultCapacity + 1;
    for (size_t i = 0; i < kCount; ++i)
        manager.AddToVisibleList(objects.Make());
    EXPECT_EQ(manager.GetVisibleList().Count(), 1000u);
    EXPECT_TRUE(VisibleFlag(objects.Generic(999)));
    EXPECT_FALSE(VisibleFlag(objects.Generic(1000)));
    EXPECT_EQ(objects.Client(1000).GetVisibleListNode(), nullptr);

    objects.Client(3).SetClientFlags(ClientGameObject::kFlagDrawn, true);
    manager.RemoveFromVisibleList(objects.Client(3));
    EXPECT_FALSE(VisibleFlag(objects.Generic(3)));
    EXPECT_EQ(objects.Client(3).GetClientFlags() & ClientGameObject::kFlagDrawn, 0u);
    // The waiting object took the freed node.
    EXPECT_NE(objects.Client(1000).GetVisibleListNode(), nullptr);
    EXPECT_TRUE(VisibleFlag(objects.Generic(1000)));
    EXPECT_EQ(manager.GetVisibleList().Count(), 1000u);

    // Taking off an object that is not listed changes nothing.
    manager.RemoveFromVisibleList(objects.Client(3));
    EXPECT_EQ(manager.GetVisibleList().Count(), 1000u);
}

TEST(ClientGameObjectManagerTest, AnObjectJoinsTheUpdateSetOnceAndLeavesWhenItNoLongerWantsUpdates)
{
    testkit::FakeTimerClock clock;
    Timer timer(clock);
    testkit::ClientObjectsFixture objects;
    testkit::BareClientObjectManager manager;
    testkit::CountingClientObject& client = objects.Make();
    manager.RegisterUpdate(client);
    manager.RegisterUpdate(client);
    EXPECT_NE(client.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    manager.GetUpdateSet().UpdateAll(timer);
    EXPECT_EQ(client.frames, 1);

    manager.UnregisterUpdate(client); // still wants updates: stays
    manager.GetUpdateSet().UpdateAll(timer);
    EXPECT_EQ(client.frames, 2);
    client.wantsUpdate = false;
    manager.UnregisterUpdate(client);
    EXPECT_EQ(client.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    manager.GetUpdateSet().UpdateAll(timer);
    EXPECT_EQ(client.frames, 2);
}

} // namespace
