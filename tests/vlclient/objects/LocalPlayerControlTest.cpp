// The player's own avatar under the local control step: keyboard and mouse turning, freelook, the pitch and
// head-yaw limits, heavy armour's turn rates, the eye height by stance, water drag, a destroyed or seated
// avatar, the server's corrections, and the movement heading and speed that the keys ask for.
#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/model/AvatarArmor.h"
#include "vlclient/objects/LocalPlayerBehavior.h"

#include "support/BehaviorAvatarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing::ElementsAre;
using testkit::BehaviorAvatar;

// Drives an avatar's behaviour by hand: a test sets keys, mouse motion or flags on the avatar,
// runs one step of a chosen length, and reads back the view angles, the heading and the force
// source. Angles count 16384 units to the full turn, so 4096 is a quarter turn and a heading wraps
// below zero to the top of that range. The tests at the end skip the step and call the heading and
// key inference directly. Many loops build a new avatar for each case because a step leaves its
// result in the avatar; loops that share one depend on the order of their cases.
class LocalPlayerControlTest : public testing::Test, public testkit::BehaviorAvatarFixture {
protected:
    // The player's avatar with its local behaviour, as the game controller hands it the input.
    BehaviorAvatar& Player(bool heavy = false)
    {
        // The armour is chosen before the avatar becomes the controlled player, so the first step
        // already sees the armour type.
        BehaviorAvatar& avatar = MakeAvatar();
        if (heavy)
            AvatarOf(avatar).SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
        avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        avatar.SetControlled(true);
        return avatar;
    }
    // Stores raw motion and raises the flag that announces it. Both are needed before each step
    // that should see motion, since a step clears the two together.
    static void Mouse(BehaviorAvatar& avatar, float yaw, float pitch)
    {
        avatar.m_mouseTurn = {yaw, pitch};
        avatar.SetControlFlag(AvatarFlags::kControlMouseMotion, true);
    }
    // Runs the behaviour directly, without the rest of a game frame. The result is true for a
    // living avatar and false for a destroyed one.
    static bool Step(BehaviorAvatar& avatar, float seconds) { return avatar.GetBehavior()->Update(seconds); }
    static const EulerAngles16& View(BehaviorAvatar& avatar) { return AvatarOf(avatar).GetViewAngles(); }
    static int32_t Heading(BehaviorAvatar& avatar) { return avatar.GetGameObject()->mOrientation.z; }
};

TEST_F(LocalPlayerControlTest, TurningLeftASecondAtTheTurnRateTurnsTheBodyTheSameFrame)
{
    BehaviorAvatar& avatar = Player();
    ASSERT_EQ(avatar.GetAvatarDefinition()->turn_rate, 120);
    struct Case {
        uint32_t key;
        int32_t heading;
    };
    // Both cases use the same avatar, so the order matters: left goes from 0 to 120, and right
    // brings it from 120 back to 0.
    for (const Case c : {Case{AvatarFlags::kControlTurnLeft, 120}, Case{AvatarFlags::kControlTurnRight, 0}}) {
        avatar.SetControlFlag(c.key, true);
        EXPECT_TRUE(Step(avatar, 1.0f));
        // The key has to be released before the next case, or left and right would be held
        // together.
        avatar.SetControlFlag(c.key, false);
        EXPECT_EQ(Heading(avatar), c.heading);
        EXPECT_EQ(View(avatar).z, 0) << "the head yaw folds into the heading";
    }
    // Read after two turns of 120 units: the value is that of the last step, not the sum 240 nor
    // the net 0.
    EXPECT_FLOAT_EQ(AvatarOf(avatar).mTurnAmount, 120.0f);
}

TEST_F(LocalPlayerControlTest, PitchStaysWithinItsLimitAndFreelookOffKeepsItLevel)
{
    struct Case {
        bool freelook;
        float pitch;
        // 30 units of motion give 30 * 3.33 = 100. 3000 would give 10000 and is held at 3414,
        // about 75 degrees, on either side. With freelook off, 300 would be 1000 but the pitch
        // stays 0.
        int32_t expected;
    };
    // Sensitivity 1: 3.33 units for each unit of motion.
    for (const Case c : {Case{true, 30.0f, 100}, Case{true, 3000.0f, 3414}, Case{true, -3000.0f, -3414},
                         Case{false, 300.0f, 0}}) {
        SCOPED_TRACE(c.pitch);
        host.mouseFreelook = c.freelook;
        BehaviorAvatar& avatar = Player();
        Mouse(avatar, 0.0f, c.pitch);
        Step(avatar, 0.1f);
        EXPECT_EQ(View(avatar).y, c.expected);
        // The motion is used up even when freelook is off; otherwise it would turn the view later,
        // when freelook comes back on.
        EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlMouseMotion));
        EXPECT_THAT(avatar.m_mouseTurn, ElementsAre(0.0f, 0.0f));
    }
}

