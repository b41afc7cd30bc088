// The avatar's seat animation names, its animation-event map and scheduled kinds, the mount sequence run on a
// hand-driven scheduler, the heavy armour's anchoring and its spikes' rays, the seat exit's ray, and the draws'
// animations.
#include "support/CarSeatFixture.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/CapturingLogSink.h"
#include "vlclient/objects/Behavior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using testkit::OpenClientAvatar;
using Names = std::array<std::string, 7>;

// Counts how often the soldier's behaviour was stopped and started again.
class CountingBehavior final : public Behavior {
public:
    bool Update(float) override { return true; }
    void ProcessStatePacket(GameMessage&) override {}
    void Suspend() override { ++suspended; }
    void Resume() override { ++resumed; }
    bool IsLocallyControlled() override { return true; }
    int suspended = 0;
    int resumed = 0;
};

using ClientAvatarSeatsTest = testkit::CarSeatFixture;

TEST_F(ClientAvatarSeatsTest, TheSeatSetIsNamedForTheSoldierTheSeatAndTheVehicle)
{
    struct Case {
        const char* what;
        std::string prefix, seat, heavyMount;
        bool heavy, dropPod;
        Names names;
    };
    const Case cases[] = {
        {"a woman in seat S",
         "z_",
         "S",
         "hev",
         false,
         false,
         {"z_S", "z_S_turn", "z_S_mount", "z_S_dismount", "z_S_bail_base", "z_S_bump", "z_S_pain"}},
        {"TR heavy armour in seat S, heavy mount string H",
         "tr",
         "S",
         "H",
         true,
         false,
         {"trS", "trS_turn", "S_trH_mount", "S_trH_dismount", "trS_bail_base", "trS_bump", "trS_pain"}},
        {"the seat driverb sits as the driver's",
         "",
         "driverb",
         "hev",
         false,
         false,
         {"Driver", "driverb_turn", "driverb_mount", "driverb_dismount", "driverb_bail_base", "Driver_bump",
          "Driver_pain"}},
        {"a drop pod deploys",
         "",
         "pod",
         "hev",
         true,
         true,
         {"pod", "pod_turn", "pod_hev_mount", "pod_deploy", "pod_bail_base", "pod_bump", "pod_pain"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientAvatar::SeatAnimationNames(c.prefix, c.seat, c.heavyMount, c.heavy, c.dropPod), c.names)
            << c.what;
    EXPECT_EQ(ClientAvatar::SeatPackageName("quadstealth"), "quadassault");
    EXPECT_EQ(ClientAvatar::SeatPackageName("car"), "car");
}

TEST_F(ClientAvatarSeatsTest, TheSeatSetBindsSevenIndicesAndTheCarriersOnlyItsDismount)
{
    OpenClientAvatar& avatar = Player();
    GameObject* car = Create("car");
    avatar.SetupSeatAnimations(car, 0);
    ASSERT_EQ(host.engine.boundSlots.size(), 7u);
    EXPECT_EQ(host.engine.boundSlots[0], (std::pair<int32_t, std::string>{0, "driver"}));
    EXPECT_EQ(host.engine.boundSlots[2], (std::pair<int32_t, std::string>{2, "driver_mount"}));

    avatar.SetupMountAnimations(Create("flyer"));
    ASSERT_EQ(host.engine.boundSlots.size(), 1u);
    EXPECT_EQ(host.engine.boundSlots[0].first, 3);
}

TEST_F(ClientAvatarSeatsTest, AnimationEventsMapToTheirKindsAndOtherTypesToNone)
{
    const std::pair<int32_t, int32_t> cases[] = {{176, 15}, {248, 15}, {177, 3},  {251, 4},   {212, 13},
                                                 {215, 2},  {258, 5},  {260, 17}, {271, 6},   {272, 18},
                                                 {274, 35}, {276, 35}, {275, 0},  {279 + 1, 0}, {0, 0}};
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(ClientAvatar::KindOfAnimationEvent(type), kind) << type;
}

TEST_F(ClientAvatarSeatsTest, ADrawOverAfterTheItemReachedTheHandAndUnknownKindsDoNothing)
{
    OpenClientAvatar& avatar = Player();
    avatar.m_currentAnimation = 5;
    avatar.EventNotify(true, 0, 8);
    EXPECT_EQ(avatar.m_currentAnimation, 5) << "no draw pending";
    avatar.EventNotify(true, 0, 41);
    EXPECT_EQ(avatar.m_currentAnimation, 5);

    testkit::CapturingLogSink log;
    avatar.SetControlFlag(AvatarFlags::kControlDrawPending, true);
    avatar.EventNotify(true, 0, 8);
    EXPECT_EQ(avatar.m_currentAnimation, -1) << "the draw reset";
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlDrawPending));
    EXPECT_TRUE(log.Contains("messsage to perform equip bone attachment")) << "nothing is held";
}

