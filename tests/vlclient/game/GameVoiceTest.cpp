// The voice chat commands through the game controller, on the real voice client over a scripted control, and
// on this platform's own layer; the server's voice host notices through the world client.
#include "GameControllerFixture.h"

#include "messages/ActionMessages.h"
#include "messages/SocialCommandMessages.h"
#include "testkit/TempDir.h"
#include "testkit/net/LoopbackServer.h"
#include "vlclient/comm/WorldMessageTargets.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace gametest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using voicetest::FakeVoiceScript;

// The squad manager's voice requests, written into the journal.
class VoiceSquads final : public SquadManager {
public:
    explicit VoiceSquads(Journal& journal) : m_journal(journal) {}
    void HandleSquadReply(SquadMembershipResponseMessage&) override {}
    void HandleSquadEvent(SquadMemberEventMessage&) override {}
    void HandleSquadState(SquadStateMessage&) override {}
    void HandleWaypointEvent(SquadWaypointEventMessage&) override {}
    void ConnectVoice() override { m_journal.push_back("squads ConnectVoice"); }
    void HostVoice(uint32_t port) override
    {
        m_journal.push_back("squads HostVoice " + std::to_string(port));
    }
    void HostRemoteVoice(const std::string& address, uint32_t port) override
    {
        m_journal.push_back("squads HostRemoteVoice " + address + " " + std::to_string(port));
    }
    void KillVoiceHost() override { m_journal.push_back("squads KillVoiceHost"); }
    void ReconnectVoice() override { m_journal.push_back("squads ReconnectVoice"); }
    void StopVoiceServer() override { m_journal.push_back("squads StopVoiceServer"); }
    void HandleVoiceHostInfo(int32_t host, const std::string& address, int32_t port) override
    {
        // The fields are joined by single spaces, so an empty address shows as two spaces in a
        // row, as in "-1  0".
        m_journal.push_back("squads HandleVoiceHostInfo " + std::to_string(host) + " " + address + " " +
                            std::to_string(port));
    }

private:
    Journal& m_journal;
};

// Supplies the controller with the journaling squad manager and a voice setup the tests can vary.
// The fields must be set before the controller is made, because its voice client is created along
// with it.
class VoiceParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    std::unique_ptr<SquadManager> CreateSquadManager() override
    {
        // The manager keeps a reference to this journal, so these parts must outlive the
        // controller that owns it.
        return std::make_unique<VoiceSquads>(journal);
    }
    VoiceClientSetup GetVoiceClientSetup() override
    {
        // An empty setup carries no scripted control, which leaves the voice client to the
        // platform's layer.
        if (platformLayer)
            return {};
        VoiceClientSetup setup = RecordingParts::GetVoiceClientSetup();
        setup.serverPath = serverPath;
        return setup;
    }
    // Separate from the fixture's journal, which is passed to the base constructor. This one
    // receives the squad requests alone, so a test can compare it whole.
    Journal journal;
    // The voice client opens this platform's own control, not the script's.
    bool platformLayer = false;
    // A path that does not exist, so no server process can start unless a test puts a real program
    // here.
    std::string serverPath = "/nonexistent/vlcs";
};

// The templates the commands fill; every other key shows as "(key)".
constexpr const char* kTemplates = "@VoiceVoxLevelSet=Vox level %1\n"
                                   "@VoiceVoxDelaySet=Vox delay %1\n"
                                   "@VoiceAmplifyInSet=In %1\n"
                                   "@VoiceAmplifyOutSet=Out %1\n"
                                   "@VoiceCodecSet=Codec %1, %2\n"
                                   "@VoiceExclusive=exclusive\n"
                                   "@VoiceNonExclusive=shared\n"
                                   "@VoiceErrorInvalidCodec=No codec %1\n";

class GameVoiceTest : public GameControllerTest {
protected:
    GameVoiceTest()
    {
        voiceParts.hud = &hud;
        voiceParts.voiceScript = &script;
        voiceParts.strings.Parse(kTemplates);
    }
    // The controller is held by the base fixture and would otherwise outlive the HUD, script and
    // parts declared here, which it still uses while shutting down.
    ~GameVoiceTest() override { game.reset(); }
    void Make()
    {
        // The old controller goes before the new one is built. Destroying a controller sets
        // VoiceClient::Instance() to null, so the lifetimes of two controllers must not overlap.
        game.reset();
        game = std::make_unique<VorlaneGame>(voiceParts);
        // Cleared after construction, so that start-up output and control calls do not count
        // towards a test's expectations.
        chat.clear();
        voiceParts.journal.clear();
        script.calls.clear();
    }
    // The command's chat lines and squad requests.
    std::vector<std::string> Run(const std::vector<std::string>& words, int32_t id)
    {
        // Returns the chat lines first and the squad requests after them, so the result does not
        // tell how the two were interleaved.
        chat.clear();
        voiceParts.journal.clear();
        game->OnVoiceCommand(id, words);
        std::vector<std::string> out;
        // Cuts the nine characters of "hud chat " from each line. This relies on the commands
        // writing nothing but chat to the HUD: another line would lose its first nine characters,
        // and substr throws on one shorter than that.
        for (const std::string& line : chat)
            out.push_back(line.substr(std::string("hud chat ").size()));
        for (const std::string& line : voiceParts.journal)
            out.push_back(line);
        return out;
    }

