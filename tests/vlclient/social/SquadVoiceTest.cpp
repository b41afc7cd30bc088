// The squad manager's voice share: hosting, ending and joining with their chat lines and requests, the
// server's voice host notices, the voice client's events and the members' voice flags, and the squad list's
// voice status.
#include "SquadVoiceFixture.h"

#include "messages/ActionMessages.h"
#include "messages/ServiceMessages.h"
#include "testkit/CapturingLogSink.h"
#include "ui/widgets/UIButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace voicetest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The tests drive the squad manager with script as the voice control, comm as the record of
// messages to the world server and world as the way to the voice client. They count on Lines()
// handing over only what was printed since it was last asked, so each check sees the lines of its
// own step.
class SquadVoiceTest : public SquadVoiceFixture {
protected:
    // The host request sent last, as the server reads it: "remote port address".
    std::string HostRequest()
    {
        // The null test comes first, so back() is reached only once something was sent. A host
        // request followed by another message also reads as "none", which keeps a check from
        // passing on an older request.
        auto request = comm.Last<VoiceHostRequestMessage>();
        if (request == nullptr || comm.Types().back() != 175)
            return "none";
        return std::to_string(request->GetRemote()) + " " + std::to_string(request->GetPort()) + " " +
               request->GetAddress();
    }
};

// Each row builds its own squad and host, makes one request and compares the printed lines, the
// message types and the pending flag. A refusal prints its reason and sends nothing; an accepted
// request sends its message and prints nothing.
TEST_F(SquadVoiceTest, HostAndKillRequestsPrintTheirRefusals)
{
    struct Case {
        const char* name;
        bool squad;
        int32_t hostSlot; // -1: no voice host
        std::function<void(SquadManager&)> request;
        std::vector<std::string> lines;
        // Type 175 is the request to host and 176 the request to end hosting; an empty list means
        // nothing left the client.
        std::vector<int> sent;
    };
    // The returned lambdas capture by copy, because they run in the loop below, after the
    // parameters they were made from are gone.
    const auto host = [](uint32_t port) { return [port](SquadManager& m) { m.HostVoice(port); }; };
    const auto remote = [](std::string address, uint32_t port) {
        return [address, port](SquadManager& m) { m.HostRemoteVoice(address, port); };
    };
    const auto kill = [](SquadManager& m) { m.KillVoiceHost(); };
    // Slot 0 is the player's own and slot 1 another member's, so the same kill sends 176 for slot
    // 0 and is refused for slot 1. Port 70000 must be refused rather than cut to 16 bits, where it
    // would become 4464.
    const Case cases[] = {
        {"host without a squad", false, -1, host(37000), {"(@VoiceErrorHostNoSquad)"}, {}},
        {"host with a host", true, 1, host(37000), {"(@VoiceErrorHostHostExists)"}, {}},
        {"host at port 0", true, -1, host(0), {"(@VoiceErrorHostUnknown)"}, {}},
        {"host beyond 16 bits", true, -1, host(70000), {"(@VoiceErrorHostUnknown)"}, {}},
        {"remote without a squad", false, -1, remote("10.0.0.2", 37000), {"(@VoiceErrorHostNoSquad)"}, {}},
        {"remote with a host", true, 0, remote("10.0.0.2", 37000), {"(@VoiceErrorHostHostExists)"}, {}},
        {"remote at a bad address", true, -1, remote("10.0.0.2;x", 37000), {"(@VoiceErrorHostUnknown)"}, {}},
        {"kill without a squad", false, -1, kill, {"(@VoiceErrorHostKillNoSquad)"}, {}},
        {"kill without a host", true, -1, kill, {"(@VoiceErrorHostKillNotHost)"}, {}},
        {"kill of another's host", true, 1, kill, {"(@VoiceErrorHostKillNotHost)"}, {}},
        {"kill of the own host", true, 0, kill, {}, {176}},
        // Last: the request leaves hosting pending.
        {"remote", true, -1, remote("voice.example-1.net", 5000), {}, {175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one manager. Without the reset, "remote without a squad" would still find
        // the squad of the row before it.
        squads->ResetSquad();
        if (c.squad)
            FormSquad();
        if (c.hostSlot >= 0)
            NameHost(c.hostSlot);
        Forget();
        c.request(*squads);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(comm.Types(), c.sent);
        // Only a host request that was sent waits for an answer; the kill that sends 176 leaves
        // the flag down, as the refusals do.
        EXPECT_EQ(squads->IsHostingPending(), c.sent == std::vector<int>{175});
    }
    EXPECT_EQ(HostRequest(), "1 5000 voice.example-1.net");
    EXPECT_THAT(script.calls, IsEmpty()) << "no server is started for a remote host";
}

// Follows one hosting from the request through being named host and joining to the kill. HostVoice
// is tried again at the first two stages and refused both times, with a different line as the
// reason changes.
TEST_F(SquadVoiceTest, HostingTwiceBeforeAndAfterTheServerNamesTheHost)
{
    FormSquad();
    squads->HostVoice(37000);
    EXPECT_THAT(Lines(), IsEmpty());
    EXPECT_EQ(HostRequest(), "0 37000 ");
    EXPECT_TRUE(squads->IsHostingPending());
    EXPECT_NE(voice->GetFlags() & VoiceClient::kServerRunning, 0u);

    // Before the server answers, the running server refuses a second start.
    comm.sent.clear();
    squads->HostVoice(37000);
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceErrorHostUnknown)"));
    EXPECT_THAT(comm.Types(), IsEmpty());

    // The server names the player the host: no invitation to the player's own server.
    squads->HandleVoiceHostInfo(0, "10.0.0.7", 37000);
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceHostStarted)"));
    EXPECT_FALSE(InvitationShown());
    EXPECT_TRUE(squads->IsLocalPlayerVoiceHost());
    // The own server is still running here, yet the line is the one for an existing host: that
    // check comes before the attempt to start a server.
    squads->HostVoice(37000);
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceErrorHostHostExists)"));
    EXPECT_THAT(comm.Types(), IsEmpty());

    // The server's acceptance joins the player to the own server, once.
    squads->ReconnectVoice();
    EXPECT_FALSE(squads->IsHostingPending());
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceConnecting)"));
    EXPECT_THAT(script.calls, testing::Contains("SetServerAddress 10.0.0.7"));
    script.calls.clear();
    // The first call took the pending flag down, so a repeated acceptance can't connect a second
    // time.
    squads->ReconnectVoice();
    EXPECT_THAT(script.calls, IsEmpty()) << "no host request is pending";

    // Killing stops the server and tells the world server.
    squads->KillVoiceHost();
    EXPECT_EQ(voice->GetFlags() & VoiceClient::kServerRunning, 0u);
    EXPECT_THAT(comm.Types(), ElementsAre(176));
}

