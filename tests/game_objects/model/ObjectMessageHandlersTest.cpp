// The object message interpreter's handlers reached through raw message bytes packed by the message classes:
// deletion, the held object, avatar states and projectile states, with their log lines for unknown guids and
// wrong kinds, and the types that are only unpacked or ignored.
#include "game_objects/model/GameObjectNetMessageInterpreter.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Projectile.h"
#include "messages/CombatReportMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "support/AvatarFixture.h"

#include <gtest/gtest.h>

namespace {

class ObjectMessageHandlersTest : public testkit::AvatarTestBase {
protected:
    // Packs the message and hands its bytes to the interpreter.
    void Send(GameMessage& message)
    {
        message.Pack();
        interpreter.Receive(message.GetBytes(), message.GetByteLength());
    }

    // Works on the fixture's manager without owning it. As a member of the derived class it is
    // built after the manager and destroyed before it.
    GameObjectNetMessageInterpreter interpreter{manager.get()};
};

TEST_F(ObjectMessageHandlersTest, DeleteDestroysTheObjectOrLogsAnUnknownGuid)
{
    // Guid 5 is gone as soon as the message is handled, without an Update. Guid 77 was never
    // created and leads only to a log line.
    manager->Create("crate", 5);
    ObjectDeleteMessage known(5, false);
    Send(known);
    EXPECT_EQ(manager->GetObject(5), nullptr);
    ObjectDeleteMessage unknown(77, true);
    Send(unknown);
    EXPECT_EQ(CountLog("Could not locate object to be destroyed: 77"), 1);
}

TEST_F(ObjectMessageHandlersTest, HeldObjectsOnlyFromAnAvatarsCarriedChildren)
{
    Avatar* avatar = MakeAvatar("avatar", 20);
    GameObject* medkit = manager->Create("medkit", 30);
    GameObject* crate = manager->Create("crate", 31);
    avatar->AddChild(medkit, 2);
    // Slot 40 lies beyond the avatar's slots, and slot 1 exists but is empty because the medkit
    // sits in slot 2. Both messages leave the hand empty without a log line, unlike a wrong guid.
    ObjectHeldMessage beyond(40, 20, false);
    Send(beyond);
    ObjectHeldMessage empty(1, 20, false);
    Send(empty);
    EXPECT_EQ(avatar->GetHeldObject(), nullptr);
    EXPECT_EQ(log.Lines().size(), 0u);
    ObjectHeldMessage held(2, 20, false);
    Send(held);
    EXPECT_EQ(avatar->GetHeldObject(), medkit);

    // No object has guid 88, while 31 exists but is a crate. The two failures have separate log
    // lines, and the second also names the type found.
    ObjectHeldMessage unknown(2, 88, false);
    Send(unknown);
    ObjectHeldMessage notAvatar(0, 31, false);
    Send(notAvatar);
    EXPECT_EQ(CountLog("Recieved ObjectHeldMsg with unknown Guid: 88"), 1);
    EXPECT_EQ(CountLog("Recieved ObjectHeldMsg for an object that is not an Avatar, guid: 31, type: crate"),
              1);
    (void)crate;
}

TEST_F(ObjectMessageHandlersTest, PlayerStatesMoveTurnAndCrouchAvatars)
{
    Avatar* avatar = MakeAvatar("avatar", 20);
    // The avatar starts out crouching, so that the first message, with crouched false, has
    // something to change.
    avatar->SetCrouching();
    PlayerStateMessage::State state;
    state.guid = 20;
    state.position = {100.0f, 200.0f, 10.0f};
    // All three angles are multiples of 128, the heading being 64 * 128, so they survive the
    // packing exactly and can be compared for equality. The position is compared with a tolerance
    // instead.
    state.heading = 8192; // angles travel in 8 bits of 128 units
    state.look1 = 4096;
    state.look2 = 2048;
    state.crouched = false;
    state.jumping = false;
    state.pathNum = 0;
    PlayerStateMessage first(state);
    Send(first);
    EXPECT_NEAR(avatar->mPosition.x, 100.0f, 0.01f);
    EXPECT_EQ(avatar->mOrientation.z, 8192);
    EXPECT_FALSE(avatar->IsCrouching());
    EXPECT_EQ(avatar->mPathIndex, -1); // 0 stores -1
    EXPECT_EQ(avatar->mPreviousPathIndex, -1);

    state.crouched = true;
    // The stored index is the path number less one, and each message moves the current index to
    // the previous one. Path 5 stores 4, then path 9 stores 8 and leaves 4 as the previous index.
    state.pathNum = 5;
    PlayerStateMessage second(state);
    Send(second);
    state.pathNum = 9;
    PlayerStateMessage third(state);
    Send(third);
    EXPECT_TRUE(avatar->IsCrouching());
    EXPECT_EQ(avatar->mPathIndex, 8);
    EXPECT_EQ(avatar->mPreviousPathIndex, 4);

    manager->Create("crate", 31);
    // The same state is sent again with another guid: first one that belongs to a crate, then one
    // that belongs to nothing. Each gets its own log line.
    state.guid = 31;
    PlayerStateMessage notAvatar(state);
    Send(notAvatar);
    state.guid = 99;
    PlayerStateMessage unknown(state);
    Send(unknown);
    EXPECT_EQ(
        CountLog("Recieved PlayerStateMessage for object with Guid: 31, that object is not an avatar, it is "
                 "of type crate"),
        1);
    EXPECT_EQ(CountLog("Recieved PlayerStateMessage with unknown Guid: 99"), 1);
}

TEST_F(ObjectMessageHandlersTest, ProjectileStatesOfUnknownOrWrongObjectsAreLogged)
{
    manager->Create("crate", 31);
    // The guid is found but the object is of another kind, so the log names its type. For 66 there
    // is no object and only the guid can be logged.
    ProjectileStateMessage wrong(31, {1.0f, 2.0f, 3.0f}, {}, {}, 0);
    Send(wrong);
    ProjectileStateMessage unknown(66, {1.0f, 2.0f, 3.0f}, {}, {}, 0);
    Send(unknown);
    EXPECT_EQ(
        CountLog("Recieved ProjectileStateMessage for object with Guid: 31, that object is not a projectile, "
                 "it is of type crate"),
        1);
    EXPECT_EQ(CountLog("Recieved ProjectileStateMessage with unknown Guid: 66"), 1);
}

TEST_F(ObjectMessageHandlersTest, OtherTypesAreUnpackedOrIgnoredAndShortMessagesThrow)
{
    manager->Create("crate", 5);
    // Unlike ObjectDeleteMessage, this one does not remove the object it names, so guid 5 must
    // still be found afterwards.
    DestroyMessage destroyed(5, 1, 2, {});
    Send(destroyed); // unpacked only
    EXPECT_NE(manager->GetObject(5), nullptr);
    // No handler takes type 200, so the bytes after it are never interpreted. The empty buffer in
    // the next call has not even a type byte and must be dropped before one is read.
    const uint8_t unknownType[] = {200, 1, 2, 3};
    interpreter.Receive(unknownType, sizeof unknownType);
    interpreter.Receive(nullptr, 0);
    // A type that is handled, with none of its fields behind it. The underflow from the bit stream
    // passes out of Receive, so the caller has to catch it.
    const uint8_t cut[] = {25};
    EXPECT_THROW(interpreter.Receive(cut, sizeof cut), BitStream::EBufferUnderflow);
    EXPECT_EQ(log.Lines().size(), 0u);
}

} // namespace
