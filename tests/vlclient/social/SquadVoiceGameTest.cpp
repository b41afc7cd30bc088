// Squad voice as the player and the world server reach it: the voice chat commands through the game
// controller, and the server's member events, voice host notices (177) and host answers (167) through the
// world client's dispatcher, into the real squad manager over the real voice client on a scripted control.
#include "../game/GameControllerFixture.h"

#include "messages/ActionMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SocialCommandMessages.h"
#include "messages/SquadMessages.h"
#include "testkit/TempDir.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/social/SquadManagerHost.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace gametest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int32_t kPlayer = 7;

// The manager's outside world from the controller's parts.
class PartsSquadHost final : public SquadManagerHost {
public:
    PartsSquadHost(RecordingParts& parts, VlComm& world) : m_parts(parts), m_world(world) {}
    int32_t GetPlayerCharacterId() override { return kPlayer; }
    void SetLookingForSquad(bool) override {}
    void TriggerXpEvent(const char*) override {}
    void RefreshOutfitButton() override {}
    HUD* GetHud() override { return m_parts.GetHud(); }
    VlComm* GetComm() override { return &m_world; }
    UIDataSource* FindSquadList() override { return nullptr; }
    VoiceClient* GetVoiceClient() override { return VoiceClient::Instance(); }
    UIString Localize(std::string_view key) override { return m_parts.GetStringMap()->LookupString(key); }

private:
    RecordingParts& m_parts;
    VlComm& m_world;
};

class SquadVoiceParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    std::unique_ptr<SquadManager> CreateSquadManager() override
    {
        return std::make_unique<SquadManager>(std::make_unique<PartsSquadHost>(*this, world));
    }
    VoiceClientSetup GetVoiceClientSetup() override
    {
        VoiceClientSetup setup = RecordingParts::GetVoiceClientSetup();
        setup.serverPath = serverPath;
        return setup;
    }
    testkit::CapturingVlComm world;
    std::string serverPath;
};

class SquadVoiceGameTest : public GameControllerTest {
protected:
    SquadVoiceGameTest()
    {
        server = dir.Write("voice/vlcs", "#!/bin/sh\nexec sleep 30\n");
        std::filesystem::permissions(server, std::filesystem::perms::owner_all);
        squadParts.serverPath = server;
        squadParts.hud = &hud;
        squadParts.voiceScript = &script;
        game = std::make_unique<VorlaneGame>(squadParts);
        WorldMessageTargets targets;
        targets.game = game.get();
        targets.squads = game->GetSquadManager();
        squadParts.world.SetTargets(targets);
    }
    ~SquadVoiceGameTest() override { game.reset(); }

    void Receive(GameMessage& message)
    {
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        squadParts.world.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    // What a command or message printed and sent since the last call: "hud chat ..." lines and "sent <type>".
    std::vector<std::string> Outcome()
    {
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (line.rfind("hud chat ", 0) == 0)
                out.push_back(line.substr(9));
        for (int type : squadParts.world.Types())
            out.push_back("sent " + std::to_string(type));
        journal.clear();
        squadParts.world.sent.clear();
        return out;
    }
    SquadManager& Squads() { return *game->GetSquadManager(); }

    testkit::TempDir dir;
    std::string server;
    voicetest::FakeVoiceScript script;
    RecordingHud hud{journal};
    SquadVoiceParts squadParts{journal, definitions.Database(), clock};
};

TEST_F(SquadVoiceGameTest, HostCommandTwiceThenTheServerNamesTheHost)
{
    for (auto [id, name, slot] : {std::tuple{kPlayer, u"Ann", 0}, std::tuple{8, u"Bob", 1}}) {
        SquadMemberEventMessage add(SquadMemberEventMessage::kAdd, 40, id, name, slot, 0, 0, 0);
        Receive(add);
    }
    ASSERT_TRUE(Squads().IsInSquad());
    Outcome();

    game->OnVoiceCommand(134, {"/voice_host"});
    auto request = squadParts.world.Unpacked<VoiceHostRequestMessage>(0);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->GetRemote());
    EXPECT_EQ(request->GetPort(), 37000u);
    EXPECT_THAT(Outcome(), ElementsAre("sent 175"));
    // Before the server answers, its process still runs and a second start is refused.
    game->OnVoiceCommand(134, {"/voice_host", "4000"});
    EXPECT_THAT(Outcome(), ElementsAre("(@VoiceErrorHostUnknown)"));

    // The server names the player's own slot, then accepts: the player joins the own server.
    VoiceHostInfoMessage named(0);
    named.SetAddress("10.0.0.7");
    named.SetPort(37000);
    Receive(named);
    EXPECT_THAT(Outcome(), ElementsAre("(@VoiceHostStarted)"));
    script.calls.clear();
    GenericActionMessage accepted(GenericActionMessage::kVoiceHostAccept);
    Receive(accepted);
    EXPECT_THAT(Outcome(), ElementsAre("(@VoiceConnecting)"));
    EXPECT_THAT(std::vector<std::string>(script.calls.begin(), script.calls.begin() + 3),
                ElementsAre("SetServerAddress 10.0.0.7", "SetServerPort 37000", "SetUserName Ann"));
    EXPECT_FALSE(Squads().IsHostingPending());

    // Now the squad has a host.
    game->OnVoiceCommand(134, {"/voice_host"});
    EXPECT_THAT(Outcome(), ElementsAre("(@VoiceErrorHostHostExists)"));

    // The kill command stops the server first, then the manager tells the world server.
    game->OnVoiceCommand(136, {"/voice_killhost"});
    EXPECT_THAT(Outcome(), ElementsAre("sent 176"));
    VoiceHostInfoMessage gone(VoiceHostInfoMessage::kNoHost);
    Receive(gone);
    EXPECT_THAT(Outcome(), ElementsAre("(@VoiceHostKilled)"));
    EXPECT_FALSE(Squads().HasVoiceHost());
}

TEST_F(SquadVoiceGameTest, RefusedHostRequestStopsTheServerAndAStrayAcceptJoinsNothing)
{
    SquadMemberEventMessage add(SquadMemberEventMessage::kAdd, 40, kPlayer, u"Ann", 0, 0, 0, 0);
    Receive(add);
    game->OnVoiceCommand(134, {"/voice_host"});
    ASSERT_NE(VoiceClient::Instance()->GetFlags() & VoiceClient::kServerRunning, 0u);
    Outcome();
    GenericActionMessage refused(GenericActionMessage::kVoiceHostReject);
    Receive(refused);
    EXPECT_EQ(VoiceClient::Instance()->GetFlags() & VoiceClient::kServerRunning, 0u);
    EXPECT_FALSE(Squads().IsHostingPending());

    // A host named afterwards, and an accept the player no longer waits for: no connection.
    VoiceHostInfoMessage named(0);
    named.SetAddress("10.0.0.7");
    named.SetPort(37000);
    Receive(named);
    Outcome();
    script.calls.clear();
    GenericActionMessage accepted(GenericActionMessage::kVoiceHostAccept);
    Receive(accepted);
    EXPECT_THAT(Outcome(), IsEmpty());
    EXPECT_THAT(script.calls, IsEmpty());
}

} // namespace
} // namespace gametest
