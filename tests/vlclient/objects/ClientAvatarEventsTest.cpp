// The avatar's reactions to its generic avatar's events: death and revive, the fatigue and implant texts, the
// rank rise, the grenade pin, the avatar-search state and the fire-mode change's hold, over the recording
// hosts, with the HUD's texts and the sent messages written down.
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "messages/MessageTypes.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/DatabaseManager.h"
#include "utils/PackFile.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/shell/Audio.h"

#include "support/ClientAvatarFixture.h"

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testkit::OpenClientAvatar;

class ClientAvatarEventsTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    // Installs the recording HUD and comm before any test body runs, so chat texts can be read
    // from hud.chat and sent message types from comm.Types().
    ClientAvatarEventsTest()
    {
        host.hud = &hud;
        host.comm = &comm;
    }
    // The player's own avatar, controlled, whose state has arrived.
    OpenClientAvatar& Player()
    {
        // Being the player's avatar takes several marks: the client flag, the received-state flag
        // on the game object, and the host's two pointers, one to the client avatar and one to its
        // game object. An avatar from plain Make() gets none of them here.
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
    // The last two rows are fatigued like the first and differ from it in a single condition each,
    // so an empty chat there can be put down to that condition.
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
        // Cleared after the health change, so texts raised by the death itself or by an earlier
        // row are not compared.
        hud.Clear();
        // The flag is written straight into the model and the event is sent by hand. The event
        // carries no value, so the avatar has to read the new state from the flag; the flag must
        // therefore be set first.
        generic.mAvatarFlags = c.fatigued ? generic.mAvatarFlags | Avatar::kAvatarFatigued
                                          : generic.mAvatarFlags & ~Avatar::kAvatarFatigued;
        avatar.NotifyObjectChanged(GameObjectEvent(&generic, kEventFatiguedChanged));
        EXPECT_EQ(hud.chat, c.chat);
    }
}

TEST_F(ClientAvatarEventsTest, AnAvatarArrivingDeadLiesStillAndTheDeathViewIsOnlyTheControlledOnes)
{
    OpenClientAvatar& other = Make();
    // The health is already zero when the state arrives, which is the case of meeting a body and
    // not of seeing a death.
    AvatarOf(other).SetHealth(0.0f);
    other.NotifyObjectChanged(GameObjectEvent(other.GetGameObject(), kEventStateReceivedChanged));
    EXPECT_EQ(other.m_currentAnimation, -1) << "no death animation";

    other.NotifyObjectChanged(GameObjectEvent(other.GetGameObject(), kEventObjectDestroyed));
    // 5.0 is the value that stays when no death view starts; the controlled player's death below
    // brings it to 0.72.
    EXPECT_FLOAT_EQ(other.m_deathView[1], 5.0f) << "another soldier's death darkens nothing";
    OpenClientAvatar& player = Player();
    AvatarOf(player).SetHealth(0.0f);
    player.NotifyObjectChanged(GameObjectEvent(player.GetGameObject(), kEventObjectDestroyed));
    EXPECT_FLOAT_EQ(player.m_deathView[1], 0.72f);
}

TEST_F(ClientAvatarEventsTest, AServerSearchStateIsNotEchoedAndTheNextLocalOneIs)
{
    // The avatar is the player's own, so a change made locally has to go out to the server.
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
    // The model still stands at rank, so a value one lower is taken as the rank before the rise.
    // The same value in the event above means no rise and leaves the cues empty.
    avatar.NotifyObjectChanged(IntValueEvent(&generic, kEventBattleRankChanged, rank - 1));
    EXPECT_THAT(avatarHost.musicCues, ElementsAre(3));
}

TEST_F(ClientAvatarEventsTest, ThePulledPinSendsTheGrenadeStateOfTheControlledAvatar)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    for (int32_t state : {0, 1, 2, 3}) {
        // The state is set in the model before the event, which does not carry it. Four states
        // pass through and two messages come out, so not every state is sent.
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
    // The types 10 and -1 probe both sides of the catalogue. Each must leave one log line, with no
    // effect flag and no chat text.
    avatar.NotifyObjectChanged(ImplantEvent(&generic, kEventImplantActiveChanged, 0, 10, true));
    avatar.NotifyObjectChanged(ImplantEvent(&generic, kEventImplantActiveChanged, 0, -1, true));
    EXPECT_EQ(avatar.GetEffectFlags(), 0u);
    EXPECT_TRUE(hud.chat.empty());
    EXPECT_EQ(log.Lines().size(), 2u);
    // The counterpart with a type the catalogue knows: the same event with 8 raises the silent-run
    // flag and writes one text, so the silence above is due to the type.
    avatar.NotifyObjectChanged(ImplantEvent(&generic, kEventImplantActiveChanged, 0, 8, true));
    EXPECT_NE(avatar.GetEffectFlags() & AvatarFlags::kEffectSilentRun, 0u);
    EXPECT_EQ(hud.chat.size(), 1u);
}