    // Declared before the HUD, which is bound to it by reference.
    Journal chat;
    RecordingHud hud{chat};
    FakeVoiceScript script;
    VoiceParts voiceParts{journal, definitions.Database(), clock};
};

// All cases run in order on one controller, so settings carry over from row to row. The amplify
// row for channel 2 shows this: it prints 300, left by the row before it, and not its own 50.
// Moving or removing rows can therefore change what later ones print.
TEST_F(GameVoiceTest, CommandsPrintTheirOutcome)
{
    const struct {
        // The command itself is the first word. Missing, surplus or non-numeric arguments mostly
        // give no output, while numbers above the range are lowered to its top: 5000 becomes 1000
        // for the vox level and 301 becomes 300 for amplification. A switch is turned off by
        // "false" in either case; "maybe" or no word turns it on.
        std::vector<std::string> words;
        int32_t id;
        std::vector<std::string> failing; // control calls that fail
        bool connected;
        // An empty list means that the command must print nothing and make no squad request, not
        // that the outcome is left unchecked.
        std::vector<std::string> out;
    } cases[] = {
        {{"/voice_host"}, 134, {}, false, {"squads HostVoice 37000"}},
        {{"/voice_host", "4000"}, 134, {}, false, {"squads HostVoice 4000"}},
        {{"/voice_remotehost"}, 135, {}, false, {}},
        {{"/voice_remotehost", "10.0.0.2"}, 135, {}, false, {"squads HostRemoteVoice 10.0.0.2 37000"}},
        {{"/voice_remotehost", "10.0.0.2", "5000"}, 135, {}, false, {"squads HostRemoteVoice 10.0.0.2 5000"}},
        {{"/voice_killhost"}, 136, {}, false, {"(@VoiceErrorHostKillUnknown)"}},
        {{"/voice_connect"}, 137, {}, false, {"squads ConnectVoice"}},
        {{"/voice_disconnect"}, 138, {}, false, {"(@VoiceNotConnected)"}},
        {{"/voice_disconnect"}, 138, {}, true, {}},
        {{"/voice_disconnect"}, 138, {"Disconnect"}, true, {"(@VoiceErrorDisconnectFailed)"}},
        {{"/voice_isconnected"}, 139, {}, false, {"(@VoiceNotConnected)"}},
        {{"/voice_isconnected"}, 139, {}, true, {"(@VoiceConnected)"}},
        {{"/voice_enablevox"}, 140, {}, false, {"(@VoiceVoxEnabled)"}},
        {{"/voice_enablevox", "maybe"}, 140, {}, false, {"(@VoiceVoxEnabled)"}},
        {{"/voice_enablevox", "FALSE"}, 140, {}, false, {"(@VoiceVoxDisabled)"}},
        {{"/voice_enablevox"}, 140, {"EnableVox"}, false, {"(@VoiceErrorEnableVoxFailed)"}},
        {{"/voice_enablevox", "false"}, 140, {"EnableVox"}, false, {"(@VoiceErrorDisableVoxFailed)"}},
        {{"/voice_setvoxlevel"}, 141, {}, false, {}},
        {{"/voice_setvoxlevel", "5", "6"}, 141, {}, false, {}},
        {{"/voice_setvoxlevel", "loud"}, 141, {}, false, {}},
        {{"/voice_setvoxlevel", "5000"}, 141, {}, false, {"Vox level 1000"}},
        {{"/voice_setvoxlevel", " 20"}, 141, {"SetVoxLevel"}, false, {"(@VoiceErrorSetVoxLevelFailed)"}},
        {{"/voice_setvoxdelay", "250"}, 142, {}, false, {"Vox delay 250"}},
        {{"/voice_setvoxdelay", "250", "1"}, 142, {}, false, {}},
        {{"/voice_setvoxdelay", "250"}, 142, {"SetVoxDelay"}, false, {"(@VoiceErrorSetVoxDelayFailed)"}},
        {{"/voice_enableloopback", "true"}, 143, {}, false, {"(@VoiceLoopbackEnabled)"}},
        {{"/voice_enableloopback", "false"}, 143, {}, false, {"(@VoiceLoopbackDisabled)"}},
        {{"/voice_enableloopback", "false"},
         143,
         {"SetLoopback"},
         false,
         {"(@VoiceErrorDisableLoopbackFailed)"}},
        {{"/voice_enableloopback"}, 143, {"SetLoopback"}, false, {"(@VoiceErrorEnableLoopbackFailed)"}},
        {{"/voice_amplifyin"}, 144, {}, false, {}},
        {{"/voice_amplifyin", "301"}, 144, {}, false, {"In 300"}},
        {{"/voice_amplifyin", "50", "2"}, 144, {}, false, {"In 300"}}, // another channel's level is not kept
        {{"/voice_amplifyin", "50"}, 144, {"SetAmplifyIn"}, false, {"(@VoiceErrorSetAmplifyInFailed)"}},
        {{"/voice_amplifyout", "301"}, 145, {}, false, {"Out 300"}},
        {{"/voice_amplifyout", "x"}, 145, {}, false, {}},
        {{"/voice_amplifyout", "7"}, 145, {"SetAmplifyOut"}, false, {"(@VoiceErrorSetAmplifyOutFailed)"}},
        {{"/voice_who"}, 146, {}, false, {"(@VoiceNotConnected)"}},
        {{"/voice_who"}, 146, {}, true, {"0 connections."}},
        {{"/voice_who"}, 146, {"GetUserCount"}, true, {"(@VoiceNotConnected)"}},
        {{"/voice_setcodec"}, 147, {}, false, {}},
        {{"/voice_setcodec", "3"}, 147, {}, false, {"Codec GSM (13.2 kbps), shared"}},
        {{"/voice_setcodec", "209", "true"}, 147, {}, false, {"Codec VCELP10 (24.6 kbps), exclusive"}},
        {{"/voice_setcodec", "4"}, 147, {}, false, {"No codec 4"}},
        {{"/voice_setcodec", "3"}, 147, {}, true, {"(@VoiceErrorSetCodecFailed)"}},
        {{"/voice_setcodec", "3"}, 147, {"SetCodec"}, false, {"(@VoiceErrorSetCodecFailed)"}},
        {{"/voice_other"}, 133, {}, false, {}},
    };
    Make();
    for (const auto& c : cases) {
        // Both script settings are replaced for every case, so a failure or a connection does not
        // leak into the next one.
        script.failing = std::set<std::string>(c.failing.begin(), c.failing.end());
        script.connected = c.connected;
        EXPECT_EQ(Run(c.words, c.id), c.out)
            << c.words[0] << " " << c.words.size() << " words, case " << (&c - cases);
    }
}

