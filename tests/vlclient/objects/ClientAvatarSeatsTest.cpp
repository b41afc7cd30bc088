// The avatar's seat animation names, its animation-event map and scheduled kinds, the mount sequence run on a
// hand-driven scheduler, and the heavy armour's anchoring.
#include "support/ClientAvatarFixture.h"

#include "game_objects/model/Vehicle.h"
#include "testkit/CapturingLogSink.h"
#include "utils/EventScheduler.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using testkit::ClientAvatarFixture;
using testkit::OpenClientAvatar;
using Names = std::array<std::string, 7>;

class ClientAvatarSeatsTest : public testing::Test, public ClientAvatarFixture {
protected:
    ClientAvatarSeatsTest()
    {
        avatarHost.scheduler = &scheduler;
        definitions.Define("car")
            .Set("type", "vehicle")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true");
    }
    // The player's avatar with a body and its animation system.
    OpenClientAvatar& Player()
    {
        OpenClientAvatar& avatar = Make();
        avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        avatar.GiveMeshes({Handle("mesh")});
        EXPECT_TRUE(avatar.BuildAnimationSystem());
        return avatar;
    }
    void Run(uint32_t ms)
    {
        now += ms;
        scheduler.RunUntil(now);
    }

    EventScheduler scheduler{0};
    uint32_t now = 0;
};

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

// The mount animation's length holds the soldier's events; the kind that ends it seats the soldier idle.
TEST_F(ClientAvatarSeatsTest, TheAnimatedMountEndsInItsScheduledKind)
{
    OpenClientAvatar& avatar = Player();
    GameObject* car = Create("car");
    avatar.SetupSeatAnimations(car, 0);
    host.engine.animationDurations[2] = 2.0f;
    avatar.MountSequence(car, 0, false);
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

} // namespace
