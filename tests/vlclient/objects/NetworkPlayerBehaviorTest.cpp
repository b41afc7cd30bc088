// Other players' avatars follow the server's states: idle before the first, constraints while connected,
// steering or a jump to the prediction by distance, the three-second cap, the eased angles, the flags a state
// carries (crouch, path, jump, jets, cloak) and the states of the player's own avatar that it ignores.
#include "vlclient/objects/NetworkPlayerBehavior.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObjectState.h"
#include "vlclient/objects/LocalPlayerBehavior.h"

#include "support/BehaviorAvatarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing::ElementsAre;
using testkit::BehaviorAvatar;

// Each test drives a remote avatar by hand: a state goes in through Receive, Advance moves the
// clock, and one Update of the behaviour applies the result. The fixture base supplies the host
// switches, the clock and the journal of engine and physics calls.
class NetworkPlayerBehaviorTest : public testing::Test, public testkit::BehaviorAvatarFixture {
protected:
    // An avatar with its network behaviour, as the object manager attaches it.
    BehaviorAvatar& Remote()
    {
        BehaviorAvatar& avatar = MakeAvatar();
        avatar.SwitchToNetworkBehavior();
        return avatar;
    }
    // Call it only while the network behaviour is attached: the cast yields null for the local
    // kind, and the result is dereferenced at once.
    static NetworkPlayerBehavior& BehaviorOf(ClientAvatar& avatar)
    {
        return *dynamic_cast<NetworkPlayerBehavior*>(avatar.GetBehavior());
    }
    // The message is taken by value so that the tests can pass temporaries, while
    // ReceiveNetworkState is still given a named object.
    static void Receive(ClientAvatar& avatar, PlayerStateMessage message)
    {
        avatar.ReceiveNetworkState(message);
    }
    // Searching backwards from position 0 can match only at the very start of a line, so this is a
    // prefix test. "physics Constrain" thus finds both ConstrainPosition and ConstrainOrientation,
    // in the order they were written.
    std::vector<std::string> Lines(const std::string& start)
    {
        std::vector<std::string> found;
        for (const std::string& line : Journal())
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }
};

TEST_F(NetworkPlayerBehaviorTest, TheKindFollowsControlAndADriverTakesItsVehicleAlong)
{
    BehaviorAvatar& avatar = Remote();
    ASSERT_NE(dynamic_cast<NetworkPlayerBehavior*>(avatar.GetBehavior()), nullptr);
    // The pointer is kept to show that a second switch does not build a new behaviour, and it is
    // compared only before SetControlled puts another one in its place.
    Behavior* first = avatar.GetBehavior();
    avatar.SwitchToNetworkBehavior();
    EXPECT_EQ(avatar.GetBehavior(), first) << "a server-fed behaviour stays";
    // Taking control swaps in the local behaviour and giving it up brings back the network kind,
    // without a call to SwitchToNetworkBehavior from the test.
    avatar.SetControlled(true);
    EXPECT_NE(dynamic_cast<LocalPlayerBehavior*>(avatar.GetBehavior()), nullptr);
    EXPECT_TRUE(avatar.GetBehavior()->IsLocallyControlled());
    avatar.SetControlled(false);
    EXPECT_NE(dynamic_cast<NetworkPlayerBehavior*>(avatar.GetBehavior()), nullptr);
}

TEST_F(NetworkPlayerBehaviorTest, BeforeTheFirstStateNothingMovesButTheConstraintsHoldWhileConnected)
{
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        host.connected = connected;
        BehaviorAvatar& avatar = Remote();
        avatar.CreatePhysics();
        avatar.GetGameObject()->SetPosition({10.0f, 20.0f, 0.0f});
        // Making the body and placing the avatar may write physics lines too; clearing them here
        // leaves only what Update does.
        Journal().clear();
        avatar.GetBehavior()->Update(0.1f);
        EXPECT_THAT(Xyz(avatar.GetGameObject()->mPosition), ElementsAre(10.0f, 20.0f, 0.0f));
        if (connected) {
            EXPECT_THAT(Lines("physics Constrain"),
                        ElementsAre("physics ConstrainPosition 1 1 1", "physics ConstrainOrientation 1 1 1"));
        } else {
            EXPECT_TRUE(Lines("physics Constrain").empty());
        }
        // In neither case may Update push a position into the physics, since there is no state yet
        // that could supply one.
        EXPECT_TRUE(Lines("physics SetPosition").empty());
    }
}