TEST_F(LocalPlayerControlTest, HeavyArmourTurnsByItsSpeedAndNeverPastItsCap)
{
    // Defaults: max_turn_rate 0.25 at the armour speed and below, min_turn_rate 0.075 at the running speed
    // and above, a cubic between; the cap 5000 units a second.
    BehaviorAvatar& probe = Player(true);
    ASSERT_EQ(AvatarOf(probe).GetArmorType(), Avatar::kArmorHeavy);
    const float slow = probe.GetArmorSpeed();
    const float fast = probe.GetSpeedFactor();
    // The midpoint below lies between the two speeds only if they differ in this order, and the
    // cubic divides by their difference.
    ASSERT_LT(slow, fast);
    const float mid = (slow + fast) / 2.0f;
    const float cube = 0.125f; // ((mid - fast) / (slow - fast))^3
    struct Case {
        float speed;
        float mouse;
        float factor;
        // 0 means the turn stays under the cap and is computed from the factor. Otherwise this is
        // the expected turn itself: 3000 * 3.33 * 0.25 = 2500 is held to 5000 * 0.1 = 500.
        int32_t cap;
    };
    for (const Case c :
         {Case{0.0f, 300.0f, 0.25f, 0}, Case{slow, 300.0f, 0.25f, 0}, Case{fast, 300.0f, 0.075f, 0},
          Case{fast + 4.0f, 300.0f, 0.075f, 0}, Case{mid, 300.0f, 0.075f + cube * 0.175f, 0},
          Case{0.0f, 3000.0f, 0.25f, 500}, Case{0.0f, -3000.0f, 0.25f, -500}}) {
        SCOPED_TRACE(c.speed);
        BehaviorAvatar& avatar = Player(true);
        avatar.SetVelocity({c.speed, 0.0f, 0.0f});
        Mouse(avatar, c.mouse, 0.0f);
        Step(avatar, 0.1f);
        // At the midpoint the factor is 0.075 + 0.125 * 0.175 = 0.096875, so 1000 units become
        // 96.875 and round to 97. The mask below turns a negative turn into a heading: -500
        // becomes 15884.
        const int32_t turn =
            c.cap != 0 ? c.cap : static_cast<int32_t>(std::nearbyint(c.mouse * 3.3333333f * c.factor));
        // Heavy armour looks with the body: the turn goes to the heading.
        EXPECT_EQ(Heading(avatar), turn & 16383);
        EXPECT_EQ(View(avatar).z, 0);
    }
}

TEST_F(LocalPlayerControlTest, InIdleAnimationsTheHeadTurnsBeforeTheBody)
{
    // The head takes the turn up to a limit and the body gets the rest: 2820 is 2731 + 89, or 2048
    // + 772 in heavy armour. Animation 280 drops the 89 beyond the limit, and animation 3, which
    // is not idle, folds all 2820 into the heading.
    struct Case {
        bool heavy;
        int32_t animation;
        int32_t headYaw;
        int32_t heading;
    };
    // A head already turned 2700 units, then 120 more from the turn key.
    for (const Case c : {Case{false, 114, 2731, 89}, Case{false, 255, 2731, 89}, Case{true, 220, 2048, 772},
                         Case{false, 280, 2731, 0}, Case{false, 3, 0, 2820}}) {
        SCOPED_TRACE(c.animation);
        BehaviorAvatar& avatar = Player(c.heavy);
        avatar.m_desiredAnimation = c.animation;
        AvatarOf(avatar).SetViewAngles(0, 0, 2700);
        avatar.SetControlFlag(AvatarFlags::kControlTurnLeft, true);
        Step(avatar, 1.0f);
        EXPECT_EQ(View(avatar).z, c.headYaw);
        EXPECT_EQ(Heading(avatar), c.heading);
    }
}

