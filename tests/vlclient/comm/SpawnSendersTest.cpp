// The typed senders of spawning, the player search, chat, bug reports and the voice host.
#include "SenderFixture.h"

#include "messages/ActionMessages.h"
#include "messages/BugReportMessage.h"
#include "messages/ChatMessages.h"
#include "messages/PlayerSearchMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SpawnMessages.h"
#include "testkit/vlclient/StubHUD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace sendertest;

// Checks the senders of this group in three ways: exact bytes and delivery flag through the
// fixture's table, fields unpacked again from captured bytes, and the routing of chat between
// server and HUD. Packed needs an lvalue, so Built takes a temporary message by forwarding
// reference and passes it on under its name, which lets a table row construct its expected message
// in place. The HUD stub keeps channel and text of each chat line in order of arrival.
template <class M> Bytes Built(M&& message)
{
    return Packed(message);
}

class ChatHud final : public testkit::StubHUD {
public:
    void AddChatMessage(ChatMessage& message) override
    {
        lines.push_back({message.GetChannel(), message.GetWideText()});
    }
    std::vector<std::pair<int32_t, std::u16string>> lines;
};

using SpawnSendersTest = SenderTest;

TEST_F(SpawnSendersTest, EachSenderPacksItsMessageWithItsDelivery)
{
    BugReportMessage::Record report;
    report.versionMajor = 1;
    report.versionMinor = 2;
    report.versionText = "b";
    report.bugType = 3;
    report.repeat = 1;
    report.location = 0;
    report.position = {1.0f, 2.0f, 3.0f};
    report.summary = u"door";
    report.description = u"stuck";
    // Eight characters over the 32 that the zone name keeps, so the row that uses it expects a
    // name cut to 32 and not a refused send.
    const std::string longZone(40, 'z');

    // The lambdas capture the report and the long name by reference and run twice, once for the
    // bytes and once during playback, so both locals must outlive this call. Literal byte rows pin
    // the layout itself: 0x0102 goes out low byte first, as 0x02, 0x01.
    ExpectRows({
        {"ReleaseAvatarRequest",
         [&] { comm.SendReleaseAvatarRequest(0x0102); },
         {{{0xAC, 0x02, 0x01}, true}}},
        {"SpawnRequest", [&] { comm.SendSpawnRequest(3); }, {{Built(SpawnRequestMessage(0, 3, 0)), true}}},
        {"DropPodLaunch",
         [&] { comm.SendDropPodLaunch(7, "sanctuary", 1000, 2000); },
         {{Built(DropPodLaunchMessage(7, "sanctuary", 1000, 2000)), true}}},
        {"DropPodLaunch long zone",
         [&] { comm.SendDropPodLaunch(7, longZone, 1, 2); },
         {{Built(DropPodLaunchMessage(7, std::string(32, 'z'), 1, 2)), true}}},
        {"AvatarSearchState",
         [&] { comm.SendAvatarSearchState(9, true); },
         {{Built(AvatarSearchStateMessage(9, true)), true}}},
        {"AvatarSearchCriteria",
         [&] {
             comm.SendAvatarSearchCriteria(9, {0, 9, 1, 2});
         },
         {{Built(AvatarSearchCriteriaMessage(9, {0, 9, 1, 2})), true}}},
        {"AvatarSearchRequest",
         [&] { comm.SendAvatarSearchRequest(9); },
         {{Built(AvatarSearchRequestMessage(9)), true}}},
        // Channel 5 in 7 bits, the wide flag, an empty name, then "hi" in 16-bit units.
        {"Chat",
         [&] { comm.SendChat(5, u"hi"); },
         {{{0x12, 0x0B, 0x80, 0x82, 0x68, 0x00, 0x69, 0x00}, true}}},
        {"BugReport", [&] { comm.SendBugReport(report); }, {{Built(BugReportMessage(report)), true}}},
        {"Message139",
         [&] { comm.SendMessage139(9, InternedName("medkit")); },
         {{Built(AddInventoryRequestMessage(9, InternedName("medkit"))), true}}},
        {"GenericAction", [&] { comm.SendGenericAction(); }, {{{0xA7, 0x80}, true}}},
        {"VoiceHostRequest",
         [&] { comm.SendVoiceHostRequest(3784); },
         {{Built(VoiceHostRequestMessage(3784)), true}}},
        {"VoiceHostRequestText",
         [&] { comm.SendVoiceHostRequestText("10.0.0.2", 3784); },
         {{Built(VoiceHostRequestMessage("10.0.0.2", 3784)), true}}},
        {"VoiceHostKill", [&] { comm.SendVoiceHostKill(); }, {{{0xB0}, true}}},
    });
}

