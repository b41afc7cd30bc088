// The player's view operations of the avatar: the death view's steps, the request timeouts it schedules, its
// top speed, whether an object faces down and the drop-pod mode's map.
#include "support/ClientAvatarFixture.h"

#include "game_objects/model/Avatar.h"
#include "utils/EventScheduler.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/AvatarFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testkit::OpenClientAvatar;

// Runs an avatar's view operations against clocks the tests set by hand: the global Timer for the
// death view and a local EventScheduler, starting at 0, for the request timeouts. The constructor
// lends that scheduler to the avatar host, so requests queue their events on it and a test fires
// them with RunUntil. The destructor takes it back, because this class's members are destroyed
// before its base fixtures and the host would otherwise keep a dangling pointer during their
// teardown.
class ClientAvatarViewTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    ClientAvatarViewTest() { avatarHost.scheduler = &scheduler; }
    ~ClientAvatarViewTest() override { avatarHost.scheduler = nullptr; }
    std::vector<int32_t> PendingKinds(ClientAvatar& avatar)
    {
        std::vector<int32_t> kinds;
        for (ScheduledEvent* event : avatar.GetPendingEvents())
            kinds.push_back(event->GetId());
        return kinds;
    }
    EventScheduler scheduler{0};
};

TEST_F(ClientAvatarViewTest, TheDeathViewDarkensOverSixSecondsThenRests)
{
    OpenClientAvatar& avatar = Make();
    avatar.m_deathView = {0.02f, 0.72f, 0.1f};
    // Five seconds after the death, measured at the previous step.
    avatar.m_deathViewTimes = {1000, 6000};
    Timer::Instance()->SetMilliseconds(6005);
    avatar.UpdateDeathView(0.0f);
    EXPECT_FLOAT_EQ(avatar.m_deathView[0], 0.02f) << "within 10 ms of the last step nothing moves";
    // Now 20 ms have passed, so the view moves. The fraction comes from the previous stamp, (6000
    // - 1000) / 6000 = 5/6, and not from 6020, which the 1e-5 tolerance would reject. The first
    // value becomes 0.02 - 0.1833 = -0.1633.
    Timer::Instance()->SetMilliseconds(6020);
    avatar.UpdateDeathView(0.0f);
    EXPECT_NEAR(avatar.m_deathView[0], 0.02f - 0.22f * 5.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(avatar.m_deathView[1], 0.72f - 0.92f * 5.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(avatar.m_deathView[2], 0.1f + 0.515f * 5.0f / 6.0f, 1e-5f);
    EXPECT_EQ(avatar.m_deathViewTimes[1], 6020u);
    // 7000 is exactly six seconds after the death and 20000 is far past it. Both give the same end
    // values, so the fraction stops at 1, and the earlier steps have not added up.
    for (uint32_t last : {7000u, 20000u}) {
        avatar.m_deathViewTimes[1] = last;
        Timer::Instance()->SetMilliseconds(last + 100);
        avatar.UpdateDeathView(0.0f);
        EXPECT_FLOAT_EQ(avatar.m_deathView[0], -0.2f);
        EXPECT_FLOAT_EQ(avatar.m_deathView[1], -0.2f);
        EXPECT_FLOAT_EQ(avatar.m_deathView[2], 0.615f);
    }
    // Each step tints the view through the engine's light factory; a reset makes it neutral.
    EXPECT_EQ(journal.back(), "engine SetViewTint -0.2,-0.2,0.615");
    avatar.ResetDeathViewTint();
    EXPECT_EQ(journal.back(), "engine SetViewTint 0,1,0");
}

TEST_F(ClientAvatarViewTest, AReloadRequestAndATimedHoldScheduleTheirEnds)
{
    OpenClientAvatar& avatar = Make();
    avatar.StartReloadRequest(2.0f);
    avatar.StartReloadRequest(2.0f);
    EXPECT_EQ(PendingKinds(avatar), std::vector<int32_t>{30}) << "a new request replaces the pending timeout";
    EXPECT_EQ(avatar.m_lastRequestedAction, ClientAvatar::kKeyReload);
    avatar.BeginTimedHold(1.5f);
    // The hold ends at 1500 and the reload at 2000, yet 30 comes first: the list here follows the
    // order of scheduling, not the due times.
    EXPECT_EQ(PendingKinds(avatar), (std::vector<int32_t>{30, 36}));
    EXPECT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateDeployingObject));
    scheduler.RunUntil(1501);
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateDeployingObject));
    scheduler.RunUntil(2001);
    EXPECT_TRUE(PendingKinds(avatar).empty());

    OpenClientAvatar& dead = Make();
    // The flag is set directly, so the avatar counts as destroyed without running any destruction
    // steps.
    AvatarOf(dead).mFlags |= GameObject::kFlagDestroyed;
    dead.StartReloadRequest(2.0f);
    EXPECT_TRUE(PendingKinds(dead).empty());
}

TEST_F(ClientAvatarViewTest, TheTopSpeedIsTwiceTheClassRunningSpeed)
{
    definitions.Define("runner").Set("type", "avatar").Set("run_forward_speed", "6");
    EXPECT_FLOAT_EQ(Make("runner").GetTopSpeed(), 12.0f);
}

TEST_F(ClientAvatarViewTest, AnObjectFacesDownPastAnEighthOfATurn)
{
    BuildSinCosTables();
    OpenClientAvatar& avatar = Make();
    GameObject* object = Create("buggy");
    struct Case {
        EulerAngles16 angles;
        bool down;
    };
    // An eighth of a turn lies between 2000 and 2100 units here. Tilt about x or y counts in
    // either direction, while z, the heading, never does, even at 6000.
    const Case cases[] = {
        {{0, 0, 0}, false},    {{0, 0, 6000}, false}, {{2000, 0, 0}, false},
        {{2100, 0, 0}, true},  {{0, -2100, 0}, true}, {{8192, 0, 0}, true},
    };
    for (const Case& c : cases) {
        object->mOrientation = c.angles;
        EXPECT_EQ(avatar.IsFacingDown(object), c.down) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
    }
    EXPECT_FALSE(avatar.IsFacingDown(nullptr));
}

TEST_F(ClientAvatarViewTest, TheDropPodModeShowsItsMapWhenItComesOnAndTheSameValueChangesNothing)
{
    OpenClientAvatar& avatar = Make();
    avatar.SetDropPodMode(true);
    avatar.SetDropPodMode(true);
    EXPECT_EQ(avatarHost.dropPodMaps, 1);
    avatar.SetDropPodMode(false);
    EXPECT_EQ(avatarHost.dropPodMaps, 1) << "going off shows nothing";
    avatar.SetDropPodMode(true);
    EXPECT_EQ(avatarHost.dropPodMaps, 2);
}

} // namespace
