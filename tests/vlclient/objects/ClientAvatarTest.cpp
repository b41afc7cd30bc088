// The client avatar over the recording engine, physics and hosts: its water state, its texts and places,
// the order of its update and drawing, the crouch camera, the zoom, the pending pose, its slots, its
// invalid-position mark, its physics values and the key-map list the key-map manager reads.
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryGrid.h"
#include "physics/PhysicsPart.h"
#include "testkit/MemoryFileSource.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/RenderContext.h"

#include "support/ClientAvatarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testkit::OpenClientAvatar;

// Each test sets up a client avatar, calls it directly, then checks its state and the lines the
// recording engine, physics and hosts wrote to one shared journal. Tests that look at a single
// phase clear the journal first, so earlier calls do not count. The water tests build on this
// fixture and lay out a small water map around every test. Avatars made by Make belong to the
// fixture, so a test that builds one by hand must detach it from its object itself.
class ClientAvatarTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    // The journal lines that start with the text.
    std::vector<std::string> Lines(const std::string& start)
    {
        // Copies the matching lines in journal order, so the result outlives a later clear of the
        // journal. The match is on the start of the line only: "engine CreateEffect water_"
        // gathers wakes and splashes alike. A misspelt start matches nothing and would let an
        // expectation of no lines pass, so such a text must be checked against a test that does
        // find lines.
        std::vector<std::string> found;
        for (const std::string& line : Journal())
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }
};

// ---- Water ----

class ClientAvatarWaterTest : public ClientAvatarTest {
protected:
    // A first row of four cells of 64 units, wet at 10; the two on the right are lava (a wet second layer).
    void SetUp() override
    {
        // The map is 256 / 64 = 4 cells wide and 16 in all; entries left out of the braces are 0,
        // so the other three rows are dry. With x at 10 an avatar stands in cell 0, water, and
        // with x at 200 in cell 3 (200 / 64 = 3.125), lava.
        uint8_t wet[16] = {1, 1, 1, 1};
        float heights[16] = {10.0f, 10.0f, 10.0f, 10.0f};
        uint8_t secondWet[16] = {0, 0, 1, 1};
        float secondHeights[16] = {-1.0f, -1.0f, 10.0f, 10.0f};
        WaterHeightManager::Instance().BuildFromCells(256, 64, 2, wet, heights, 2, secondWet, secondHeights);
    }
    // The water map is a single shared instance; without the clear, tests that run later would
    // find this water under their avatars.
    void TearDown() override { WaterHeightManager::Instance().Clear(); }

    // Setting the position is enough to bring the water state up to date: none of the water tests
    // calls Update. y stays at 10, inside the wet first row, so x alone picks water or lava and z
    // alone the depth.
    void MoveTo(ClientAvatar& avatar, float x, float z)
    {
        avatar.GetGameObject()->SetPosition({x, 10.0f, z});
    }
};

TEST_F(ClientAvatarWaterTest, DepthWakeAndSubmergedFollowTheSurface)
{
    struct Case {
        float z;
        float depth;
        bool inWater;
        bool submerged;
        bool wake;
    };
    // At the surface the avatar is dry; from depth 1 the wake is gone.
    const Case cases[] = {
        {11.0f, 0.0f, false, false, false}, {10.0f, 0.0f, false, false, false},
        {9.6f, 0.25f, true, false, true},   {9.2f, 0.5f, true, true, true},
        {8.4f, 1.0f, true, true, false},    {10.0f, 0.0f, false, false, false},
    };
    ClientAvatar& avatar = Make();
    AvatarOf(avatar).mAvatarFlags |= Avatar::kAvatarMoving;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        MoveTo(avatar, 10.0f, c.z);
        EXPECT_NEAR(avatar.GetWaterDepth(), c.depth, 1e-5f);
        EXPECT_EQ(avatar.HasStateFlag(AvatarFlags::kStateInWater), c.inWater);
        EXPECT_EQ(avatar.IsSubmerged(), c.submerged);
        EXPECT_EQ(avatar.GetWakeEffect() != nullptr, c.wake);
    }
    // One creation for two rows with a wake shows that the effect is kept and moved. Its z is 10,
    // the surface, though the avatar stands at 9.6 and then 9.2.
    EXPECT_THAT(Lines("engine CreateEffect water_"),
                ElementsAre("engine CreateEffect water_wake_soldier 10,10,10 1"));
    EXPECT_THAT(Lines("engine SetEffectPosition"),
                ElementsAre("engine SetEffectPosition effect:water_wake_soldier 10,10,10"));
    EXPECT_THAT(Lines("engine TerminateEffect"),
                ElementsAre("engine TerminateEffect effect:water_wake_soldier"));
}