// The table compares against messages built by the same classes, so a field in the wrong place
// could match on both sides. Here the captured bytes are unpacked and each getter is checked
// against the argument that was sent.
TEST_F(SpawnSendersTest, FieldsReadBackAsTheReceiverSeesThem)
{
    comm.SendSpawnRequest(3);
    comm.SendDropPodLaunch(7, std::string(40, 'z'), 0xFFFFFFFFu, 5);
    comm.SendVoiceHostRequest(3784);
    comm.SendVoiceHostRequestText("10.0.0.2", 3784);
    ASSERT_EQ(comm.sent.size(), 4u);

    const auto spawn = Unpacked<SpawnRequestMessage>(comm.sent[0].bytes);
    EXPECT_EQ(spawn->GetGuid(), 0);
    EXPECT_EQ(spawn->GetSpawnOption(), 3);
    EXPECT_EQ(spawn->GetSpawnGuid(), 0);

    const auto pod = Unpacked<DropPodLaunchMessage>(comm.sent[1].bytes);
    EXPECT_EQ(pod->GetZoneName(), std::string(32, 'z'));
    EXPECT_EQ(pod->GetTargetX(), 0xFFFFFFFFu);
    // The sender takes no variant, and the receiver reads its absence as -1.
    EXPECT_EQ(pod->GetVariant(), -1);

    // The request for a host here is 40 bits.
    EXPECT_EQ(comm.sent[2].bytes.size(), 5u);
    const auto here = Unpacked<VoiceHostRequestMessage>(comm.sent[2].bytes);
    // The two voice host calls differ in the remote flag: without an address it is false and the
    // address reads back empty, with one it is true and both address and port survive.
    EXPECT_FALSE(here->GetRemote());
    EXPECT_EQ(here->GetAddress(), "");
    const auto there = Unpacked<VoiceHostRequestMessage>(comm.sent[3].bytes);
    EXPECT_TRUE(there->GetRemote());
    EXPECT_EQ(there->GetAddress(), "10.0.0.2");
    EXPECT_EQ(there->GetPort(), 3784u);
}

TEST_F(SpawnSendersTest, ChatOnChannelZeroOrOfflineOnlyReachesTheHud)
{
    ChatHud hud;
    comm.SetTargets({.hud = &hud});

    comm.SendChat(0, u"note to self");
    // Any channel falls back to the HUD once the connection is down. Channel 5 proves it, since
    // the same channel goes to the server further down.
    comm.connected = false;
    comm.SendChat(5, u"nobody hears");
    EXPECT_TRUE(comm.sent.empty());
    EXPECT_EQ(comm.GetBytesSent(), 0);
    EXPECT_TRUE(upstream->Records().empty());
    const std::vector<std::pair<int32_t, std::u16string>> shown = {{0, u"note to self"},
                                                                   {5, u"nobody hears"}};
    EXPECT_EQ(hud.lines, shown);

    // Connected, any other channel goes to the server and not to the HUD.
    comm.connected = true;
    comm.SendChat(5, u"hello");
    ASSERT_EQ(comm.sent.size(), 1u);
    EXPECT_EQ(Unpacked<ChatMessage>(comm.sent[0].bytes)->GetWideText(), u"hello");
    // Still the two lines from before, so the connected send was not echoed locally.
    EXPECT_EQ(hud.lines.size(), 2u);

    // Without a HUD the line is dropped.
    comm.SetTargets({});
    comm.SendChat(0, u"lost");
    // The count stays at one: a missing HUD does not turn a channel 0 line into a server message.
    EXPECT_EQ(comm.sent.size(), 1u);
}

} // namespace