// StopVoiceServer has to undo both things HostVoice set up, the running process and the pending
// flag. With the flag left up, a later ReconnectVoice would try to join a server that is gone.
TEST_F(SquadVoiceTest, RefusedHostRequestStopsTheServer)
{
    FormSquad();
    squads->HostVoice(4000);
    ASSERT_TRUE(squads->IsHostingPending());
    squads->StopVoiceServer();
    EXPECT_FALSE(squads->IsHostingPending());
    EXPECT_EQ(voice->GetFlags() & VoiceClient::kServerRunning, 0u);
    squads->ReconnectVoice();
    EXPECT_THAT(Lines(), IsEmpty()) << "no connection without a pending request";
}

// The printed line and the pending flag both follow from what the client answers to Connect. An
// existing connection leaves the join pending just as a new one does; the client's own connect
// event is what ends it.
TEST_F(SquadVoiceTest, ConnectPrintsByTheClientsAnswer)
{
    struct Case {
        const char* name;
        std::vector<std::string> failing; // control calls that fail
        bool connected;                   // already connected
        bool connects;                    // Connect leaves the control connected
        std::vector<std::string> lines;
        bool pending;
    };
    // "connect refused" fails the Connect call itself, while "no connection" lets the call succeed
    // but leaves the control unconnected. The player gets the same line for both.
    const Case cases[] = {
        {"connecting", {}, false, true, {"(@VoiceConnecting)"}, true},
        {"already connected", {}, true, true, {"(@VoiceConnected)"}, true},
        {"connect refused", {"Connect"}, false, true, {"(@VoiceErrorConnectFailed)"}, false},
        {"no connection", {}, false, false, {"(@VoiceErrorConnectFailed)"}, false},
        {"handshake", {"CompleteConnection"}, false, true, {"(@VoiceErrorConnectHandshakeFailed)"}, false},
    };
    FormSquad();
    NameHost(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.failing = {c.failing.begin(), c.failing.end()};
        // Set anew for each row, because a Connect that worked in an earlier row leaves the
        // control connected.
        script.connected = c.connected;
        script.connectConnects = c.connects;
        script.calls.clear();
        squads->ConnectVoice();
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(squads->IsJoiningPending(), c.pending);
        // Address, port and user name reach the control before anything else, even when it is
        // already connected. Only these three calls are compared, since what follows depends on
        // the row.
        EXPECT_THAT(std::vector<std::string>(script.calls.begin(), script.calls.begin() + 3),
                    ElementsAre("SetServerAddress 10.0.0.9", "SetServerPort 37001", "SetUserName Ann"));
    }

    // An uninitialised client, no squad, no host; and outside the squad nothing at all.
    VoiceClient idle(FakeVoiceSetup(script));
    // The manager takes its client from world at each use, so swapping the pointer is enough. It
    // is set back below, before idle goes out of scope.
    world.voice = &idle;
    squads->ConnectVoice();
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceErrorInitializeFailed)"));
    EXPECT_FALSE(squads->IsJoiningPending());
    world.voice = voice.get();
    squads->HandleVoiceHostInfo(-1, "", 0);
    Forget();
    squads->ConnectVoice();
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceErrorConnectNoHost)"));
    squads->ResetSquad();
    // Squad and host are both missing now, and the line names the squad: that check comes first.
    squads->ConnectVoice();
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceErrorConnectNoSquad)"));
}