TEST_F(ClientAvatarWaterTest, ASplashOnlyWhenDrawnAndAirborneAndOncePerEntry)
{
    ClientAvatar& avatar = Make();
    GameObject& generic = *avatar.GetGameObject();
    // Entering undrawn: in water without a splash.
    MoveTo(avatar, 10.0f, 9.0f);
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateInWater));
    // Each try ends with a move out to 20, since a splash belongs to the step from dry to wet;
    // without it the next move to 9 would be no entry at all.
    MoveTo(avatar, 10.0f, 20.0f);
    // Drawn but on the ground: no splash either.
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    // In this test the bit stands for airborne when set and for on the ground when clear, whatever
    // its name suggests.
    generic.mFlags &= ~GameObject::kFlagAnchored;
    MoveTo(avatar, 10.0f, 9.0f);
    MoveTo(avatar, 10.0f, 20.0f);
    EXPECT_TRUE(Lines("engine CreateEffect water_land_splash").empty());
    // Drawn and airborne: one splash, not repeated while the avatar stays in the water.
    generic.mFlags |= GameObject::kFlagAnchored;
    MoveTo(avatar, 10.0f, 9.0f);
    MoveTo(avatar, 10.0f, 8.0f);
    EXPECT_THAT(Lines("engine CreateEffect water_land_splash"),
                ElementsAre("engine CreateEffect water_land_splash 10,10,10 1"));
    // Out and in again: a second one.
    MoveTo(avatar, 10.0f, 20.0f);
    MoveTo(avatar, 10.0f, 9.0f);
    EXPECT_EQ(Lines("engine CreateEffect water_land_splash").size(), 2u);
}

// At z 9.5 the depth is 0.5 / 1.6 = 0.3125, between 0 and 1, so a wake is due in lava as well as
// in water.
TEST_F(ClientAvatarWaterTest, LavaKeepsTheWaterStateAndHeavyArmourMakesTheHeavyWake)
{
    ClientAvatar& avatar = Make();
    Avatar& generic = AvatarOf(avatar);
    generic.mAvatarFlags |= Avatar::kAvatarMoving;
    generic.SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    MoveTo(avatar, 200.0f, 9.5f);
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateInLava));
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateInWater));
    // Crossing to real water clears the lava flag and sets the water flag. The way back sets only
    // lava, so from then on both flags can be set together, and code that asks for water must not
    // take it to rule out lava.
    MoveTo(avatar, 10.0f, 9.5f);
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateInLava));
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateInWater));
    MoveTo(avatar, 200.0f, 9.5f);
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateInWater)) << "lava leaves the water state as it was";
    // The only wake was created at x 200, on the first step into lava, and it survives both
    // crossings. The search text would match a soldier's wake too, so the single line also shows
    // that heavy armour never made one here.
    EXPECT_THAT(Lines("engine CreateEffect water_wake"),
                ElementsAre("engine CreateEffect water_wake_heavy 200,10,10 1"));
}

// ---- Texts and places ----

TEST_F(ClientAvatarTest, TheDisplayNameIsTheNameThenTheCorpseThenTheCoffin)
{
    testkit::MemoryFileSource noFiles;
    VorlaneStringMap strings(noFiles);
    strings.Parse("@InspectCorpse=The body of %s\n@InspectCoffin=The grave of %s\n");
    host.strings = &strings;
    ClientAvatar& avatar = Make();
    Avatar& generic = AvatarOf(avatar);
    generic.SetName(u"Ann");
    EXPECT_EQ(avatar.GetDisplayName(), u"Ann");
    generic.SetHealth(0.0f);
    EXPECT_EQ(avatar.GetDisplayName(), u"The body of Ann");
    // The avatar is still dead here, so both the corpse and the coffin text could apply: being
    // released is what decides. GetName below keeps the bare name whatever the state.
    generic.SetReleased(true);
    EXPECT_EQ(avatar.GetDisplayName(), u"The grave of Ann");
    EXPECT_EQ(avatar.GetName(), u"Ann");
}

TEST_F(ClientAvatarTest, TheNameFloatsByArmourAndStance)
{
    ClientAvatar& avatar = Make();
    Avatar& generic = AvatarOf(avatar);
    EXPECT_FLOAT_EQ(avatar.GetNameFloatPosition()->z, 2.1f);
    generic.SetCrouching();
    EXPECT_FLOAT_EQ(avatar.GetNameFloatPosition()->z, 1.5f);
    // He is still crouching, as nothing in between ends the stance; a height taken from the stance
    // would stay at 1.5.
    generic.SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    EXPECT_FLOAT_EQ(avatar.GetNameFloatPosition()->z, 2.3f) << "heavy armour before the stance";
}

TEST_F(ClientAvatarTest, TheHeadAddsBobEyeOffsetAndFirstPersonOffset)
{
    ClientAvatar& avatar = Make();
    avatar.GetGameObject()->SetPosition({1.0f, 2.0f, 3.0f});
    // With the orientation left at its default the offset adds straight to the axes: x is 1 + 0.5
    // = 1.5, and z is 3 + 1.6 + 0.25 = 4.85, where 1.6 is the head's height above the position.
    avatarHost.eyeOffset = {0.5f, 0.0f, 0.25f};
    Vector3d head;
    EulerAngles16 angles;
    avatar.GetHeadPosition(head, angles);
    EXPECT_FLOAT_EQ(head.x, 1.5f);
    EXPECT_FLOAT_EQ(head.z, 3.0f + 1.6f + 0.25f);
    // The bob at phase 0 lifts the head by 0.01.
    avatarHost.viewBob = true;
    avatar.GetHeadPosition(head, angles);
    EXPECT_FLOAT_EQ(head.z, 3.0f + 1.6f + 0.25f + 0.01f);
}