TEST_F(LocalPlayerControlTest, ADestroyedAvatarStopsAtOnceAndItsViewStays)
{
    BehaviorAvatar& avatar = Player();
    avatar.m_moveKeys[0] = true;
    Step(avatar, 0.1f);
    // The force must be running first, or the zero strength after the destruction would prove
    // nothing. The forward key stays held through both steps.
    EXPECT_GT(avatar.GetForceSource().GetStrength(), 0.0f);
    AvatarOf(avatar).SetHealth(0.0f);
    avatar.SetControlFlag(AvatarFlags::kControlTurnLeft, true);
    Mouse(avatar, 100.0f, 100.0f);
    EXPECT_FALSE(Step(avatar, 0.1f));
    EXPECT_FLOAT_EQ(avatar.GetForceSource().GetStrength(), 0.0f);
    EXPECT_THAT(Abc(View(avatar)), ElementsAre(0, 0, 0));
    EXPECT_EQ(Heading(avatar), 0);
}

TEST_F(LocalPlayerControlTest, WaterSlowsTheAvatarByDepthDownToTheArmoursFloor)
{
    struct Case {
        float depth;
        float dragDepth;
        float factor;
    };
    // The factor follows 1 / (1 + depth / dragDepth) at these depths: 0.5 / 2 gives 1 / 1.25 =
    // 0.8, not the 0.875 of a straight line. A drag depth of zero or less cannot be divided by
    // usefully and gives the floor of 0.5 at once.
    for (const Case c : {Case{0.0f, 2.0f, 1.0f}, Case{0.5f, 2.0f, 0.8f}, Case{2.0f, 2.0f, 0.5f},
                         Case{0.5f, 0.0f, 0.5f}, Case{0.5f, -1.0f, 0.5f}}) {
        SCOPED_TRACE(c.depth);
        BehaviorAvatar& avatar = Player(true);
        ArmorProperties* armor = AvatarOf(avatar).GetAvatarArmor()->mArmorProperties;
        armor->water_maxdragdepth = c.dragDepth;
        armor->water_maxspeedpercentage = 0.5f;
        avatar.m_waterDepth = c.depth;
        avatar.m_moveKeys[0] = true;
        Step(avatar, 0.1f);
        EXPECT_FLOAT_EQ(avatar.GetForceSource().GetStrength(), AvatarOf(avatar).GetRunSpeed() * c.factor);
    }
}

TEST_F(LocalPlayerControlTest, SeatedOnlyTheViewTurnsWithinTheSeatsLimits)
{
    BehaviorAvatar& avatar = Player();
    GameObject* vehicle = Create("buggy");
    // The vehicle gets a client object on the stack, so the links made here have to be undone
    // before the test returns.
    ClientGameObject vehicleClient(vehicle, nullptr);
    vehicle->mClientObject = &vehicleClient;
    avatar.GetGameObject()->mParent = vehicle;
    avatar.GetGameObject()->SetPosition({5.0f, 6.0f, 7.0f});
    avatar.m_moveKeys[0] = true;
    avatar.SetControlFlag(AvatarFlags::kControlTurnLeft, true);
    // This would pitch the view by 10000 units; the seat holds it at 4096, where an avatar on foot
    // stops at 3414. The 120 units of the turn key stay in the head yaw instead of folding into
    // the heading.
    Mouse(avatar, 0.0f, 3000.0f);
    Step(avatar, 1.0f);
    // The base's seat limits are a quarter turn each way.
    EXPECT_THAT(Abc(View(avatar)), ElementsAre(0, 4096, 120));
    EXPECT_EQ(Heading(avatar), 0);
    EXPECT_THAT(Xyz(avatar.GetGameObject()->mPosition), ElementsAre(5.0f, 6.0f, 7.0f));
    // The fixture's objects outlive this function, so they must not keep a pointer to the local
    // client object.
    avatar.GetGameObject()->mParent = nullptr;
    vehicle->mClientObject = nullptr;
}