TEST_F(SquadVoiceTest, AnErrorEndsTheJoinUnderWay)
{
    FormSquad();
    NameHost(1);
    script.connectConnects = true;
    squads->ConnectVoice();
    ASSERT_TRUE(squads->IsJoiningPending());
    Lines();
    // The fields are event kind, user id, error code and text. Kind 201 is an error, code 105
    // turns into VOICE_ERROR_WAVEOUT_CREATE, and U+4E2D, which has no Latin-1 byte, comes out as a
    // question mark.
    script.events.push_back({201, 0, 105, u"no device \u4e2d"});
    voice->PumpEvents();
    EXPECT_THAT(Lines(), ElementsAre("VoiceError VOICE_ERROR_WAVEOUT_CREATE no device ?"));
    EXPECT_FALSE(squads->IsJoiningPending());
}

TEST_F(SquadVoiceTest, HostNoticesSetTheHostAndOfferToJoin)
{
    FormSquad();
    ClientSquad& squad = *squads->GetSquad();
    EXPECT_THAT(VoiceStatus(), ElementsAre("O", "O", "O")) << "no host";

    // The host is gone while there is none: only the rows are refreshed.
    squads->HandleVoiceHostInfo(-1, "", 0);
    EXPECT_THAT(Lines(), IsEmpty());

    // An empty slot takes the address and port, names no host and prints nothing.
    squads->HandleVoiceHostInfo(5, "10.0.0.5", 4005);
    EXPECT_THAT(Lines(), IsEmpty());
    EXPECT_EQ(squad.GetVoiceHostSlot(), Squad::kNoVoiceHost);
    EXPECT_EQ(squad.GetVoiceHostAddress(), "10.0.0.5");
    EXPECT_EQ(squad.GetVoicePort(), 4005);
    EXPECT_FALSE(InvitationShown());

    // Addresses and ports that are no place to connect to change nothing.
    testkit::CapturingLogSink log;
    // Ports 0 and 65536 lie just outside the range 1 to 65535. The addresses fail for being empty,
    // holding a blank or a colon, having a number above 255 or an empty label, or being 256
    // characters long.
    for (const auto& [address, port] :
         std::vector<std::pair<std::string, int32_t>>{{"10.0.0.9", 0},
                                                      {"10.0.0.9", 65536},
                                                      {"", 4000},
                                                      {"a b", 4000},
                                                      {"1.2.3.256", 4000},
                                                      {"host:99", 4000},
                                                      {"x..y", 4000},
                                                      {std::string(256, 'a'), 4000}}) {
        SCOPED_TRACE(address.substr(0, 20) + " " + std::to_string(port));
        squads->HandleVoiceHostInfo(1, address, port);
        EXPECT_THAT(Lines(), IsEmpty());
        EXPECT_EQ(squad.GetVoiceHostSlot(), Squad::kNoVoiceHost);
        EXPECT_EQ(squad.GetVoiceHostAddress(), "10.0.0.5");
        EXPECT_FALSE(InvitationShown());
    }
    EXPECT_TRUE(log.Contains("ignored a voice host"));

    // Another member hosts: the offer to join shows, and its Accept joins.
    squads->HandleVoiceHostInfo(1, "voice-2.example.net", 4001);
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceHostStarted)"));
    EXPECT_TRUE(InvitationShown());
    EXPECT_EQ(squad.GetVoiceHostSlot(), 1);
    // With a host named, the status changes from "O" to empty: there is a server to join, but no
    // member is on it yet.
    EXPECT_THAT(VoiceStatus(), ElementsAre("", "", ""));
    Find<UIButton>("AcceptVoiceInvitation.AcceptButton")->Press();
    EXPECT_FALSE(InvitationShown());
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceConnecting)"));
    EXPECT_THAT(script.calls, testing::Contains("SetServerAddress voice-2.example.net"));
}