TEST_F(ClientAvatarTest, TheCentrePointIsBehindTheFirstPersonCameraElseAboveThePosition)
{
    ClientAvatar& avatar = Make();
    avatar.GetGameObject()->SetPosition({1.0f, 2.0f, 3.0f});
    // The camera stands well away from the avatar, so each result tells which of the two it was
    // measured from: x near 1 is the avatar, x near 10 the camera. Both the player flag and a
    // first-person view are needed for the camera to count.
    avatarHost.hasCamera = true;
    avatarHost.cameraPosition = {10.0f, 10.0f, 10.0f};
    Vector3d centre;
    // Another player's avatar, or a third-person view: 1.2 above the position.
    avatar.GetCenterPoint(centre);
    EXPECT_FLOAT_EQ(centre.z, 4.2f);
    avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
    avatarHost.thirdPerson = true;
    avatar.GetCenterPoint(centre);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    // Looking along +x level: half a unit back from the camera.
    avatarHost.thirdPerson = false;
    avatar.GetCenterPoint(centre);
    EXPECT_NEAR(centre.x, 9.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 10.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-5f);
    // Looking a quarter turn up: half a unit above the camera, as the view's negated z makes it.
    avatarHost.cameraAngles = {4096, 0, 0};
    avatar.GetCenterPoint(centre);
    EXPECT_NEAR(centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 10.5f, 1e-5f);
}

// ---- Update and Render ----

TEST_F(ClientAvatarTest, UpdateRunsItsStepsInOrder)
{
    // The avatar's host writes to the same journal as the engine; only so can the order between a
    // host call and an engine call be compared.
    avatarHost.journal = &Journal();
    OpenClientAvatar& avatar = Make();
    Avatar& generic = AvatarOf(avatar);
    // The gauge takes a whole number, and 41.6 is chosen because it must show as 42: cutting off
    // the fraction would give 41.
    generic.mCapacitor = 41.6f;
    avatar.SetClientFlags(ClientGameObject::kFlagPlayer | ClientGameObject::kFlagDrawn, true);
    host.controlled = &avatar;
    // A handle's text is what the journal prints for it, so "pack" and "body" have to match the
    // expected lines below.
    avatar.SetSpherePack(Handle("pack"));
    avatar.m_animationSystem = Handle("body");
    avatar.SetArrivalEffect(InternedName("arrival_fx"), {1, 2, 3}, {1, 0, 0});
    avatar.SetPendingPosition({7, 8, 9});
    Journal().clear();
    avatar.Update(0.1f);
    const std::vector<std::string> order{"host NotifyArrival",
                                         "engine CreateEffect arrival_fx 1,2,3 1",
                                         "engine SetSpherePackPos pack 7,8,9",
                                         "engine ComputeRefPose body 0 0",
                                         "engine TriggerAnimation body 114 1 null",
                                         "host ShowCapacitorGauge 42"};
    // Only the listed lines are compared, so Update may make other engine calls without failing
    // the test. A listed call made twice, or out of turn, still breaks the comparison.
    std::vector<std::string> seen;
    for (const std::string& line : Journal())
        if (std::find(order.begin(), order.end(), line) != order.end())
            seen.push_back(line);
    EXPECT_EQ(seen, order);
    // The timer starts at -1 and is set inside this update without losing the update's own 0.1.
    // The second update takes it from 1.5 to 1.4.
    EXPECT_FLOAT_EQ(avatar.GetLandingTimer(), 1.5f);
    EXPECT_FALSE(generic.IsInfoSearching()) << "not before the avatar's state has arrived";
    // The pose is applied once; the animation is not started again; the search state is added once the
    // state has arrived.
    Journal().clear();
    generic.mFlags |= GameObject::kFlagStateReceived;
    avatar.Update(0.1f);
    EXPECT_TRUE(generic.IsInfoSearching());
    EXPECT_TRUE(Lines("engine SetSpherePackPos").empty());
    EXPECT_TRUE(Lines("engine TriggerAnimation").empty());
    EXPECT_NEAR(avatar.GetLandingTimer(), 1.4f, 1e-5f);
}

TEST_F(ClientAvatarTest, APendingOrientationReachesTheGenericAvatarOnce)
{
    OpenClientAvatar& avatar = Make();
    avatar.SetPendingOrientation({0, 0, 1234});
    avatar.Update(0.0f);
    EXPECT_EQ(avatar.GetGameObject()->mOrientation.z, 1234);
    // A different value is written between the two updates: if the pending orientation were not
    // used up by the first, the second would bring 1234 back over 99.
    avatar.GetGameObject()->SetOrientation({0, 0, 99});
    avatar.Update(0.0f);
    EXPECT_EQ(avatar.GetGameObject()->mOrientation.z, 99);
}