// The leading number is the position in the list, not the user's id: ids 4 and 9 show as 1 and 2.
// The percent signs must come out unchanged, so a name must not be used as a format string. U+00E9
// arrives as the single byte 0xE9.
TEST_F(GameVoiceTest, WhoListsTheConnectionsByNameAsText)
{
    Make();
    script.connected = true;
    script.users = {{4, u"Kim"}, {9, u"%s%n \u00e9"}};
    EXPECT_THAT(Run({"/voice_who"}, 146), ElementsAre("1. Kim", "2. %s%n \xe9", "2 connections."));
}

TEST_F(GameVoiceTest, WithoutAnInitializedClientTheCommandsSaySo)
{
    // Commands that need an argument get a valid one, because a missing argument can end a command
    // silently before the client's state matters, as the /voice_remotehost check at the end shows.
    const std::vector<std::pair<std::vector<std::string>, int32_t>> commands = {
        {{"/voice_host"}, 134},
        {{"/voice_remotehost", "h"}, 135},
        {{"/voice_killhost"}, 136},
        {{"/voice_connect"}, 137},
        {{"/voice_disconnect"}, 138},
        {{"/voice_enablevox"}, 140},
        {{"/voice_setvoxlevel", "5"}, 141},
        {{"/voice_setvoxdelay", "5"}, 142},
        {{"/voice_enableloopback"}, 143},
        {{"/voice_amplifyin", "5"}, 144},
        {{"/voice_amplifyout", "5"}, 145},
        {{"/voice_setcodec", "3"}, 147},
    };
    // This platform's own layer has no control; a control without an output device leaves the client
    // uninitialised the same way.
    for (bool platformLayer : {true, false}) {
        SCOPED_TRACE(platformLayer ? "platform layer" : "no output device");
        voiceParts.platformLayer = platformLayer;
        // This matters only in the second round, where the scripted control is used. In the first
        // round the platform layer is opened instead.
        script.outputDevices.clear();
        Make();
        // The client object exists even when its initialisation fails, so the commands have to ask
        // for its state and cannot rely on a null pointer.
        ASSERT_NE(game->GetVoiceClient(), nullptr);
        EXPECT_FALSE(game->GetVoiceClient()->IsInitialized());
        for (const auto& [words, id] : commands)
            EXPECT_THAT(Run(words, id), ElementsAre("(@VoiceErrorInitializeFailed)")) << words[0];
        // The two status queries treat a client that is not initialised like one that is not
        // connected, so they print a different line from the commands above.
        EXPECT_THAT(Run({"/voice_isconnected"}, 139), ElementsAre("(@VoiceNotConnected)"));
        EXPECT_THAT(Run({"/voice_who"}, 146), ElementsAre("(@VoiceNotConnected)"));
        // The address is checked before the client, so the command stays silent here too.
        EXPECT_THAT(Run({"/voice_remotehost"}, 135), IsEmpty());
    }
}