TEST_F(NetworkPlayerBehaviorTest, AtRestFiveUnitsAwaySlidesAndFartherJumps)
{
    struct Case {
        float distance;
        bool jumps;
    };
    // The limit lies between 4.9 and 5.1 units. The two near cases also cover both sides of the
    // speed rule below: 4.9 * 5 = 24.5, while 0.05 * 5 = 0.25 is raised to 0.5.
    for (const Case c : {Case{0.05f, false}, Case{4.9f, false}, Case{5.1f, true}, Case{40.0f, true}}) {
        SCOPED_TRACE(c.distance);
        BehaviorAvatar& avatar = Remote();
        avatar.GetGameObject()->SetPosition({100.0f, 100.0f, 0.0f});
        Receive(avatar, StateAt({100.0f + c.distance, 100.0f, 0.0f}));
        avatar.GetBehavior()->Update(0.1f);
        // What is still missing along x after one update: zero after a jump, and something between
        // zero and the full distance after a slide.
        const float left = 100.0f + c.distance - avatar.GetGameObject()->mPosition.x;
        if (c.jumps) {
            EXPECT_FLOAT_EQ(left, 0.0f);
        } else {
            // A slide may arrive but must not run past the target; the upper bound has a little
            // slack for float rounding at coordinates around 100.
            EXPECT_GE(left, 0.0f);
            EXPECT_LE(left, c.distance + 1e-4f);
            // Of the sliding cases only 4.9 gets here. For 0.05 the distance is too small to
            // demand visible progress from a single update.
            if (c.distance > 1.0f) {
                EXPECT_LT(left, c.distance) << "it slides";
            }
            // The steering speed is five per unit of distance, but never below 0.5.
            EXPECT_FLOAT_EQ(avatar.GetForceSource().GetStrength(), std::max(c.distance * 5.0f, 0.5f));
        }
    }
}

TEST_F(NetworkPlayerBehaviorTest, APredictionRunsAlongTheVelocityForThreeSecondsAtMost)
{
    struct Case {
        uint32_t elapsed;
        float x;
    };
    // The state moves at one unit per second from x = 100, so 2000 ms give 102. At 3000 ms the cap
    // is reached, and 9000 ms give the same 103 instead of 109.
    for (const Case c : {Case{0, 100.0f}, Case{2000, 102.0f}, Case{3000, 103.0f}, Case{9000, 103.0f}}) {
        SCOPED_TRACE(c.elapsed);
        BehaviorAvatar& avatar = Remote();
        Receive(avatar, StateAt({100.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}));
        Advance(c.elapsed);
        avatar.GetBehavior()->Update(0.1f); // from the origin, far enough to jump
        EXPECT_FLOAT_EQ(avatar.GetGameObject()->mPosition.x, c.x);
        // The avatar takes over the state's velocity unchanged, even in the case where the
        // predicted place has stopped at the cap.
        Vector3d velocity;
        avatar.GetVelocity(velocity);
        EXPECT_THAT(Xyz(velocity), ElementsAre(1.0f, 0.0f, 0.0f));
    }
}

TEST_F(NetworkPlayerBehaviorTest, AnglesEaseAnEighthOfTheShorterWayAndNotWhileAutoTargeting)
{
    struct Case {
        int32_t present;
        int32_t target;
        int32_t eased;
    };
    // The third case crosses the end of the 16384-unit turn: from 16000 to 200 the short way is
    // 584 units forwards, an eighth of that is 73, and 16073 comes back as -311, so results are
    // brought into a signed range. Going straight down from 16000 would turn the avatar almost all
    // the way round.
    for (const Case c :
         {Case{0, 800, 100}, Case{800, 0, 700}, Case{16000, 200, 16073 - 16384}, Case{100, 100, 100}}) {
        SCOPED_TRACE(c.present);
        EXPECT_EQ(NetworkPlayerBehavior::EaseAngle(c.present, c.target, 0.125f), c.eased);
    }

    BehaviorAvatar& avatar = Remote();
    PlayerStateMessage::State state;
    state.position = {50.0f, 0.0f, 0.0f};
    state.heading = 800;
    state.look1 = 400;
    state.look2 = -800;
    Receive(avatar, State(state));
    avatar.GetBehavior()->Update(0.1f);
    // The place is 50 units off and is jumped to, but the angles are still eased: heading 800
    // gives 100, look1 400 gives 50 and look2 -800 gives -100.
    EXPECT_THAT(Abc(avatar.GetGameObject()->mOrientation), ElementsAre(0, 0, 100));
    EXPECT_THAT(Abc(AvatarOf(avatar).GetViewAngles()), ElementsAre(0, 50, -100));

    AvatarOf(avatar).StartAutoTargeting(1);
    // Back at the origin, so that the next update has a distance to cover and shows that the
    // position is followed while the angles are held. Without auto-targeting the heading would
    // have gone on from 100 by an eighth of the remaining 700.
    avatar.GetGameObject()->SetPosition({});
    avatar.GetBehavior()->Update(0.1f);
    EXPECT_THAT(Abc(avatar.GetGameObject()->mOrientation), ElementsAre(0, 0, 100)) << "kept";
    EXPECT_THAT(Abc(AvatarOf(avatar).GetViewAngles()), ElementsAre(0, 50, -100));
    EXPECT_FLOAT_EQ(avatar.GetGameObject()->mPosition.x, 50.0f) << "the position still follows";
}

