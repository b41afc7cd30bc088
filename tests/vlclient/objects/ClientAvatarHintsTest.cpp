// The player's experience hints and the heavy armour's autorun: hints queued by name and shown in queue order
// from the avatar's frame, each earned event reported to the server once; the chat announcer's files; the
// autorun's spin-up, speed ramp and server notices.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/AttributeMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/MessageTypes.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/StubHUD.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/objects/ClientAvatar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The server's action codes of autorun starting and ending.
constexpr int32_t kAutorunOn = 6;
constexpr int32_t kAutorunOff = 7;

// The constructor defines the templates and plugs the recording HUD and message capture into the
// host, then Player() makes the avatar. Tests call the avatar directly and read the outcome from
// hud.chat, hud.shown and comm.sent, so a test that expects an exact list has to start with that
// list empty.
class ClientAvatarHintsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientAvatarHintsTest()
    {
        // A hint's text is found under its event name followed by "_description" in the avatar's
        // own definition: "xpe_a" gives "first hint". The three texts differ so that hud.chat
        // shows the order.
        definitions.Define("trmdef")
            .Set("type", "avatar")
            .Set("xpe_a_description", "first hint")
            .Set("xpe_b_description", "second hint")
            .Set("xpe_c_description", "third hint");
        // These numbers fix the ramp the autorun test expects: from 4 to 8 in 1000 ms is 4 per
        // second, or 0.4 in a step of 0.1 s, and the same when slowing down. Changing one of them
        // changes the expected speeds there.
        definitions.Define("trhev_antipersonnel")
            .Set("armortype", "heavy")
            .Set("walk_forward_speed", "4")
            .Set("run_forward_speed", "8")
            .Set("autorun_init_delay_ms", "500")
            .Set("autorun_acceltime_ms", "1000")
            .Set("autorun_deceltime_ms", "1000");
        // The description is there so that an inactive hint shown by mistake would appear in
        // hud.chat.
        definitions.Define("map_quiet").Set("xp_active", "false").Set("xp_description", "never");
        definitions.Define("crate")
            .Set("type", "generic")
            .Set("xp_sound", "null")
            .Set("xp_description", "a crate");
        host.hud = &hud;
        host.comm = &comm;
        // Reports go out only while connected; the offline test turns this off again before it
        // makes its avatar.
        host.connected = true;
        Start();
    }

    // The player's avatar with its state in and searching for information, as the frame wants it.
    ClientAvatar& Player()
    {
        GameObject* generic = Create("trmdef");
        auto* avatar = dynamic_cast<ClientAvatar*>(generic->mClientObject);
        avatar->SetClientFlags(ClientGameObject::kFlagPlayer, true);
        generic->mFlags |= GameObject::kFlagStateReceived;
        static_cast<Avatar*>(generic)->StartInfoSearch();
        host.controlled = avatar;
        host.playerObject = generic;
        return *avatar;
    }
    // The events reported to the server, in order, each as "avatar object name".
    std::vector<std::string> Reported() const
    {
        std::vector<std::string> lines;
        // Messages of other types unpack to null and are skipped, as are those without events.
        // Only the first event of a message is read.
        for (size_t i = 0; i < comm.sent.size(); ++i)
            if (auto message = comm.Unpacked<AvatarFirstTimeEventMessage>(i);
                message != nullptr && !message->GetEvents().empty())
                lines.push_back(std::to_string(message->GetAvatarGuid()) + " " +
                                std::to_string(message->GetSubject()) + " " + message->GetEvents()[0].Text());
        return lines;
    }
    // Collects the action code of each generic action message, not just the two autorun codes, so
    // an exact match also shows that no other action was sent.
    std::vector<int32_t> AutorunToggles() const
    {
        std::vector<int32_t> actions;
        for (size_t i = 0; i < comm.sent.size(); ++i)
            if (auto message = comm.Unpacked<GenericObjectActionMessage>(i))
                actions.push_back(message->GetActionType());
        return actions;
    }
    // Steps only the hint update. The scheduler's clock stands still, so timed events do not run
    // here.
    static void Frames(ClientAvatar& avatar, int count)
    {
        for (int i = 0; i < count; ++i)
            avatar.UpdateXpHints();
    }
    std::string Guid(ClientAvatar& avatar) const { return std::to_string(avatar.GetGuid()); }

    testkit::RecordingStubHUD hud;
    testkit::CapturingVlComm comm;
};