TEST_F(ClientAvatarTest, TheBodyAnimationStopsWhenNoLongerDrawnAndWaitsInTheBailStates)
{
    OpenClientAvatar& avatar = Make();
    avatar.m_animationSystem = Handle("body");
    avatar.m_desiredAnimation = 7;
    // In state 144 the desired animation 7 is not started, yet the body animation flag is set. The
    // flag follows the avatar being drawn, not the start of an animation, and it falls again when
    // the influence is released.
    avatar.m_specialState = 144;
    // High above the ground: still falling.
    avatar.GetGameObject()->SetPosition({0.0f, 0.0f, 10.0f});
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    avatar.Update(0.1f);
    EXPECT_TRUE(Lines("engine TriggerAnimation").empty()) << "the bail idle keeps its own animation";
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlBodyAnimation));
    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, false);
    avatar.Update(0.1f);
    EXPECT_THAT(Lines("engine ReleaseAllInfluence"), ElementsAre("engine ReleaseAllInfluence body 0"));
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlBodyAnimation));
}

TEST_F(ClientAvatarTest, RenderDrawsTheBodyThenHeadPiecesAndShownShield)
{
    OpenClientAvatar& avatar = Make();
    avatar.GiveMeshes({Handle("seq:body")});
    avatar.m_headMesh = Handle("seq:head");
    avatar.m_armourPieceMeshes = {Handle("seq:shin")};
    avatar.m_shieldMesh = Handle("seq:shield");
    avatar.SetEffectFlag(AvatarFlags::kEffectShieldMeshShown, true);
    RenderContext context;
    // The frame's seconds are handed to every mesh sequence that is drawn, which is why 0.5 ends
    // each expected line.
    context.seconds = 0.5f;
    avatar.Render(context);
    EXPECT_THAT(Lines("engine RenderMeshSequence"), ElementsAre("engine RenderMeshSequence seq:body 0.5",
                                                                "engine RenderMeshSequence seq:head 0.5",
                                                                "engine RenderMeshSequence seq:shin 0.5",
                                                                "engine RenderMeshSequence seq:shield 0.5"));
    // Not drawn: only the shown shield takes the frame.
    Journal().clear();
    // This is the flag for being drawn at all, not kFlagDrawn, which the water and update tests
    // set. It is already on for a new avatar, as the first Render draws without the test setting
    // it.
    avatar.SetClientFlags(ClientGameObject::kFlagDraw, false);
    avatar.Render(context);
    EXPECT_THAT(Lines("engine RenderMeshSequence"), ElementsAre("engine RenderMeshSequence seq:shield 0.5"));
    avatar.SetEffectFlag(AvatarFlags::kEffectShieldMeshShown, false);
    Journal().clear();
    avatar.Render(context);
    EXPECT_TRUE(Lines("engine RenderMeshSequence").empty());
}

TEST_F(ClientAvatarTest, ACharacterPageAvatarNeverTakesTheTrainingLook)
{
    OpenClientAvatar& avatar = Make();
    avatar.GiveMeshes({Handle("seq:body")});
    host.training = true;
    // The page case must come first. The journal is not cleared between the two renders, so the
    // material line found at the end can only come from the second one.
    avatar.SetShownOnView(true);
    avatar.Render(RenderContext{});
    EXPECT_NE(avatar.GetClientFlags() & ClientGameObject::kFlagNoVrEffect, 0u);
    EXPECT_TRUE(Lines("engine SetSecondPassMaterial").empty());
    avatar.SetShownOnView(false);
    avatar.Render(RenderContext{});
    EXPECT_EQ(avatar.GetClientFlags() & ClientGameObject::kFlagNoVrEffect, 0u);
    EXPECT_FALSE(Lines("engine SetSecondPassMaterial").empty());
}

// ---- Crouch camera and zoom ----

TEST_F(ClientAvatarTest, TheCrouchCameraTravelsAtItsSpeedAndMovesTheEyeHeight)
{
    OpenClientAvatar& avatar = Make();
    // The eye height goes to the physics as well, so the avatar needs its physics before the
    // camera starts.
    avatar.CreatePhysics();
    avatar.StartCrouchCamera(true);
    // The camera moves 1.25 units a second: 0.2 s gives -0.25, 0.4 s gives -0.5, and the third
    // step is held at the limit of -0.5. The height sent to the physics is 1.3 plus the offset, so
    // 1.05 and then 0.8; the third step changes nothing and sends nothing.
    const float expectedDown[] = {-0.25f, -0.5f, -0.5f};
    for (float expected : expectedDown) {
        avatar.Update(0.2f);
        EXPECT_FLOAT_EQ(avatar.GetCrouchEyeOffset(), expected);
    }
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateCrouchCameraDown));
    EXPECT_THAT(Lines("physics SetSecondMemberHeight"),
                ElementsAre("physics SetSecondMemberHeight 1.05", "physics SetSecondMemberHeight 0.8"));
    Journal().clear();
    avatar.StartCrouchCamera(false);
    // Upwards the speed is the same: 0.3 s adds 0.375 and leaves -0.125. The next 0.375 would pass
    // the standing height and is held at 0.
    avatar.Update(0.3f);
    EXPECT_FLOAT_EQ(avatar.GetCrouchEyeOffset(), -0.125f);
    avatar.Update(0.3f);
    EXPECT_FLOAT_EQ(avatar.GetCrouchEyeOffset(), 0.0f);
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateCrouchCameraUp));
    EXPECT_THAT(Lines("physics SetSecondMemberHeight"),
                ElementsAre("physics SetSecondMemberHeight 1.175", "physics SetSecondMemberHeight 1.3"));
}