// The notice with slot -1 has to clean up for a guest, who is disconnected, and for the host,
// whose server process is stopped. The second half depends on the first: HostVoice would be
// refused if the old host were still set.
TEST_F(SquadVoiceTest, HostGoneLeavesVoiceAndStopsTheOwnServer)
{
    FormSquad();
    NameHost(1);
    ASSERT_TRUE(InvitationShown());
    JoinVoice({{1, u"Ann"}, {2, u"Bob"}});
    ASSERT_TRUE(squads->IsLocalPlayerInVoice());

    squads->HandleVoiceHostInfo(-1, "", 0);
    EXPECT_FALSE(InvitationShown());
    EXPECT_THAT(script.calls, testing::Contains("Disconnect"));
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceHostKilled)"));
    EXPECT_FALSE(squads->HasVoiceHost());
    EXPECT_THAT(VoiceStatus(), ElementsAre("O", "O", "O"));

    // The player's own hosting ends with the server.
    squads->HostVoice(37000);
    NameHost(0, "10.0.0.7", 37000);
    ASSERT_NE(voice->GetFlags() & VoiceClient::kServerRunning, 0u);
    squads->HandleVoiceHostInfo(-1, "", 0);
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceHostKilled)"));
    EXPECT_EQ(voice->GetFlags() & VoiceClient::kServerRunning, 0u);
}

// The player's own connect event makes the manager set the members' flags from the control's user
// list, comparing names exactly. Ann and Bob match, "carl" does not match Carl, and Zed belongs to
// no member.
TEST_F(SquadVoiceTest, ConnectedUsersMarkTheMembersOnTheServer)
{
    FormSquad();
    NameHost(1);
    // A user named like a member in other letter case is not that member.
    script.users = {{1, u"Ann"}, {2, u"Bob"}, {3, u"carl"}, {4, u"Zed"}};
    squads->ConnectVoice();
    Forget();
    script.events.push_back({202, script.ownId, 0, u"Ann"});
    voice->PumpEvents();
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceConnectSuccess)"));
    EXPECT_FALSE(squads->IsJoiningPending());
    EXPECT_TRUE(Member(kAnn).IsVoiceConnected());
    EXPECT_TRUE(Member(kBob).IsVoiceConnected());
    EXPECT_FALSE(Member(kCarl).IsVoiceConnected());
    EXPECT_THAT(VoiceStatus(), ElementsAre("N", "N", ""));
    ASSERT_THAT(comm.Types(), ElementsAre(167));
    EXPECT_EQ(comm.Last<GenericActionMessage>()->GetActionType(), GenericActionMessage::kVoiceConnected);

    // A later list clears a member who is no longer on it.
    script.users = {{1, u"Ann"}};
    script.events.push_back({202, script.ownId, 0, u"Ann"});
    voice->PumpEvents();
    EXPECT_THAT(VoiceStatus(), ElementsAre("N", "", ""));
}