TEST_F(LocalPlayerControlTest, TheEyeSinksToTheCrouchHeightAndRisesBackWhenStanding)
{
    BehaviorAvatar& avatar = Player();
    AvatarOf(avatar).SetCrouching();
    // Eye heights are kept as offsets from the standing 1.55, so crouching is -0.45. Sinking takes
    // 0.4 seconds: 0.1 seconds gives a quarter, -0.1125, and the long step after it stops at the
    // target instead of passing it.
    const float target = 1.1f - 1.55f;
    Step(avatar, 0.1f);
    EXPECT_FLOAT_EQ(avatar.m_crouchEyeOffset, target / 0.4f * 0.1f);
    Step(avatar, 1.0f);
    EXPECT_FLOAT_EQ(avatar.m_crouchEyeOffset, target);
    // Anchored height is above the crouched one: the rise is immediate.
    AvatarOf(avatar).ClearCrouching();
    AvatarOf(avatar).mAvatarFlags |= Avatar::kAvatarAnchored;
    Step(avatar, 0.1f);
    EXPECT_FLOAT_EQ(avatar.m_crouchEyeOffset, 1.4f - 1.55f);
    AvatarOf(avatar).mAvatarFlags &= ~Avatar::kAvatarAnchored;
    Step(avatar, 0.1f);
    // Rising to the standing height is gradual, 1 unit a second: -0.15 becomes -0.05 here, and the
    // next step ends at 0 without overshooting.
    EXPECT_FLOAT_EQ(avatar.m_crouchEyeOffset, 1.4f - 1.55f + 0.1f);
    Step(avatar, 1.0f);
    EXPECT_FLOAT_EQ(avatar.m_crouchEyeOffset, 0.0f);
}

TEST_F(LocalPlayerControlTest, TheWalkedDistanceCountsFromTheSecondFrameOnTheGround)
{
    BehaviorAvatar& avatar = Player();
    avatar.GetGameObject()->SetPosition({10.0f, 10.0f, 0.0f});
    // The first step has no earlier position to measure from, so it records this one and the jump
    // to (10, 10) is not counted.
    Step(avatar, 0.1f);
    EXPECT_FLOAT_EQ(avatar.GetWalkedDistance(), 0.0f);
    avatar.GetGameObject()->SetPosition({13.0f, 14.0f, 9.0f});
    Step(avatar, 0.1f);
    // The distance is horizontal: 3 and 4 give 5, and the climb of 9 is left out.
    EXPECT_FLOAT_EQ(avatar.GetWalkedDistance(), 5.0f);
    avatar.GetGameObject()->SetTimedFlag(true);
    avatar.GetGameObject()->SetPosition({13.0f, 24.0f, 9.0f});
    Step(avatar, 0.1f);
    EXPECT_FLOAT_EQ(avatar.GetWalkedDistance(), 5.0f) << "not in the air";
}