TEST_F(ClientAvatarTest, TheZoomStepsByAQuarterAndSnapsWithinAHundredth)
{
    ClientAvatar& avatar = Make();
    avatar.SetSmoothZoom(true);
    // The zoom starts at 1, so the steps are 1.25 and 1.5; the remaining 0.105 is less than a
    // quarter and the third step lands on the target. The step belongs to the update and not to
    // time: updates of 0 seconds still move it, so the zoom's speed depends on the frame rate.
    avatar.SetZoomTarget(1.605f);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        avatar.Update(0.0f);
        seen.push_back(avatar.GetZoomCurrent());
    }
    EXPECT_THAT(seen,
                testing::Pointwise(testing::FloatEq(), std::vector<float>{1.25f, 1.5f, 1.605f, 1.605f}));
    avatar.SetZoomTarget(1.0f);
    avatar.Update(0.0f);
    EXPECT_FLOAT_EQ(avatar.GetZoomCurrent(), 1.355f);
    // A step that ends within a hundredth of the target takes the target in the same update.
    avatar.SetZoomTarget(1.1f);
    avatar.Update(0.0f);
    EXPECT_FLOAT_EQ(avatar.GetZoomCurrent(), 1.1f);
    // Without smoothing the target is taken at once; the magnifier implant's zoom is the avatar's own.
    avatar.SetSmoothZoom(false);
    avatar.SetZoomTarget(1.0f);
    avatar.Update(0.0f);
    EXPECT_FLOAT_EQ(avatar.GetZoomCurrent(), 1.0f);
    EXPECT_FLOAT_EQ(avatar.GetZoomFactor(), 1.0f);
}

TEST_F(ClientAvatarTest, TheZoomFactorComesFromTheGuidedMissileTheMagnifierOrTheAvatar)
{
    ClientAvatar& avatar = Make();
    Avatar& generic = AvatarOf(avatar);
    avatar.SetZoomTarget(2.0f);
    avatar.Update(0.0f);
    EXPECT_FLOAT_EQ(avatar.GetZoomFactor(), 2.0f) << "without a held object the avatar's own zoom";
    // The range magnifier in an enabled slot keeps the avatar's own zoom, and the zoom step then stays.
    ASSERT_TRUE(generic.SetImplantSlotCount(1));
    ASSERT_TRUE(generic.SetImplant(0, 6));
    ASSERT_TRUE(generic.SetImplantEnabled(0, true));
    EXPECT_TRUE(avatar.HasMagnifierZoom());
    // Without smoothing an update takes a new target at once, as it did with 2 above. With the
    // magnifier on, the update leaves the zoom at 2 and the target 3 has no effect.
    avatar.SetZoomTarget(3.0f);
    avatar.Update(0.0f);
    EXPECT_FLOAT_EQ(avatar.GetZoomFactor(), 2.0f);
    // Guiding a missile the view is not zoomed.
    generic.SetGuidedObject(Create("pistol"));
    EXPECT_FLOAT_EQ(avatar.GetZoomFactor(), 1.0f);
}

// ---- Slots, physics values and the invalid position ----