TEST_F(SquadVoiceTest, RemoteUsersFollowTheirMemberByNameInAnyCase)
{
    FormSquad();
    NameHost(1);
    JoinVoice({{1, u"Ann"}});
    // Kinds 202 and 203 are connect and disconnect, 204 and 205 the start and stop of talking. Ids
    // 2 and 3 differ from the own id, so these users are remote. The "%s" must come out unchanged,
    // which shows that names are not used as format strings.
    script.events = {{202, 2, 0, u"CARL"}, {204, 2, 0, u"carl"}, {202, 3, 0, u"Zed %s"}};
    voice->PumpEvents();
    EXPECT_THAT(Lines(), ElementsAre("VoiceRemoteConnected CARL", "VoiceRemoteConnected Zed %s"));
    EXPECT_TRUE(Member(kCarl).IsVoiceConnected());
    EXPECT_TRUE(Member(kCarl).IsTalking());
    EXPECT_FALSE(Member(kBob).IsVoiceConnected());
    EXPECT_THAT(VoiceStatus(), ElementsAre("N", "", "N"));

    script.events = {{205, 2, 0, u"Carl"}, {203, 2, 0, u"Carl"}};
    voice->PumpEvents();
    EXPECT_THAT(Lines(), ElementsAre("VoiceRemoteDisconnected Carl"));
    EXPECT_FALSE(Member(kCarl).IsTalking());
    EXPECT_FALSE(Member(kCarl).IsVoiceConnected());
    EXPECT_THAT(VoiceStatus(), ElementsAre("N", "", ""));

    // The player's own voice marks the player's member.
    script.events = {{204, script.ownId, 0, u"Ann"}};
    voice->PumpEvents();
    EXPECT_TRUE(Member(kAnn).IsTalking());
    script.events = {{205, script.ownId, 0, u"Ann"}};
    voice->PumpEvents();
    EXPECT_FALSE(Member(kAnn).IsTalking());
}

TEST_F(SquadVoiceTest, DisconnectLeavesTheServerOrClearsTheFlag)
{
    FormSquad();
    NameHost(1);
    squads->DisconnectVoice();
    EXPECT_THAT(script.calls, IsEmpty()) << "not on the server";

    JoinVoice({{1, u"Ann"}});
    squads->DisconnectVoice();
    EXPECT_THAT(script.calls, testing::Contains("Disconnect"));
    // The request prints nothing by itself. The line comes with the 203 event for the own id,
    // which also takes the player out of voice.
    EXPECT_THAT(Lines(), IsEmpty());
    script.events = {{203, script.ownId, 0, u"Ann"}};
    voice->PumpEvents();
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceDisconnected)"));
    EXPECT_FALSE(squads->IsLocalPlayerInVoice());
    EXPECT_THAT(VoiceStatus(), ElementsAre("", "", ""));

    // The control lost the connection without a word: only the flag goes.
    JoinVoice({{1, u"Ann"}});
    // No 203 event follows in this case, so DisconnectVoice has to clear the flag itself, or the
    // player would stay marked as being in voice.
    script.connected = false;
    squads->DisconnectVoice();
    EXPECT_FALSE(squads->IsLocalPlayerInVoice());
    EXPECT_THAT(Lines(), IsEmpty());
    EXPECT_THAT(VoiceStatus(), ElementsAre("", "", ""));

    // A failing disconnect says so.
    JoinVoice({{1, u"Ann"}});
    script.failing = {"Disconnect"};
    squads->DisconnectVoice();
    EXPECT_THAT(Lines(), ElementsAre("(@VoiceErrorDisconnectFailed)"));
}

TEST_F(SquadVoiceTest, LeavingTheSquadLeavesVoice)
{
    FormSquad();
    NameHost(1);
    JoinVoice({{1, u"Ann"}});
    SquadMemberEventMessage leave(SquadMemberEventMessage::kDelete, kSquadId, kAnn, u"", 0, 0, 0, 0);
    Receive(leave);
    EXPECT_THAT(script.calls, testing::Contains("Disconnect"));
    EXPECT_FALSE(script.connected);
}

TEST_F(SquadVoiceTest, ListensToTheVoiceClientWhileItLives)
{
    FormSquad();
    script.events = {{202, 2, 0, u"Bob"}};
    voice->PumpEvents();
    EXPECT_THAT(Lines(), ElementsAre("VoiceRemoteConnected Bob"));
    // The dying manager must take itself off the client's listeners; otherwise the next PumpEvents
    // would call into a destroyed object.
    squads.reset();
    script.events = {{202, 2, 0, u"Bob"}};
    voice->PumpEvents();
    EXPECT_THAT(Lines(), IsEmpty());
    // A manager outliving its client does not reach for it.
    squads = std::make_unique<SquadManager>(std::make_unique<SquadVoiceHost>(world));
    // The pointer in world goes null before the client is destroyed, so the manager's destructor
    // finds no client instead of a dangling one.
    world.voice = nullptr;
    voice.reset();
    squads.reset();
}

} // namespace
} // namespace voicetest