TEST_F(LocalPlayerControlTest, TheServerCorrectsThePlayersAvatarAtOnce)
{
    BehaviorAvatar& avatar = Player();
    PlayerStateMessage::State state;
    state.position = {1.0f, 2.0f, 3.0f};
    state.heading = 500;
    state.look1 = 20;
    state.look2 = 30;
    PlayerStateMessage message = State(state);
    // No step runs between the message and the checks, so the state is applied on receipt. look1
    // becomes the pitch and look2 the head yaw.
    avatar.ReceiveNetworkState(message);
    EXPECT_THAT(Xyz(avatar.GetGameObject()->mPosition), ElementsAre(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Heading(avatar), 500);
    EXPECT_THAT(Abc(View(avatar)), ElementsAre(0, 20, 30));
}

// ---- Movement heading and speed

TEST_F(LocalPlayerControlTest, TheKeysGiveTheHeadingOffsetAndTheStancesSpeed)
{
    struct Case {
        std::array<bool, 4> keys; // forward, backward, left, right
        int32_t offset;
    };
    // Left is the positive side: forward with left is 2048, and forward with right is -2048,
    // stored as 14336. Opposite keys cancel, so all four give 0. The avatar is shared, so the idle
    // case also shows that the previous 10240 does not linger.
    const Case cases[] = {{{true, false, false, false}, 0},     {{true, false, true, false}, 2048},
                          {{true, false, false, true}, 14336},  {{false, false, true, false}, 4096},
                          {{false, false, false, true}, 12288}, {{false, true, false, false}, 8192},
                          {{false, true, true, false}, 6144},   {{false, true, false, true}, 10240},
                          {{false, false, false, false}, 0},    {{true, true, true, true}, 0}};
    BehaviorAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    for (const Case& c : cases) {
        avatar.m_moveKeys = c.keys;
        avatar.UpdateMovementHeading(0.1f);
        EXPECT_EQ(avatar.m_headingOffset, c.offset);
    }

    struct Speed {
        std::array<bool, 4> keys;
        uint32_t avatarFlags;
        float speed;
    };
    // Forward or backward decides the speed when a side key is held too: crouching forward and
    // left uses the crouch forward speed, not a strafe speed.
    const Speed speeds[] = {
        {{true, false, false, false}, 0, generic.GetRunSpeed()},
        {{false, true, false, false}, 0, generic.GetRunBackwardSpeed()},
        {{false, false, true, false}, 0, generic.GetStrafeRunSpeed()},
        {{true, false, false, false}, Avatar::kAvatarWalking, generic.GetWalkForwardSpeed()},
        {{false, false, false, true}, Avatar::kAvatarWalking, generic.GetStrafeWalkSpeed()},
        {{false, true, false, false}, Avatar::kAvatarCrouching, generic.GetCrouchBackwardSpeed()},
        {{true, false, true, false}, Avatar::kAvatarCrouching, generic.GetCrouchForwardSpeed()},
        {{false, false, false, false}, 0, 0.0f},
    };
    for (const Speed& s : speeds) {
        generic.mAvatarFlags = s.avatarFlags;
        avatar.m_moveKeys = s.keys;
        avatar.UpdateMovementHeading(0.1f);
        EXPECT_FLOAT_EQ(avatar.m_movementSpeed, s.speed);
    }
    // Autorun runs even with the walking flag; a seat sequence stops the keys.
    generic.mAvatarFlags = Avatar::kAvatarWalking;
    avatar.m_moveKeys = {true, false, false, false};
    avatar.SetControlFlag(AvatarFlags::kControlAutorun, true);
    avatar.UpdateMovementHeading(0.1f);
    EXPECT_FLOAT_EQ(avatar.m_movementSpeed, generic.GetRunSpeed());
    // Autorun is still on here, so the seat sequence overrules it as well as the left key, which
    // alone would give an offset of 4096.
    avatar.SetControlFlag(AvatarFlags::kControlSeatSequence, true);
    avatar.m_moveKeys = {false, false, true, false};
    avatar.UpdateMovementHeading(0.1f);
    EXPECT_EQ(avatar.m_headingOffset, 0);
    EXPECT_FLOAT_EQ(avatar.m_movementSpeed, 0.0f);
}

TEST_F(LocalPlayerControlTest, TheForceCarriesTheAvatarAlongTheHeadingPlusTheOffset)
{
    BehaviorAvatar& avatar = Player();
    avatar.GetGameObject()->SetOrientation({0, 0, 4096});
    // Heading 4096 plus the offset 12288 is 16384, a full turn, and so the direction of heading 0.
    avatar.m_moveKeys = {false, false, false, true}; // strafe right of facing +y: towards +x
    Step(avatar, 0.1f);
    const ForceSource& force = avatar.GetForceSource();
    EXPECT_EQ(force.GetKind(), ForceSource::kDirection);
    EXPECT_NEAR(force.GetVector().x, 1.0f, 1e-6f);
    EXPECT_NEAR(force.GetVector().y, 0.0f, 1e-6f);
    EXPECT_GT(avatar.GetGameObject()->mPosition.x, 0.0f);
}

TEST_F(LocalPlayerControlTest, OtherAvatarsKeysComeFromTheirVelocity)
{
    struct Case {
        Vector3d velocity;
        std::array<bool, 4> keys;
        float speed;
    };
    // With heading 0, +x is forward and +y is left. A horizontal speed of 0.1 counts as standing,
    // whatever the vertical speed. (3, -3) lies at 45 degrees and sets two keys; (3, 1) is about
    // 18 degrees off and sets forward alone, yet the speed is the full horizontal length, the root
    // of 10.
    const Case cases[] = {
        {{0.1f, 0.0f, 5.0f}, {false, false, false, false}, 0.0f},
        {{0.0f, 0.0f, 0.0f}, {false, false, false, false}, 0.0f},
        {{2.0f, 0.0f, 0.0f}, {true, false, false, false}, 2.0f},
        {{-2.0f, 0.0f, 0.0f}, {false, true, false, false}, 2.0f},
        {{0.0f, 2.0f, 0.0f}, {false, false, true, false}, 2.0f},
        {{3.0f, -3.0f, 0.0f}, {true, false, false, true}, std::sqrt(18.0f)},
        {{3.0f, 1.0f, 0.0f}, {true, false, false, false}, std::sqrt(10.0f)},
    };
    BehaviorAvatar& avatar = MakeAvatar();
    for (const Case& c : cases) {
        avatar.InferMoveKeys(c.velocity);
        EXPECT_EQ(avatar.m_moveKeys, c.keys);
        EXPECT_FLOAT_EQ(avatar.m_movementSpeed, c.speed);
    }
}

} // namespace