TEST_F(ClientAvatarTest, ChildSlotsShowTheArmoursHolstersButNotTheKnifeOrAGrenadeInTheHand)
{
    ClientAvatar& avatar = Make();
    GameObject* grenade = Create("frag");
    GameObject* pistol = Create("pistol");
    EXPECT_FALSE(avatar.IsChildSlotVisible(pistol, 0)) << "no inventory grid without armour";
    AvatarOf(avatar).SetArmorType(Avatar::kArmorLite, 0);
    ASSERT_NE(AvatarOf(avatar).GetInventoryGrid(), nullptr);
    struct Case {
        GameObject* child;
        int32_t slot;
        bool visible;
    };
    // Slot 0 shows the pistol but not the grenade, so the answer depends on the child as well as
    // the slot. A null child is judged by its slot alone, and a slot of -1 is accepted and hidden.
    const Case cases[] = {{pistol, 0, true},   {pistol, 3, true},   {pistol, 4, false},  {pistol, 5, false},
                          {pistol, 6, false},  {grenade, 0, false}, {grenade, 1, false}, {grenade, 2, true},
                          {pistol, -1, false}, {nullptr, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(avatar.IsChildSlotVisible(c.child, c.slot), c.visible);
    }
    // However many slots the generic avatar has, at most five children are drawn.
    AvatarOf(avatar).mChildren.resize(3);
    EXPECT_EQ(avatar.GetVisibleChildCount(), 3);
    AvatarOf(avatar).mChildren.resize(9);
    EXPECT_EQ(avatar.GetVisibleChildCount(), 5);
    AvatarOf(avatar).mChildren.clear();
}

TEST_F(ClientAvatarTest, AnotherEmpiresNameShowsOnlyInTheViewersZone)
{
    ClientAvatar& viewer = Make();
    ClientAvatar& other = Make();
    viewer.GetGameObject()->SetEmpire(GameObject::kEmpireNC);
    other.GetGameObject()->SetEmpire(GameObject::kEmpireTR);
    host.controlled = &viewer;
    host.currentZone = 4;
    other.SetZone(4);
    EXPECT_TRUE(other.IsNameVisible());
    other.SetZone(5);
    EXPECT_FALSE(other.IsNameVisible());
    AvatarOf(other).SetHealth(0.0f);
    AvatarOf(other).SetReleased(true);
    // The zone goes back to the viewer's, where the name was visible before; otherwise the wrong
    // zone would hide it and the coffin would prove nothing.
    other.SetZone(4);
    EXPECT_FALSE(other.IsNameVisible()) << "a coffin has no name";
}

TEST_F(ClientAvatarTest, ASoldiersDarklightImplantMarksHisNamePlateWhileItIsOn)
{
    constexpr int32_t kDarklightVision = 3;
    constexpr int32_t kPersonalShield = 5;
    ClientAvatar& soldier = Make();
    GameObject* generic = soldier.GetGameObject();
    // Raises the event the client avatar listens to, without putting an implant in a slot. The
    // marks are therefore tested as a reaction to the event alone.
    const auto implant = [generic](int32_t type, bool on) {
        generic->RaiseEvent(ImplantEvent(generic, kEventImplantActiveChanged, 0, type, on));
    };
    EXPECT_FALSE(soldier.IsDarklightMarked());
    implant(kDarklightVision, true);
    EXPECT_TRUE(soldier.IsDarklightMarked());
    // The shield is switched on before the darklight goes off, so another active implant is shown
    // not to keep the darklight mark alive.
    implant(kPersonalShield, true);
    implant(kDarklightVision, false);
    EXPECT_FALSE(soldier.IsDarklightMarked());
    // The shield's mark outlasts the implant; a dead soldier's implants start nothing.
    implant(kPersonalShield, false);
    EXPECT_TRUE(soldier.HasEffectFlag(AvatarFlags::kEffectPersonalShield));
    AvatarOf(soldier).SetHealth(0.0f);
    implant(kDarklightVision, true);
    EXPECT_FALSE(soldier.IsDarklightMarked());
}

TEST_F(ClientAvatarTest, AnInvalidPositionIsMarkedByAListedPrefixInAnyCase)
{
    struct Case {
        const char* part;
        bool marked;
    };
    // The listed name has to be there in full and at the very start: "lift_sha" is too short and
    // "my_lift_shaft" begins with something else. An empty or null part name is allowed and marks
    // nothing.
    const Case cases[] = {{"LIFT_SHAFT_07", true},  {"barrier", true}, {"lift_sha", false},
                          {"my_lift_shaft", false}, {"", false},       {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part != nullptr ? c.part : "null");
        ClientAvatar& avatar = Make();
        avatar.MarkInvalidPosition(c.part, nullptr, {}, {});
        EXPECT_EQ(avatar.HasStateFlag(AvatarFlags::kStateInvalidPosition), c.marked);
        // The mark is read in two ways, by the avatar's own flag and by the word the physics
        // takes. A change to either must keep the two in step.
        EXPECT_EQ((avatar.GetAvatarStateFlags() & 0x80000) != 0, c.marked) << "the physics reads 0x80000";
        avatar.ClearInvalidPosition();
        EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateInvalidPosition));
    }
}

TEST_F(ClientAvatarTest, ThePhysicsValuesOfASoldier)
{
    PhysicsPart head;
    PhysicsPart root;
    // CreatePhysics looks the two parts up by these names and keeps the pointers, so the names
    // must match those the avatar asks for.
    host.physics.models = {{"headjoint", &head}, {"root", &root}};
    host.physics.attachment = {0.0f, 0.1f, 1.5f};
    OpenClientAvatar& avatar = Make();
    EXPECT_TRUE(avatar.HasPhysics());
    avatar.CreatePhysics();
    EXPECT_EQ(avatar.m_headJoint, &head);
    EXPECT_EQ(avatar.m_rootModel, &root);
    EXPECT_FLOAT_EQ(avatar.m_headJointPosition.z, 1.5f);
    EXPECT_FLOAT_EQ(avatar.GetForceAcceleration(), 450.0f);
    EXPECT_FLOAT_EQ(avatar.GetForceBraking(), 1000.0f);
    float linear = 0.0f;
    float angular = 0.0f;
    avatar.GetRestDamping(linear, angular);
    EXPECT_FLOAT_EQ(linear, 0.03f);
    // The physics step marks the avatar standing on a flight vehicle through the state word.
    avatar.SetAvatarStateFlags(avatar.GetAvatarStateFlags() | 0x10000000);
    avatar.GetRestDamping(linear, angular);
    EXPECT_EQ(linear, 0.0f);
    EXPECT_EQ(angular, 0.0f);
}