TEST_F(ClientAvatarHintsTest, QueuedHintsShowInQueueOrderAndEachIsReportedOnce)
{
    ClientAvatar& avatar = Player();
    // The return value is 1 when the hint was queued and 0 when it was not. The queue grows as A,
    // then A B, then A C B, then A A C B.
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_a"), 1);
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_b"), 1);
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_c"), 1);
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_a"), 1) << "a name queued twice stays twice";
    EXPECT_EQ(avatar.GetXpHintQueue().Size(), 4u);
    // Six frames for four entries leave spare ones, in which a hint shown twice would turn up.
    Frames(avatar, 6);
    // The avatar's guid stands twice in each expected line because hints triggered on the avatar
    // have the avatar itself as their subject.
    const std::string g = Guid(avatar);
    // A new entry of the same object goes right after the first: A, A, C, B; the second A is no longer
    // pending and goes without showing.
    EXPECT_THAT(Reported(),
                ElementsAre(g + " " + g + " xpe_a", g + " " + g + " xpe_c", g + " " + g + " xpe_b"));
    EXPECT_THAT(hud.chat, ElementsAre("first hint", "third hint", "second hint"));
    EXPECT_TRUE(avatar.GetXpHintQueue().IsEmpty());
    EXPECT_FALSE(avatar.GetAvatar()->IsXpEventNew(InternedName("xpe_b")));
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_b"), 0) << "an earned event is no longer pending";
}

TEST_F(ClientAvatarHintsTest, WithHintsOffNothingIsQueuedShownOrSentAndTheQueueWaits)
{
    ClientAvatar& avatar = Player();
    avatar.TriggerXpEvent("xpe_a");
    // Clears only the hint bit and leaves the other features on. As xpe_a was queued before this,
    // it is the one entry still waiting below.
    host.engineFeatures = ~kFeatureHelpHints;
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_b"), 0);
    Frames(avatar, 3);
    EXPECT_EQ(avatar.GetXpHintQueue().Size(), 1u);
    EXPECT_THAT(Reported(), IsEmpty());
    EXPECT_THAT(hud.chat, IsEmpty());
    host.engineFeatures = 0xFFFFFFFF;
    // An open pane holds the hint back too.
    host.hudBlocksHints = true;
    Frames(avatar, 2);
    EXPECT_EQ(avatar.GetXpHintQueue().Size(), 1u);
    host.hudBlocksHints = false;
    Frames(avatar, 1);
    EXPECT_EQ(Reported().size(), 1u);
}

TEST_F(ClientAvatarHintsTest, ServerEarnedNullAndInactiveMapHintsNeverShow)
{
    ClientAvatar& avatar = Player();
    avatar.TriggerXpEvent("xpe_a");
    // The server's message of an earned event reaches the avatar as AddFirstTimeEvent.
    avatar.AddFirstTimeEvent(InternedName("xpe_a"));
    // Refused because the event is already earned, even though its earlier entry is still in the
    // queue.
    EXPECT_EQ(avatar.TriggerXpEvent("xpe_a"), 0);
    EXPECT_EQ(avatar.TriggerXpEvent("null"), 0);
    Frames(avatar, 2);
    EXPECT_TRUE(avatar.GetXpHintQueue().IsEmpty()) << "the stale entry went";
    EXPECT_FALSE(avatar.BuildXpHintRecord(InternedName("map_quiet")).active);
    // xpe_b sets no xp_active, so a hint counts as active unless its definition says otherwise.
    EXPECT_TRUE(avatar.BuildXpHintRecord(InternedName("xpe_b")).active);
    EXPECT_EQ(avatar.BuildXpHintRecord(InternedName("xpe_b")).description, InternedName("second hint"));
    avatar.TriggerXpEvent("map_quiet");
    Frames(avatar, 1);
    // This covers xpe_a too: an event the server itself announced as earned is not reported back
    // to it.
    EXPECT_THAT(Reported(), IsEmpty());
    EXPECT_THAT(hud.chat, IsEmpty());
    EXPECT_TRUE(avatar.GetAvatar()->IsXpEventNew(InternedName("map_quiet")))
        << "an inactive hint is not earned";
}

TEST_F(ClientAvatarHintsTest, OfflineAHintIsEarnedWithoutAReport)
{
    host.connected = false;
    ClientAvatar& avatar = Player();
    avatar.TriggerXpEvent("xpe_a");
    Frames(avatar, 1);
    EXPECT_THAT(hud.chat, ElementsAre("first hint"));
    EXPECT_THAT(Reported(), IsEmpty());
    EXPECT_FALSE(avatar.IsXpEventPending(InternedName("xpe_a")));
}