// The mount animation's length holds the soldier's events and his behaviour stops; the kind that ends it
// seats the soldier idle.
TEST_F(ClientAvatarSeatsTest, TheAnimatedMountEndsInItsScheduledKind)
{
    OpenClientAvatar& avatar = Player();
    auto* behavior = new CountingBehavior;
    avatar.SetBehavior(behavior);
    GameObject* car = Create("car");
    avatar.SetupSeatAnimations(car, 0);
    host.engine.animationDurations[2] = 2.0f;
    avatar.MountSequence(car, 0, false);
    EXPECT_EQ(behavior->suspended, 1);
    EXPECT_NE(avatar.GetGameObject()->mFlags & GameObject::kFlagEventsHeld, 0u);
    EXPECT_EQ(avatar.m_specialState, 2);
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlBusy));
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateMountSequence));
    Run(1900);
    EXPECT_EQ(avatar.m_specialState, 2);
    Run(200);
    EXPECT_EQ(avatar.m_specialState, -1);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlBusy));
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateMountSequence));
}

// A skipped mount plays the mount animation and runs the body 60 s ahead to the seated pose at once.
TEST_F(ClientAvatarSeatsTest, ASkippedMountIsOverAtOnce)
{
    OpenClientAvatar& avatar = Player();
    GameObject* car = Create("car");
    avatar.SetupSeatAnimations(car, 0);
    host.engine.animationDurations[2] = 2.0f;
    journal.clear();
    avatar.MountSequence(car, 0, true);
    EXPECT_EQ(avatar.m_specialState, -1);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlBusy));
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateMountSequence));
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [](const std::string& line) {
        return line.rfind("engine ProcessAnims ", 0) == 0 && line.size() > 3 &&
               line.compare(line.size() - 3, 3, " 60") == 0;
    }));
}

// An anchor time of 0 counts as a second; a missing animation is logged and the soldier still anchors.
TEST_F(ClientAvatarSeatsTest, AnchoringWithoutItsAnimationStillAnchorsAfterASecond)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    generic.SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    testkit::CapturingLogSink log;
    avatar.OnBeginAnchor();
    EXPECT_TRUE(log.Contains("failed to trigger the anchor animation."));
    Run(999);
    EXPECT_EQ(generic.mAvatarFlags & Avatar::kAvatarAnchored, 0u);
    Run(2);
    EXPECT_NE(generic.mAvatarFlags & Avatar::kAvatarAnchored, 0u);
}

std::string Text(const Vector3d& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g,%g", v.x, v.y, v.z);
    return text;
}

// Answers a queued ray as the engine would: hit or not, what it hit.
void Answer(const testkit::FakeEngine3d::QueuedRay& ray, bool hit, int32_t hitGuid = 0)
{
    RaytraceTask task;
    task.Begin(ray.from, ray.to, ray.flags);
    task.userWord = ray.userWord;
    if (hit) {
        task.RecordHit(ray.to, 1.0f);
        task.hitGuid = hitGuid;
    }
    ray.listener->OnRaytraceDone(hit, task);
}