TEST_F(ClientAvatarTest, OnlyFeetContactsCountAndAGroundContactMarksTheBailLanding)
{
    OpenClientAvatar& avatar = Make();
    const char* hand = "hand";
    const char* feet = "Feet";
    const Vector3d push{0.0f, 0.0f, 50.0f};
    const Vector3d up{0.0f, 0.0f, 1.0f};
    // Contacts add up in a group, so the group is emptied first; the 50 checked below is then the
    // push of the feet contact alone.
    avatar.ResetContacts();
    avatar.OnContact(hand, push, {}, up, {}, 0);
    EXPECT_EQ(avatar.GetContactGroup(true).sum.z, 0.0f)
        << "a contact off the feet is not the avatar's ground";
    avatar.OnContact(feet, push, {}, up, {}, 0);
    EXPECT_EQ(avatar.GetContactGroup(true).sum.z, 50.0f);
    // In the bail idle a ground contact marks the bail landing for the next step.
    avatar.m_specialState = 144;
    avatar.ProcessContacts(1, 0);
    EXPECT_EQ(avatar.m_bailLandingState, 1);
}

TEST_F(ClientAvatarTest, ShownAgainTheBodyTakesItsPoseAndDesiredAnimationAtOnce)
{
    OpenClientAvatar& avatar = Make();
    avatar.m_animationSystem = Handle("body");
    // No Update runs in this test, so the pose and the animation both come from the visibility
    // change itself, without waiting for the next frame.
    avatar.OnVisibilityChanged(true);
    EXPECT_THAT(Lines("engine ComputeRefPose"), ElementsAre("engine ComputeRefPose body 0 0"));
    // Standing still it chooses "base" at once.
    EXPECT_THAT(Lines("engine TriggerAnimation"), ElementsAre("engine TriggerAnimation body 114 1 null"));
    Journal().clear();
    avatar.OnVisibilityChanged(false);
    EXPECT_TRUE(Lines("engine TriggerAnimation").empty());
}

// An avatar that records the footsteps its body's audio gives it.
class FootstepAvatar final : public ClientAvatar {
public:
    using ClientAvatar::ClientAvatar;
    // Takes the place of the avatar's own footstep handling, so the test sees which values
    // PlayAnimationAudio passes on: {0, 1} for type 1 and {0, 0} for type 2.
    void OnFootstep(int32_t heard, int32_t walking) override { steps.push_back({heard, walking}); }
    std::vector<std::pair<int32_t, int32_t>> steps;
};

TEST_F(ClientAvatarTest, TheBodysAudioKeysOneAndTwoAreStepsOneAWalk)
{
    GameObject* generic = Create("trmdef");
    // This avatar lives on the stack, outside the list that Make fills, so the fixture neither
    // knows it nor drops it.
    FootstepAvatar avatar(generic);
    avatar.PlayAnimationAudio(1, 100, 10.0f);
    avatar.PlayAnimationAudio(2, 100, 10.0f);
    avatar.PlayAnimationAudio(3, 100, 10.0f);
    avatar.PlayAnimationAudio(7, 100, 10.0f);
    using Steps = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(avatar.steps, (Steps{{0, 1}, {0, 0}})) << "types 1 and 2 are steps, 1 a walk";
    host.soundDisabled = true;
    avatar.PlayAnimationAudio(1, 100, 10.0f);
    EXPECT_EQ(avatar.steps.size(), 2u) << "silent while sound is off";
    // The generic object outlives this test body while the avatar does not. Clearing the pointer
    // by hand keeps the object from calling an avatar that is gone.
    generic->mClientListener = nullptr;
}

// ---- Key maps and construction ----