TEST_F(ClientAvatarHintsTest, AnAnnouncerFileRunsAMissingOrUnsafeOneIsReportedAndBothAreEarned)
{
    ClientAvatar& avatar = Player();
    GameObject* crate = Create("crate");
    // The path with ".." is listed as existing, so its refusal below must come from the name and
    // not from a missing file.
    host.announcerFiles = {"intro.say", "../intro.say"};
    const struct {
        const char* name;
        bool runs;
    } cases[] = {{"intro.say", true}, {"gone.say", false}, {"../intro.say", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal and the chat are cleared for each case, but comm.sent is not, so reports are
        // compared with the count taken just before the call.
        journal.clear();
        hud.Clear();
        const size_t reported = Reported().size();
        // No hint frame is run in this test: the script or the chat lines, and the report, come
        // from this call itself.
        avatar.GetAvatar()->NotifyExperienceEvent(crate, InternedName(c.name));
        EXPECT_EQ(Saw(std::string("mission script ") + c.name), c.runs);
        if (c.runs) {
            EXPECT_THAT(hud.chat, IsEmpty());
        } else {
            // Stops the test here if the count is wrong, since both lines are indexed next: the
            // missing-file notice, then the crate's own description.
            ASSERT_EQ(hud.chat.size(), 2u);
            EXPECT_NE(hud.chat[0].find("ChatAnnouncerFileDoesNotExistEx"), std::string::npos) << hud.chat[0];
            EXPECT_EQ(hud.chat[1], "a crate");
        }
        EXPECT_EQ(Reported().size(), reported + 1);
        EXPECT_FALSE(avatar.GetAvatar()->IsXpEventNew(InternedName(c.name)));
        // Announced again, nothing more happens.
        avatar.GetAvatar()->NotifyExperienceEvent(crate, InternedName(c.name));
        EXPECT_EQ(Reported().size(), reported + 1);
    }
}

TEST_F(ClientAvatarHintsTest, AutorunEngagesOnceSpinsUpAndRampsAtTheArmoursRate)
{
    ClientAvatar& avatar = Player();
    avatar.GetAvatar()->SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    // Drops whatever was sent up to here, so that the toggle lists below hold only what autorun
    // sends.
    comm.sent.clear();
    hud.Clear();
    EXPECT_TRUE(avatar.EngageAutorun());
    EXPECT_FALSE(avatar.EngageAutorun());
    EXPECT_THAT(AutorunToggles(), ElementsAre(kAutorunOn)) << "the second engage sends nothing";
    // This bit is set from the engage until autorun has fully ended, so it stays set during the
    // slowdown.
    EXPECT_NE(avatar.GetAvatar()->mAvatarFlags & 0x4000u, 0u);
    EXPECT_THAT(hud.shown, ElementsAre(testing::HasSubstr("AutorunEngage")));

    // A release during the spin-up is refused; the spin-up still ends in acceleration.
    EXPECT_FALSE(avatar.DisengageAutorun(false));
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlAutorunEngaging));
    // Just past the 500 ms of autorun_init_delay_ms.
    scheduler.RunUntil(501);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlAutorunEngaging));
    EXPECT_TRUE(avatar.HasControlFlag(AvatarFlags::kControlAutorunAccelerating));

    // The ramp starts from the current movement speed, which the test sets by hand: 4.0 + 0.4 =
    // 4.4.
    avatar.SetMovementSpeed(4.0f);
    EXPECT_FLOAT_EQ(avatar.GetAutorunSpeed(0.1f), 4.4f);
    // 7.9 + 0.4 would be 8.3; the result is held at the running speed, and reaching it ends the
    // acceleration.
    avatar.SetMovementSpeed(7.9f);
    EXPECT_FLOAT_EQ(avatar.GetAutorunSpeed(0.1f), 8.0f);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlAutorunAccelerating));

    // Released while running, it slows to walking speed and then ends.
    EXPECT_TRUE(avatar.DisengageAutorun(false));
    avatar.SetMovementSpeed(6.0f);
    EXPECT_FLOAT_EQ(avatar.GetAutorunSpeed(0.1f), 5.6f);
    EXPECT_THAT(AutorunToggles(), ElementsAre(kAutorunOn));
    // 4.2 - 0.4 would be 3.8, so the speed is held at walking speed. Reaching it ends autorun
    // inside GetAutorunSpeed, which is why the off notice, the cleared bit and the HUD text all
    // follow from asking for a speed.
    avatar.SetMovementSpeed(4.2f);
    EXPECT_FLOAT_EQ(avatar.GetAutorunSpeed(0.1f), 4.0f);
    EXPECT_THAT(AutorunToggles(), ElementsAre(kAutorunOn, kAutorunOff));
    EXPECT_EQ(avatar.GetAvatar()->mAvatarFlags & 0x4000u, 0u);
    EXPECT_THAT(hud.shown.back(), testing::HasSubstr("AutorunDisengage"));
}

TEST_F(ClientAvatarHintsTest, AnImmediateDisengageEndsTheSpinUpAtOnce)
{
    ClientAvatar& avatar = Player();
    avatar.GetAvatar()->SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    ASSERT_TRUE(avatar.EngageAutorun());
    // With true the release is accepted even during the spin-up, where false is refused.
    EXPECT_TRUE(avatar.DisengageAutorun(true));
    // Runs well past the 500 ms spin-up: an event left over from it would have started the
    // acceleration by now.
    scheduler.RunUntil(1000);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlAutorunAccelerating |
                                       AvatarFlags::kControlAutorunEngaging));
    EXPECT_EQ(avatar.GetAvatar()->mAvatarFlags & 0x4000u, 0u);
    EXPECT_TRUE(avatar.EngageAutorun()) << "autorun can start again";
}

} // namespace