// The spikes' animation event sends a ray from each calf to 0.2 below each of its spikes; each hit gets the
// anchor decal. An undrawn soldier leaves no marks, and a soldier that goes takes its rays with it.
TEST_F(ClientAvatarSeatsTest, TheAnchorSpikesMarkTheGroundWhereTheirRaysHit)
{
    OpenClientAvatar& avatar = Player();
    const std::pair<const char*, Vector3d> bones[] = {
        {"bip01_r_calf", {1, 0, 1}},   {"bip01_l_calf", {-1, 0, 1}},  {"bip01_r_spike0", {1, 1, 0}},
        {"bip01_r_spike1", {1, -1, 0}}, {"bip01_l_spike0", {-1, 1, 0}}, {"bip01_l_spike1", {-1, -1, 0}},
    };
    int32_t index = 10;
    for (const auto& [name, position] : bones) {
        host.engine.bones[name] = index;
        host.engine.bonePositions[index++] = position;
    }
    auto& rays = host.engine.queuedRays;

    avatar.OnAnimationEvent(279);
    EXPECT_TRUE(rays.empty()) << "not drawn";

    avatar.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    avatar.OnAnimationEvent(279);
    ASSERT_EQ(rays.size(), 4u);
    const std::pair<Vector3d, Vector3d> expected[] = {
        {{1, 0, 1}, {1, 1, -0.2f}},
        {{1, 0, 1}, {1, -1, -0.2f}},
        {{-1, 0, 1}, {-1, 1, -0.2f}},
        {{-1, 0, 1}, {-1, -1, -0.2f}},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(rays[i].from), Text(expected[i].first)) << i;
        EXPECT_EQ(Text(rays[i].to), Text(expected[i].second)) << i;
        EXPECT_EQ(rays[i].ignoreGuid, avatar.GetGuid()) << "the soldier's own body is passed through";
    }
    journal.clear();
    Answer(rays[0], true);
    Answer(rays[1], false);
    EXPECT_EQ(journal, std::vector<std::string>{"engine PlaceDecalByName decal_trheavy_anchor 1,1,-0.2"});

    Drop(avatar);
    EXPECT_TRUE(rays.empty()) << "the soldier's rays are cancelled with it";
}

// A soldier who leaves a vehicle gets out at the body's root bone, unless a ray from above the vehicle to
// 0.8 above that point hits something other than the soldier: then at the vehicle.
TEST_F(ClientAvatarSeatsTest, ABlockedSeatExitPutsTheSoldierAtTheVehicle)
{
    struct Row {
        bool hit;
        bool hitsTheSoldier;
        bool atVehicle;
    } rows[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Row& row : rows) {
        OpenClientAvatar& avatar = Player();
        GameObject* generic = avatar.GetGameObject();
        GameObject* car = Create("car");
        car->SetPosition({10, 0, 0});
        host.engine.bones["Bip01"] = 5;
        host.engine.bonePositions[5] = {13, 0, 4};
        ASSERT_TRUE(car->AddChild(generic, 0));
        car->RemoveChild(generic);
        host.engine.queuedRays.clear();
        avatar.EventNotify(true, 0, 26);

        ASSERT_EQ(host.engine.queuedRays.size(), 1u);
        const auto ray = host.engine.queuedRays[0];
        EXPECT_EQ(Text(ray.from), "10,0,2") << "raised by the vehicle's radius";
        EXPECT_EQ(Text(ray.to), "13,0,4.8");
        EXPECT_EQ(ray.ignoreGuid, car->GetGuid());
        Answer(ray, row.hit, row.hitsTheSoldier ? avatar.GetGuid() : 0);
        EXPECT_EQ(Text(avatar.m_pendingPosition), row.atVehicle ? "10,0,0" : "13,0,4")
            << row.hit << row.hitsTheSoldier;
        Drop(avatar);
    }
}