TEST_F(ClientAvatarEventsTest, TheArrivedStateTakesTheDesiredHolsterOrLogsWhyNot)
{
    struct Case {
        const char* name;
        int32_t holster;
        bool held;
        // The start of the expected log line as a printf format, or nullptr where nothing may be
        // logged.
        const char* logged;
    };
    const Case cases[] = {
        {"a pistol in the holster", 0, true, nullptr},
        {"an empty holster", 3, false, "Guid %d, mDesiredHeldWeaponHolster is 3 but there is no item"},
        {"a holster out of range", 99, false,
         "Guid %d, mDesiredHeldWeaponHolster is 99 but there is no item"},
        {"not an inventory object", 1, false, "Guid %d, item %d in mDesiredHeldWeaponHolster 1 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::CapturingLogSink log;
        OpenClientAvatar& avatar = Make();
        Avatar& generic = AvatarOf(avatar);
        GameObject* pistol = Create("pistol");
        ASSERT_TRUE(generic.AddChild(pistol, 0));
        // Slot 1 is meant for something that cannot be held, which the last row then asks for.
        GameObject* crate = Create("buggy");
        generic.AddChild(crate, 1);
        // The wish is only noted here; it takes effect when the state-received event arrives on
        // the next line.
        avatar.m_desiredHeldWeaponHolster = c.holster;
        avatar.NotifyObjectChanged(GameObjectEvent(&generic, kEventStateReceivedChanged));
        EXPECT_EQ(generic.GetHeldObject() == pistol, c.held);
        EXPECT_EQ(avatar.m_currentHolster, c.held ? 0 : -1);
        // The wish is used up whether or not it could be met, so a later event does not try it
        // again.
        EXPECT_EQ(avatar.m_desiredHeldWeaponHolster, -1);
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        char expected[160];
        // Both guids are passed for every row. The formats with a single %d use the first, and
        // printf rules let the surplus argument be ignored.
        std::snprintf(expected, sizeof expected, c.logged, static_cast<int>(generic.GetGuid()),
                      static_cast<int>(crate->GetGuid()));
        // rfind with position 0 matches at the start alone, so this is a prefix test and the rest
        // of the message may be worded freely.
        EXPECT_EQ(log.Lines()[0].text.rfind(expected, 0), 0u) << log.Lines()[0].text;
        EXPECT_EQ(log.Lines()[0].category, "ClientAvatar");
    }
}

TEST_F(ClientAvatarEventsTest, TheHeldItemMovedToAnotherSlotIsNoLongerHeld)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    GameObject* pistol = Create("pistol");
    ASSERT_TRUE(generic.AddChild(pistol, 0));
    // The pistol becomes held through the arrived state, as in play, so that m_currentHolster is
    // set along with the held object.
    avatar.m_desiredHeldWeaponHolster = 0;
    avatar.NotifyObjectChanged(GameObjectEvent(&generic, kEventStateReceivedChanged));
    ASSERT_EQ(generic.GetHeldObject(), pistol);

    // The pistol remains a child of the avatar and just moves from slot 0 to slot 2. That alone
    // must clear both the held object and the current holster.
    generic.ChangeChildSlotIndex(pistol, 2);
    EXPECT_EQ(generic.GetHeldObject(), nullptr);
    EXPECT_EQ(avatar.m_currentHolster, -1);
}

// The held weapon's seeking and lock tones as 2D loops from a pack, over a recording sound library.
class ClientAvatarTargetingToneTest : public ClientAvatarEventsTest {
protected:
    void SetUp() override
    {
        // Remembered because the next line moves the whole process into the temporary directory;
        // TearDown goes back to it.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        auto pack = GetPackFactory()->NewBuilder("tones", 2);
        for (const char* name : {"seek.wav", "lock.wav"}) {
            // The content is a short header word and 200 filler bytes, enough for a pack entry,
            // since the recording library notes calls and the test compares those and no sound.
            dir.Write(name, "RIFF" + std::string(200, '\x10'));
            pack->AddFile(InternedName(name), dir.File(name));
        }
        // The pack has to be written before the database opens it by name on the next line.
        pack->Write();
        DatabaseManager::Instance()->OpenPack("tones", dir.Path().c_str());
        audio = std::make_unique<Audio>(library, audioHost);
        host.audio = audio.get();
        // The two tones have different volumes, 0.4 and 0.7, so a recorded volume tells which one
        // was started.
        definitions.Define("launcher")
            .Set("type", "weapon")
            .Set("sound_seeking", "seek.wav 0.4 30")
            .Set("sound_lock", "lock.wav 0.7 30");
    }
    // The order matters. The launcher's raw pointer is cleared before its weapon is freed, and the
    // avatars are dropped while the audio still exists. The sound library is a member and so
    // outlives the Audio built on it.
    void TearDown() override
    {
        if (weapon != nullptr)
            weapon->GetGameObject()->mClientObject = nullptr;
        weapon.reset();
        // Ends because Drop takes the avatar out of the list; it is called on the last entry until
        // none is left.
        while (!avatars.empty())
            Drop(*avatars.back());
        audio.reset();
        DatabaseManager::Destroy();
        // Leaves the temporary directory before the dir member is destroyed, which happens after
        // TearDown.
        platform::ChangeDirectory(m_start);
    }
    // The player's avatar holding the launcher, with its client weapon.
    OpenClientAvatar& Holding()
    {
        OpenClientAvatar& avatar = Player();
        GameObject* launcher = Create("launcher");
        // The fixture owns the record and the weapon gets a raw pointer to it, so the record has
        // to stay alive as long as the weapon does.
        weaponRecord = definitions.Load<ClientWeaponProperties>("launcher");
        weapon = std::make_unique<ClientWeapon>(launcher, weaponRecord.get());
        launcher->mClientObject = weapon.get();
        AvatarOf(avatar).AddChild(launcher, 0);
        AvatarOf(avatar).SetHeldObject(launcher);
        return avatar;
    }
    // The sound library's calls that begin with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : library.Calls())
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
        return calls;
    }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    // Declared before weapon: members are destroyed in reverse order, so the weapon would go first
    // even if TearDown had not reset it.
    std::unique_ptr<ClientWeaponProperties> weaponRecord;
    std::unique_ptr<ClientWeapon> weapon;
    std::string m_start;
};