TEST_F(NetworkPlayerBehaviorTest, AStateForThePlayersOwnAvatarChangesNothing)
{
    BehaviorAvatar& avatar = Remote();
    avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
    PlayerStateMessage::State state;
    state.position = {50.0f, 0.0f, 0.0f};
    state.crouched = true;
    state.pathNum = 3;
    Receive(avatar, State(state));
    // A receive time still at zero means that the behaviour did not store the state at all, and so
    // the update below has nothing to follow and leaves the avatar at the origin.
    EXPECT_EQ(BehaviorOf(avatar).GetReceiveTime(), 0u);
    EXPECT_THAT(Xyz(BehaviorOf(avatar).GetPacketPosition()), ElementsAre(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(AvatarOf(avatar).IsCrouching());
    EXPECT_EQ(AvatarOf(avatar).mPathIndex, -1);
    avatar.GetBehavior()->Update(0.1f);
    EXPECT_THAT(Xyz(avatar.GetGameObject()->mPosition), ElementsAre(0.0f, 0.0f, 0.0f));
}

TEST_F(NetworkPlayerBehaviorTest, AStateSetsCrouchPathAndJetsAndStampsItsTime)
{
    BehaviorAvatar& avatar = Remote();
    PlayerStateMessage::State state;
    state.crouched = true;
    state.pathNum = 5;
    state.jumpThrusting = true;
    Receive(avatar, State(state));
    EXPECT_EQ(BehaviorOf(avatar).GetReceiveTime(), kStart);
    EXPECT_EQ(avatar.GetTimeStamp(), kStart);
    EXPECT_TRUE(AvatarOf(avatar).IsCrouching());
    // The message counts paths from one and uses zero for none, while the avatar counts from zero
    // and uses -1 for none: 5 becomes 4 here, and 0 becomes -1 further down.
    EXPECT_EQ(AvatarOf(avatar).mPathIndex, 4);
    EXPECT_EQ(AvatarOf(avatar).mPreviousPathIndex, -1);
    EXPECT_NE(avatar.GetClientFlags() & ClientGameObject::kFlagFreeMotion, 0u) << "jets: no force source";

    state.crouched = false;
    state.pathNum = 0;
    state.jumpThrusting = false;
    Receive(avatar, State(state));
    EXPECT_FALSE(AvatarOf(avatar).IsCrouching());
    EXPECT_EQ(AvatarOf(avatar).mPathIndex, -1);
    // The index held before the change moves to the previous one, so leaving path 4 is still
    // visible after the current index has gone to -1.
    EXPECT_EQ(AvatarOf(avatar).mPreviousPathIndex, 4);
    EXPECT_EQ(avatar.GetClientFlags() & ClientGameObject::kFlagFreeMotion, 0u);
}

TEST_F(NetworkPlayerBehaviorTest, ARepeatedCloakFlagStartsCloakingOnceAndRefreshesTheLevel)
{
    BehaviorAvatar& avatar = Remote();
    PlayerStateMessage::State state;
    state.cloaking = true;
    state.cloakValue = 40;
    Receive(avatar, State(state));
    // The state object is kept for comparison. A second cloaking flag must refresh the level of
    // this same object, from 40 to 70, since a new object would mean that cloaking had started
    // over.
    GameObjectState* cloak = AvatarOf(avatar).mStates.GetState(kStateCloaking);
    ASSERT_NE(cloak, nullptr);
    state.cloakValue = 70;
    Receive(avatar, State(state));
    EXPECT_EQ(AvatarOf(avatar).mStates.GetState(kStateCloaking), cloak) << "the same cloak";
    EXPECT_EQ(GOS_IsCloaking::From(cloak)->GetLevel(), 70);
    state.cloaking = false;
    Receive(avatar, State(state));
    EXPECT_FALSE(AvatarOf(avatar).IsCloaking());
}

TEST_F(NetworkPlayerBehaviorTest, AJumpDuringTheJumpDelayMakesNoSecondJump)
{
    BehaviorAvatar& avatar = Remote();
    avatar.CreatePhysics();
    Avatar& generic = AvatarOf(avatar);
    const float jumpSpeed = generic.GetJumpSpeed();
    PlayerStateMessage::State state;
    state.jumping = true;
    Receive(avatar, State(state));
    Vector3d velocity;
    avatar.GetVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, jumpSpeed);
    EXPECT_NE(generic.mFlags & GameObject::kFlagAnchored, 0u) << "in the air";

    // Landed at once, but the delay still runs: the next jumping state changes nothing.
    generic.mFlags &= ~(GameObject::kFlagAnchored | GameObject::kFlagTimed);
    avatar.SetVelocity({});
    // Half the interval is still inside the delay, so the zero velocity set just before must
    // survive the second jumping state.
    Advance(generic.GetJumpInterval() / 2);
    Receive(avatar, State(state));
    avatar.GetVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, 0.0f);

    // One and a half intervals have now passed since the first jump, so the delay can no longer be
    // what prevents the next one.
    Advance(generic.GetJumpInterval());
    state.jumpThrusting = true;
    Receive(avatar, State(state));
    avatar.GetVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, 0.0f) << "no jump while the jets thrust";
    state.jumpThrusting = false;
    // The clock has not moved since the state with the jets, so a jump here also shows that the
    // refused one started no new delay.
    Receive(avatar, State(state));
    avatar.GetVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, jumpSpeed);
}