TEST_F(ClientAvatarTest, TheKeyMapManagerReadsTheKeyMapListByTheAvatarsPlace)
{
    OpenClientAvatar& avatar = Make();
    GameObjectManagerServices services(*manager);
    auto stack = [&services](ClientGameObject* client) {
        // The span only looks into the avatar's own list, which the next refresh may rewrite, so
        // the ids are copied before they are compared.
        const std::span<const int32_t> ids = services.GetActiveStack(client);
        return std::vector<int32_t>(ids.begin(), ids.end());
    };
    EXPECT_TRUE(stack(&avatar).empty()) << "only the player's own avatar keeps key maps";
    avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
    avatar.UpdateKeymapList(false);
    EXPECT_THAT(stack(&avatar), ElementsAre(3, 2, 0));
    avatar.SetMapView(true);
    avatar.RefreshMapState();
    EXPECT_THAT(stack(&avatar), ElementsAre(1, 0));
    // No refresh is needed here: the RefreshKeyMaps in the loop rebuilds the list, and map 1 is
    // then gone from it.
    avatar.SetMapView(false);
    struct Case {
        const char* vehicle;
        std::vector<int32_t> maps;
    };
    const Case cases[] = {{"buggy", {5, 4, 2, 0}}, {"flyer", {6, 4, 2, 0}}, {"trmdef", {2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        GameObject* parent = Create(c.vehicle);
        // The parent is set directly and not through AddChild, so no seat or mount sequence
        // starts. "trmdef" is no vehicle and leaves only the maps 2 and 0.
        avatar.GetGameObject()->mParent = parent;
        avatar.RefreshKeyMaps();
        EXPECT_THAT(stack(&avatar), ElementsAreArray(c.maps));
    }
    // The parent is taken away before the health drops, so the single map 0 comes from being dead
    // and not from where the avatar sits.
    avatar.GetGameObject()->mParent = nullptr;
    AvatarOf(avatar).SetHealth(0.0f);
    avatar.RefreshKeyMaps();
    EXPECT_THAT(stack(&avatar), ElementsAre(0));
    EXPECT_TRUE(stack(nullptr).empty());
}

TEST_F(ClientAvatarTest, ConstructionStartsFromTheDataModelsValues)
{
    EventScheduler scheduler(0);
    avatarHost.scheduler = &scheduler;
    OpenClientAvatar& avatar = Make();
    // The whole word is compared, so any further flag that starts out set will fail here and has
    // to be added on purpose.
    EXPECT_EQ(avatar.GetAvatarStateWord(),
              uint32_t{AvatarFlags::kStateSearchReportable | AvatarFlags::kStateRedrawAllowed});
    EXPECT_EQ(avatar.GetControlFlags(), 0u);
    EXPECT_EQ(avatar.m_desiredAnimation, -1);
    EXPECT_FLOAT_EQ(avatar.GetZoomCurrent(), 1.0f);
    // -1 means the landing timer is not running, which keeps it apart from one that has just run
    // down to 0.
    EXPECT_FLOAT_EQ(avatar.GetLandingTimer(), -1.0f);
    EXPECT_EQ(avatar.GetAvatarDefinition(), records.back().get());
    EXPECT_TRUE(avatar.Initialize());
    EXPECT_EQ(avatar.GetYawOffset(), 4096);
}

TEST_F(ClientAvatarTest, DestructionReleasesTheAnimationSystemsMeshesAndEffectsInOrder)
{
    EventScheduler scheduler(0);
    avatarHost.scheduler = &scheduler;
    OpenClientAvatar& avatar = Make();
    avatar.m_animationSystem = Handle("body");
    avatar.m_seatAnimationSystem = Handle("seat");
    avatar.m_shieldMesh = Handle("seq:shield");
    avatar.m_wakeEffect = EffectHandle{Handle("wake"), 0};
    avatar.m_bailEffect = EffectHandle{Handle("bail"), 0};
    avatar.SetEffectFlag(AvatarFlags::kEffectBailIdleLoop | AvatarFlags::kEffectAbilityLoop, true);
    // The event is due at 1000 with the avatar as its target, and the clock later runs to 5000. If
    // the destructor left it scheduled, the scheduler would call into a destroyed object.
    scheduler.Schedule(5, 1000, 0, 0, nullptr, &avatar);
    Journal().clear();
    Drop(avatar);
    EXPECT_THAT(Journal(), testing::IsSupersetOf(
                               {"engine ReleaseAnimationSystem body", "engine ReleaseAnimationSystem seat",
                                "engine ReleaseMeshSequence seq:shield", "engine TerminateEffect wake",
                                "engine TerminateEffect bail"}));
    // The superset check above ignores order, so one animation system, one mesh and one effect are
    // picked out to show the order between the kinds. The order within a kind is left open.
    std::vector<std::string> order;
    for (const std::string& line : Journal())
        if (line == "engine ReleaseAnimationSystem body" || line == "engine ReleaseMeshSequence seq:shield" ||
            line == "engine TerminateEffect bail")
            order.push_back(line);
    EXPECT_THAT(order, ElementsAre("engine ReleaseAnimationSystem body",
                                   "engine ReleaseMeshSequence seq:shield", "engine TerminateEffect bail"));
    // The avatar's scheduled event died with it: running the clock calls nothing.
    scheduler.RunUntil(5000);
}

TEST_F(ClientAvatarTest, TheMissionScriptsFreezeClearsTheMovementKeysEveryFrame)
{
    OpenClientAvatar& avatar = Make();
    avatar.Freeze();
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlBusy));
    avatar.SetMovementFreeze(true);
    // The keys are pressed after the freeze is set, so it is the update that clears them. A key
    // pressed while frozen therefore lasts until the next update at most.
    avatar.m_moveKeys = {true, false, true, false};
    avatar.Update(0.1f);
    EXPECT_THAT(avatar.m_moveKeys, ElementsAre(false, false, false, false));
    // One Thaw undoes both calls: the busy flag from Freeze and the separate movement freeze.
    avatar.Thaw();
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlBusy));
    EXPECT_FALSE(avatar.IsMovementFrozen());
}

} // namespace