TEST_F(ClientAvatarTargetingToneTest, TheLockToneReplacesTheSeekingToneAndBothEndWithTheState)
{
    OpenClientAvatar& avatar = Holding();
    Avatar& generic = AvatarOf(avatar);
    // Progress value 1 starts the seeking tone and value 2 the lock tone. The counts are totals
    // since the start: 1 play and 0 halts here, then 2 plays and 1 halt, then 2 halts when the
    // state ends.
    avatar.NotifyObjectChanged(StateProgressEvent(&generic, kEventStateProgress, kStateTargeting, 1));
    ASSERT_EQ(Calls("QuickPlay").size(), 1u);
    EXPECT_EQ(Calls("QuickHalt").size(), 0u);
    avatar.NotifyObjectChanged(StateProgressEvent(&generic, kEventStateProgress, kStateTargeting, 2));
    ASSERT_EQ(Calls("QuickPlay").size(), 2u);
    EXPECT_EQ(Calls("QuickHalt").size(), 1u) << "the seeking tone stops for the lock tone";
    EXPECT_NE(Calls("QuickPlay")[1].find(", 0)"), std::string::npos) << "a loop: " << Calls("QuickPlay")[1];
    // 0.7 is the volume in the launcher's sound_lock entry; the seeking tone would show 0.4.
    EXPECT_EQ(Calls("QuickSetVolume").back().find("0.7, 0.5)") != std::string::npos, true)
        << Calls("QuickSetVolume").back();

    avatar.NotifyObjectChanged(StateChangeEvent(&generic, kEventStateChanged, kStateTargeting, false));
    EXPECT_EQ(Calls("QuickHalt").size(), 2u);
    // Another state's value plays nothing.
    avatar.NotifyObjectChanged(StateProgressEvent(&generic, kEventStateProgress, kStateHacking, 1));
    EXPECT_EQ(Calls("QuickPlay").size(), 2u);
}

TEST_F(ClientAvatarEventsTest, TheHeldWeaponsFireModeChangeHoldsTheAvatarsEventsForItsChangeTime)
{
    // The time is in milliseconds: 500 here is the half second that the two updates at the end
    // step across.
    definitions.Define("carbine").Set("type", "weapon").Set("changefiremodetime", "500");
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    GameObject* carbine = Create("carbine");
    // Built from the same definition as the held one, so the two differ in nothing but which of
    // them is held.
    GameObject* spare = Create("carbine");
    ASSERT_TRUE(generic.AddChild(carbine, 0));
    ASSERT_TRUE(generic.AddChild(spare, 1));
    generic.SetHeldObject(carbine);
    // Without this the hold from drawing the carbine would still be on, and the first check below
    // could not tell it from a hold caused by the spare.
    avatar.ReleaseEvents(); // the draw is over
    const auto held = [&] { return (generic.mFlags & GameObject::kFlagEventsHeld) != 0; };

    avatar.NotifyObjectChanged(GameObjectEvent(spare, kEventWeaponFireModeChanged));
    EXPECT_FALSE(held()) << "a weapon in a holster holds nothing";
    avatar.NotifyObjectChanged(GameObjectEvent(carbine, kEventWeaponFireModeChanged));
    EXPECT_TRUE(held());
    // 0.45 s is short of the 0.5 s and the hold stays; the next 0.1 s brings the sum to 0.55 s and
    // ends it.
    avatar.Update(0.45f);
    EXPECT_TRUE(held());
    avatar.Update(0.1f);
    EXPECT_FALSE(held());
}

} // namespace
