// The avatar's reactions to its generic avatar's events: death and revive, the fatigue and implant texts, the
// rank rise, the grenade pin, the avatar-search state and the fire-mode change's hold, over the recording
// hosts, with the HUD's texts and the sent messages written down.
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "messages/MessageTypes.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StubHUD.h"

#include "support/ClientAvatarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testkit::OpenClientAvatar;

class ClientAvatarEventsTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    ClientAvatarEventsTest()
    {
        host.hud = &hud;
        host.comm = &comm;
    }
    // The player's own avatar, controlled, whose state has arrived.
    OpenClientAvatar& Player()
    {
        OpenClientAvatar& avatar = Make();
        avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        avatar.GetGameObject()->mFlags |= GameObject::kFlagStateReceived;
        host.controlled = &avatar;
        host.playerObject = avatar.GetGameObject();
        return avatar;
    }

    testkit::RecordingStubHUD hud;
    testkit::CapturingVlComm comm;
};

TEST_F(ClientAvatarEventsTest, FatigueTextsAreForThePlayersLivingAvatarOnly)
{
    struct Case {
        const char* name;
        bool player;
        bool alive;
        bool fatigued;
        std::vector<std::string> chat;
    };
    const Case cases[] = {
        {"player tires", true, true, true, {"(@AvatarFatigued)"}},
        {"player recovers", true, true, false, {"(@AvatarRecoveredFromFatigue)"}},
        {"another player", false, true, true, {}},
        {"dead player", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenClientAvatar& avatar = c.player ? Player() : Make();
        Avatar& generic = AvatarOf(avatar);
        if (!c.alive)
            generic.SetHealth(0.0f);
        hud.Clear();
        generic.mAvatarFlags = c.fatigued ? generic.mAvatarFlags | Avatar::kAvatarFatigued
                                          : generic.mAvatarFlags & ~Avatar::kAvatarFatigued;
        avatar.NotifyObjectChanged(GameObjectEvent(&generic, kEventFatiguedChanged));
        EXPECT_EQ(hud.chat, c.chat);
    }
}

TEST_F(ClientAvatarEventsTest, AnAvatarArrivingDeadLiesStillAndTheDeathViewIsOnlyTheControlledOnes)
{
    OpenClientAvatar& other = Make();
    AvatarOf(other).SetHealth(0.0f);
    other.NotifyObjectChanged(GameObjectEvent(other.GetGameObject(), kEventStateReceivedChanged));
    EXPECT_EQ(other.m_currentAnimation, -1) << "no death animation";

    other.NotifyObjectChanged(GameObjectEvent(other.GetGameObject(), kEventObjectDestroyed));
    EXPECT_FLOAT_EQ(other.m_deathView[1], 5.0f) << "another soldier's death darkens nothing";
    OpenClientAvatar& player = Player();
    AvatarOf(player).SetHealth(0.0f);
    player.NotifyObjectChanged(GameObjectEvent(player.GetGameObject(), kEventObjectDestroyed));
    EXPECT_FLOAT_EQ(player.m_deathView[1], 0.72f);
}

TEST_F(ClientAvatarEventsTest, AServerSearchStateIsNotEchoedAndTheNextLocalOneIs)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    avatar.NotifyObjectChanged(BoolValueEvent(&generic, kEventSquadSearchChanged, true));
    EXPECT_EQ(comm.Types(), (std::vector<int>{PPT_AVATARSEARCHSTATEMESSAGE}));
    // The game clears the flag before it applies the server's state.
    avatar.SetStateFlag(AvatarFlags::kStateSearchReportable, false);
    avatar.NotifyObjectChanged(BoolValueEvent(&generic, kEventSquadSearchChanged, false));
    EXPECT_EQ(comm.Types().size(), 1u);
    avatar.NotifyObjectChanged(BoolValueEvent(&generic, kEventSquadSearchChanged, true));
    EXPECT_EQ(comm.Types().size(), 2u);
}

TEST_F(ClientAvatarEventsTest, ARankEventAtTheCurrentRankPlaysNothingAndARiseItsCue)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    const auto rank = static_cast<int32_t>(generic.GetBattleRank());
    avatar.NotifyObjectChanged(IntValueEvent(&generic, kEventBattleRankChanged, rank));
    EXPECT_TRUE(avatarHost.musicCues.empty());
    avatar.NotifyObjectChanged(IntValueEvent(&generic, kEventBattleRankChanged, rank - 1));
    EXPECT_THAT(avatarHost.musicCues, ElementsAre(3));
}

TEST_F(ClientAvatarEventsTest, ThePulledPinSendsTheGrenadeStateOfTheControlledAvatar)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    for (int32_t state : {0, 1, 2, 3}) {
        generic.mGrenadeState = state;
        avatar.NotifyObjectChanged(GameObjectEvent(&generic, kEventGrenadeStateChanged));
    }
    ASSERT_EQ(comm.Types(), (std::vector<int>{PPT_AVATARGRENADESTATE, PPT_AVATARGRENADESTATE}));
}

TEST_F(ClientAvatarEventsTest, AnImplantTypeOutsideTheCatalogueIsLoggedAndChangesNothing)
{
    testkit::CapturingLogSink log;
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    avatar.NotifyObjectChanged(ImplantEvent(&generic, kEventImplantActiveChanged, 0, 10, true));
    avatar.NotifyObjectChanged(ImplantEvent(&generic, kEventImplantActiveChanged, 0, -1, true));
    EXPECT_EQ(avatar.GetEffectFlags(), 0u);
    EXPECT_TRUE(hud.chat.empty());
    EXPECT_EQ(log.Lines().size(), 2u);
    avatar.NotifyObjectChanged(ImplantEvent(&generic, kEventImplantActiveChanged, 0, 8, true));
    EXPECT_NE(avatar.GetEffectFlags() & AvatarFlags::kEffectSilentRun, 0u);
    EXPECT_EQ(hud.chat.size(), 1u);
}

} // namespace
