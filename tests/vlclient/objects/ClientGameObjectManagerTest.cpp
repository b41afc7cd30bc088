// The manager's bookkeeping of client objects: the visible list with the generic visible flag, the waiting
// object, the engine's visibility changes and the drawing passes, and the update set's registration.
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"

#include "vlclient/objects/RenderContext.h"

#include "support/ClientObjectsFixture.h"

#include <gtest/gtest.h>

namespace {

// Reads the mark on the generic object, which the manager sets and clears as the client object
// joins and leaves the visible list.
bool VisibleFlag(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagClientActive) != 0;
}

TEST(ClientGameObjectManagerTest, TheObjectPastTheThousandthWaitsThenIsListed)
{
    testkit::ClientObjectsFixture objects;
    testkit::BareClientObjectManager manager;
    // One more than the list holds: 1001 objects with indices 0 to 1000, so the object at index
    // 1000 is the one that finds no node.
    constexpr size_t kCount = VisibleList<ClientGameObject>::kDefaultCapacity + 1;
    for (size_t i = 0; i < kCount; ++i)
        manager.AddToVisibleList(objects.Make());
    EXPECT_EQ(manager.GetVisibleList().Count(), 1000u);
    EXPECT_TRUE(VisibleFlag(objects.Generic(999)));
    // While it waits, the object has neither the generic flag nor a node, so it does not pass for
    // a listed one.
    EXPECT_FALSE(VisibleFlag(objects.Generic(1000)));
    EXPECT_EQ(objects.Client(1000).GetVisibleListNode(), nullptr);

    // Set by hand so that the removal has a drawn flag to clear.
    objects.Client(3).SetClientFlags(ClientGameObject::kFlagDrawn, true);
    manager.RemoveFromVisibleList(objects.Client(3));
    EXPECT_FALSE(VisibleFlag(objects.Generic(3)));
    EXPECT_EQ(objects.Client(3).GetClientFlags() & ClientGameObject::kFlagDrawn, 0u);
    // The waiting object took the freed node.
    EXPECT_NE(objects.Client(1000).GetVisibleListNode(), nullptr);
    EXPECT_TRUE(VisibleFlag(objects.Generic(1000)));
    // One object left and the waiting one came in, so the count is back at 1000.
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
    // The second registration must not add a second entry: one pass over the set below gives one
    // frame, not two.
    manager.RegisterUpdate(client);
    EXPECT_NE(client.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    manager.GetUpdateSet().UpdateAll(timer);
    EXPECT_EQ(client.frames, 1);

    manager.UnregisterUpdate(client); // still wants updates: stays
    manager.GetUpdateSet().UpdateAll(timer);
    EXPECT_EQ(client.frames, 2);
    // UnregisterUpdate asks the object whether it still wants updates and keeps it if so. The
    // answer therefore has to change before the call, or the object stays in the set.
    client.wantsUpdate = false;
    manager.UnregisterUpdate(client);
    EXPECT_EQ(client.GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    manager.GetUpdateSet().UpdateAll(timer);
    EXPECT_EQ(client.frames, 2);
}

TEST(ClientGameObjectManagerTest, VisibilityChangesKeepAlwaysDrawnObjectsListed)
{
    testkit::ClientObjectsFixture objects;
    testkit::BareClientObjectManager manager;
    testkit::CountingClientObject& plain = objects.Make();
    testkit::CountingClientObject& always = objects.Make();
    always.SetClientFlags(ClientGameObject::kFlagAlwaysDraw, true);
    // Kind 1 lists both objects. Kind 3 then takes off the plain one, while the flag set above
    // keeps the other listed.
    for (auto* object : {&plain, &always})
        manager.ApplyVisibilityChange(*object, 1);
    manager.ApplyVisibilityChange(plain, 3);
    manager.ApplyVisibilityChange(always, 3);
    EXPECT_EQ(plain.GetVisibleListNode(), nullptr);
    EXPECT_NE(always.GetVisibleListNode(), nullptr);
    manager.ApplyVisibilityChange(plain, 2); // partly seen counts as seen
    EXPECT_NE(plain.GetVisibleListNode(), nullptr);
}

TEST(ClientGameObjectManagerTest, DrawsWhatItsFlagsAskAndDebugShapesOnlyUnderTheDebugFlags)
{
    // One row is one listed object: the flags on its client and generic sides, and how often one
    // pass should draw it and its debug shapes.
    struct Listed {
        uint32_t clientFlags;
        uint32_t genericFlags;
        int renders; // per pass
        int debugRenders;
    };
    // The player row is drawn without debug shapes, and the row without flags is not drawn
    // although it is listed. Destroyed together with vaporized hides an object; destroyed alone
    // does not.
    const Listed listed[] = {
        {ClientGameObject::kFlagDraw, 0, 1, 1},
        {ClientGameObject::kFlagAlwaysDraw, 0, 1, 1},
        {ClientGameObject::kFlagPlayer, 0, 1, 0},
        {0, 0, 0, 0},
        {ClientGameObject::kFlagDraw, GameObject::kFlagDestroyed | GameObject::kFlagVaporized, 0, 0},
        {ClientGameObject::kFlagDraw, GameObject::kFlagDestroyed, 1, 1}, // destroyed but shown
    };
    // Of these values the second and third ask for debug shapes. The last is a set flag that must
    // not, which shows that particular bits are tested and not merely a value other than zero.
    // Objects are made afresh for each value, so the counts come from a single pass.
    for (uint32_t debugFlags : {0x0u, 0x8u, 0x40000u, 0x4u}) {
        testkit::ClientObjectsFixture objects;
        testkit::BareClientObjectManager manager;
        for (const Listed& entry : listed) {
            testkit::CountingClientObject& object = objects.Make();
            object.SetFlags(entry.clientFlags);
            // Added to the generic flags rather than assigned, so that flags already there are
            // kept.
            object.GetGameObject()->mFlags |= entry.genericFlags;
            manager.AddToVisibleList(object);
        }
        manager.DrawVisibleObjects(RenderContext{}, debugFlags, nullptr);
        const bool debug = debugFlags == 0x8u || debugFlags == 0x40000u;
        for (size_t i = 0; i < std::size(listed); ++i) {
            SCOPED_TRACE(testing::Message() << "debug flags " << debugFlags << ", object " << i);
            EXPECT_EQ(objects.Client(i).renders, listed[i].renders);
            // Under 0x8 the first row expects 1 and the player row 0; under 0x4 each row expects
            // 0, though the normal renders stay the same.
            EXPECT_EQ(objects.Client(i).debugRenders, debug ? listed[i].debugRenders : 0);
        }
    }
}

} // namespace