TEST_F(NetworkPlayerBehaviorTest, SuspendedTheAvatarStaysAndResetMakesItsPlaceTheState)
{
    BehaviorAvatar& avatar = Remote();
    Receive(avatar, StateAt({60.0f, 0.0f, 0.0f}));
    avatar.GetBehavior()->Suspend();
    // The state lies 60 units away, far enough for a jump, so staying at the origin can only come
    // from the suspension.
    avatar.GetBehavior()->Update(0.1f);
    EXPECT_THAT(Xyz(avatar.GetGameObject()->mPosition), ElementsAre(0.0f, 0.0f, 0.0f));
    avatar.GetBehavior()->Resume();
    avatar.GetGameObject()->SetPosition({7.0f, 0.0f, 0.0f});
    Advance(500);
    // Reset takes the avatar's present place as the last state and stamps it with the present
    // time. Were the old state kept, the update below would jump from 7 to 60.
    avatar.GetBehavior()->Reset();
    EXPECT_THAT(Xyz(BehaviorOf(avatar).GetPacketPosition()), ElementsAre(7.0f, 0.0f, 0.0f));
    EXPECT_EQ(BehaviorOf(avatar).GetReceiveTime(), kStart + 500);
    avatar.GetBehavior()->Update(0.1f);
    EXPECT_FLOAT_EQ(avatar.GetGameObject()->mPosition.x, 7.0f);
}

TEST_F(NetworkPlayerBehaviorTest, TheDebugSwitchesDrawTheStateAndThePrediction)
{
    host.showNetworkStates = true;
    host.showNetworkPredictions = true;
    BehaviorAvatar& avatar = Remote();
    Receive(avatar, StateAt({1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f}));
    Advance(1000);
    avatar.GetBehavior()->Update(0.1f);
    // The first cross marks the received place; the second marks the prediction, one second
    // further on at one unit per second, which is x = 2.
    EXPECT_THAT(Lines("engine DebugCross"),
                ElementsAre("engine DebugCross 1,2,3 80FF80 20", "engine DebugCross 2,2,3 FFFFFF00 2.5"));
    // The last two corners are the same point, so the triangle shrinks to a line from the state to
    // the prediction.
    EXPECT_THAT(Lines("engine AddWireTri"), ElementsAre("engine AddWireTri 1,2,3 2,2,3 2,2,3 FFFF00 20"));
}

TEST_F(NetworkPlayerBehaviorTest, TheKeysFollowTheStatesVelocity)
{
    BehaviorAvatar& avatar = Remote();
    // The state puts the avatar where it already stands and no time passes, so there is no
    // distance to make up: keys and speed must come from the state's velocity, whose length is 3.
    Receive(avatar, StateAt({}, {0.0f, -3.0f, 0.0f}));
    avatar.GetBehavior()->Update(0.1f);
    // Facing +x, moving towards -y is to the right.
    EXPECT_THAT(avatar.m_moveKeys, ElementsAre(false, false, false, true));
    EXPECT_FLOAT_EQ(avatar.m_movementSpeed, 3.0f);
}

} // namespace