// The dismount animation's length holds the soldier, whose behaviour goes on and whose view is straightened;
// its kind ends the sequence, and the soldier steps out looking ahead at his body's root bone, raised to 0.05
// above the ground (here at 0) when the bone lies below it.
TEST_F(ClientAvatarSeatsTest, TheAnimatedDismountEndsInItsKindWithTheSoldierOnTheGround)
{
    OpenClientAvatar& avatar = Player();
    auto* behavior = new CountingBehavior;
    avatar.SetBehavior(behavior);
    GameObject* car = Create("car");
    car->mHealth = 100.0f;
    ASSERT_TRUE(car->AddChild(avatar.GetGameObject(), 0));
    avatar.SetupSeatAnimations(car, 0);
    host.engine.animationDurations[3] = 1.5f;
    host.engine.bones["Bip01"] = 5;
    host.engine.bonePositions[5] = {13, 0, -3};
    Avatar& generic = AvatarOf(avatar);
    generic.SetViewAngles(0, 300, 2000);
    avatar.DismountSequence(car, 0, false);
    EXPECT_EQ(generic.GetViewAngles().y, 0) << "the view straightened for the sequence";
    EXPECT_EQ(generic.GetViewAngles().z, 0);
    generic.SetViewAngles(0, 300, 2000);
    EXPECT_EQ(behavior->resumed, 1);
    EXPECT_NE(avatar.GetGameObject()->mFlags & GameObject::kFlagEventsHeld, 0u);
    EXPECT_EQ(avatar.m_specialState, 3);
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlSeatSequence));
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateDismountSequence));
    Run(1490);
    EXPECT_EQ(avatar.m_specialState, 3);
    Run(20);
    EXPECT_EQ(avatar.m_specialState, -1);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlSeatSequence | AvatarFlags::kControlBusy));
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateDismountSequence));
    EXPECT_EQ(Text(avatar.m_pendingPosition), "13,0,0.05");
    EXPECT_EQ(generic.GetViewAngles().z, 0) << "and again as he steps out";
}

// A vehicle carried by another is left at its carrier's bay: no ray.
TEST_F(ClientAvatarSeatsTest, LeavingACarriedVehicleSendsNoExitRay)
{
    OpenClientAvatar& avatar = Player();
    GameObject* car = Create("car");
    GameObject* flyer = Create("flyer");
    ASSERT_TRUE(car->AddChild(avatar.GetGameObject(), 0));
    car->RemoveChild(avatar.GetGameObject());
    ASSERT_TRUE(flyer->AddChild(car, 0));
    host.engine.queuedRays.clear();
    avatar.EventNotify(true, 0, 26);
    EXPECT_TRUE(host.engine.queuedRays.empty());
}

// A hand grenade is drawn with 270, crouched 271; an item whose draw cannot start goes to the hand at once,
// not when the draw time is over.
TEST_F(ClientAvatarSeatsTest, GrenadeDrawsAndADrawThatCannotStart)
{
    definitions.Define("rifle").Set("type", "weapon").Set("equiptime", "500");
    const auto triggered = [&](int32_t animation) {
        const std::string index = " " + std::to_string(animation) + " ";
        return std::count_if(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.rfind("engine TriggerAnimation ", 0) == 0 && line.find(index) != std::string::npos;
        });
    };
    for (const bool crouched : {false, true}) {
        OpenClientAvatar& avatar = Player();
        Avatar& generic = AvatarOf(avatar);
        if (crouched)
            generic.mAvatarFlags |= Avatar::kAvatarCrouching;
        GameObject* frag = Create("frag");
        ASSERT_TRUE(generic.AddChild(frag, 0));
        journal.clear();
        generic.SetHeldObject(frag);
        EXPECT_EQ(triggered(crouched ? 271 : 270), 1) << crouched;
        Drop(avatar);
    }

    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    GameObject* rifle = Create("rifle");
    ASSERT_TRUE(generic.AddChild(rifle, 1));
    host.engine.triggerRefused = true;
    generic.SetHeldObject(rifle);
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlDrawPending));
    Run(1);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlDrawPending)) << "kind 2 posted with no delay";
}

} // namespace