TEST_F(GameVoiceTest, KillHostStopsTheOwnServerFirst)
{
    testkit::TempDir dir;
    voiceParts.serverPath = dir.Write("vlcs", "#!/bin/sh\nexec sleep 30\n");
    // The file must be executable for the voice client to launch it.
    std::filesystem::permissions(voiceParts.serverPath, std::filesystem::perms::owner_all);
    Make();
    ASSERT_TRUE(game->GetVoiceClient()->StartServer(0));
    // With the own server running, the command stops it and passes the request on to the squad
    // manager. The second call finds no server, so it prints the error and makes no request.
    EXPECT_THAT(Run({"/voice_killhost"}, 136), ElementsAre("squads KillVoiceHost"));
    EXPECT_EQ(game->GetVoiceClient()->GetFlags() & VoiceClient::kServerRunning, 0u);
    EXPECT_THAT(Run({"/voice_killhost"}, 136), ElementsAre("(@VoiceErrorHostKillUnknown)"));
}

TEST_F(GameVoiceTest, TheControllerMakesPumpsAndDeletesTheVoiceClient)
{
    // The event below names the same id, 3, so it concerns the local user and must set the
    // client's own talking flag.
    script.ownId = 3;
    Make();
    VoiceClient* voice = game->GetVoiceClient();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(VoiceClient::Instance(), voice);
    EXPECT_TRUE(voice->IsInitialized());

    // The frame delivers the control's events.
    script.events = {{204, 3, 0, u""}};
    // The event waits in the script until a frame runs; the flag changes only because Update pumps
    // the voice client.
    game->Update(0.01f);
    EXPECT_NE(voice->GetFlags() & VoiceClient::kTalking, 0u);

    // Leaves only the calls made during shutdown. The event sink is removed first, so the control
    // can no longer call into a client that is being destroyed, and closing the control comes
    // last.
    script.calls.clear();
    game.reset();
    // The client is deleted with its controller, so the local pointer dangles from here on and
    // only Instance() may be looked at.
    EXPECT_EQ(VoiceClient::Instance(), nullptr);
    EXPECT_THAT(script.calls, ElementsAre("SetEventSink null", "IsConnected", "Closed"));
}

// The notices are framed as the server sends them and go in through OnReceive, so unpacking and
// routing are covered along with the handler. The one without a host arrives as -1 with an empty
// address and port 0, and must still be passed on.
TEST_F(GameVoiceTest, VoiceHostNoticesGoToTheSquadManager)
{
    Make();
    VlComm world;
    WorldMessageTargets targets;
    targets.game = game.get();
    world.SetTargets(targets);
    VoiceHostInfoMessage gone(VoiceHostInfoMessage::kNoHost);
    VoiceHostInfoMessage named(2);
    named.SetAddress("10.0.0.9");
    named.SetPort(37001);
    // The casts give both elements the same pointer type, without which the braced list has no
    // type for the loop to deduce.
    for (GameMessage* message : {static_cast<GameMessage*>(&gone), static_cast<GameMessage*>(&named)}) {
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({message});
        world.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    EXPECT_THAT(voiceParts.journal, ElementsAre("squads HandleVoiceHostInfo -1  0",
                                                "squads HandleVoiceHostInfo 2 10.0.0.9 37001"));
}

// Three actions go in and two requests come out, in the order of sending, so one of the answers
// must leave the squad manager untouched. The exact match would also catch a request made twice.
TEST_F(GameVoiceTest, TheServersVoiceHostAnswersGoToTheSquadManager)
{
    Make();
    VlComm world;
    WorldMessageTargets targets;
    targets.game = game.get();
    world.SetTargets(targets);
    for (int32_t action : {GenericActionMessage::kVoiceHostAccept, GenericActionMessage::kVoiceHostReject,
                           GenericActionMessage::kVoiceConnected}) {
        GenericActionMessage message(action);
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        world.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    EXPECT_THAT(voiceParts.journal, ElementsAre("squads ReconnectVoice", "squads StopVoiceServer"));
}

} // namespace
} // namespace gametest
