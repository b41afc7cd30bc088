// The voice-chat client on a scripted control: initialisation, the setters and their results, connecting,
// the user list, the control's events to the listeners, push-to-talk, the name tables and the voice server
// process; and the client on this platform's own layer.
#include "FakeVoiceControl.h"

#include "testkit/TempDir.h"
#include "vlclient/social/VoiceClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>

namespace voicetest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A listener writing what it hears, as "OnRemoteConnected Kim".
class RecordingListener final : public VoiceEventListener {
public:
    // The list is held by reference, so several listeners can write into one list and show their
    // order among each other. It must outlive the listener. An empty name leaves out the prefix.
    RecordingListener(std::vector<std::string>& heard, std::string name)
        : m_heard(heard), m_name(std::move(name))
    {
    }
    void OnVoiceError(int code, const std::string& text) override
    {
        Note("OnVoiceError " + std::to_string(code) + " " + VoiceClient::ErrorName(code) + " " + text);
    }
    void OnVoiceConnected() override { Note("OnVoiceConnected"); }
    void OnVoiceDisconnected() override { Note("OnVoiceDisconnected"); }
    void OnLocalTalkStart() override { Note("OnLocalTalkStart"); }
    void OnLocalTalkStop() override { Note("OnLocalTalkStop"); }
    void OnRemoteConnected(const std::string& name) override { Note("OnRemoteConnected " + name); }
    void OnRemoteDisconnected(const std::string& name) override { Note("OnRemoteDisconnected " + name); }
    void OnRemoteTalkStart(const std::string& name) override { Note("OnRemoteTalkStart " + name); }
    void OnRemoteTalkStop(const std::string& name) override { Note("OnRemoteTalkStop " + name); }

    // Run after this listener heard an event.
    std::function<void()> afterEvent;

private:
    // Records first and runs the hook afterwards, so a listener that removes itself in the hook
    // still has the event it was handling on the list.
    void Note(const std::string& what)
    {
        m_heard.push_back(m_name.empty() ? what : m_name + " " + what);
        if (afterEvent)
            afterEvent();
    }
    std::vector<std::string>& m_heard;
    std::string m_name;
};

class VoiceClientTest : public testing::Test {
protected:
    // A client initialised on the script, its calls forgotten.
    VoiceClient& Ready()
    {
        client = std::make_unique<VoiceClient>(FakeVoiceSetup(script));
        // ASSERT_TRUE can't be used here, because it returns without a value and this function
        // returns a reference. A failed initialisation is therefore reported, but the test goes
        // on.
        EXPECT_TRUE(client->Initialize(nullptr));
        script.calls.clear();
        return *client;
    }

    // Declared before client on purpose: members are destroyed in reverse order, so the client
    // goes first, while the script its control runs on still exists.
    FakeVoiceScript script;
    std::unique_ptr<VoiceClient> client;
};

TEST_F(VoiceClientTest, InitializeConfiguresTheControlInOrder)
{
    script.inputDevices = {u"Mic", u"Line \u00e9\u4e2d"};
    VoiceClient voice(FakeVoiceSetup(script));
    EXPECT_EQ(voice.GetFlags(), 0u);
    EXPECT_TRUE(voice.Initialize(reinterpret_cast<void*>(0x1234)));
    // The whole sequence is compared, so an added, dropped or moved call fails the test. The event
    // sink is set first, and the devices are listed before the window is set and any of them is
    // selected. IsConnected stands before SetCodec because the codec can't be changed during a
    // connection.
    EXPECT_THAT(
        script.calls,
        ElementsAre("SetEventSink", "GetInputDeviceCount", "GetInputDeviceName 0", "GetInputDeviceName 1",
                    "GetOutputDeviceCount", "GetOutputDeviceName 0", "SetWindow", "StartupSetting 15 5 0 0",
                    "SelectInputDevice 0", "SelectOutputDevice 0", "SetRecordingLine Microphone",
                    "SetInputLevel 65535", "SetInputBoost 1", "SetSampleRate 22050",
                    "StartupSetting 21 2 0 0", "IsConnected", "SetCodec 3 0", "SetServerAddress 127.0.0.1",
                    "SetServerPort 37000", "EnableVox 0", "SetTransmit 0", "StartupSetting 27 640 4 1"));
    EXPECT_EQ(voice.GetFlags(), VoiceClient::kInitialized);
    // Device names are narrowed to Latin-1; a unit beyond it has no byte.
    EXPECT_THAT(voice.GetInputDevices(), ElementsAre("Mic", "Line \xe9?"));
    EXPECT_THAT(voice.GetOutputDevices(), ElementsAre("Speakers"));
    EXPECT_EQ(voice.GetVoxLevel(), 100u);
    EXPECT_EQ(voice.GetVoxDelay(), 40u);
    EXPECT_EQ(voice.GetAmplifyIn(), 100u);
    EXPECT_EQ(voice.GetAmplifyOut(), 100u);
}

// Every operation that needs the initialised client, and its answer without it.
void ExpectUninitialized(VoiceClient& voice)
{
    EXPECT_FALSE(voice.IsInitialized());
    // The arguments are ones an initialised client would take, such as codec 3, so the answer can
    // only come from the missing initialisation and not from a value check. A new operation that
    // needs the control belongs in this table.
    const std::vector<std::pair<const char*, std::function<int()>>> operations = {
        {"Connect", [&] { return voice.Connect(); }},
        {"Disconnect", [&] { return voice.Disconnect(); }},
        {"SetCodec", [&] { return voice.SetCodec(3, false); }},
        {"SetChannelMode", [&] { return voice.SetChannelMode(2); }},
        {"SetSampleRate", [&] { return voice.SetSampleRate(22050); }},
        {"SetInputLevel", [&] { return voice.SetInputLevel(1); }},
        {"SetInputBoost", [&] { return voice.SetInputBoost(true); }},
        {"SetInputLine", [&] { return voice.SetInputLine("Microphone"); }},
        {"SelectInputDevice", [&] { return voice.SelectInputDevice(0); }},
        {"SelectOutputDevice", [&] { return voice.SelectOutputDevice(0); }},
        {"SetVox", [&] { return voice.SetVox(true); }},
        {"SetVoxLevel", [&] { return voice.SetVoxLevel(10); }},
        {"SetVoxDelay", [&] { return voice.SetVoxDelay(10); }},
        {"SetLoopback", [&] { return voice.SetLoopback(true); }},
        {"SetAmplifyIn", [&] { return voice.SetAmplifyIn(10, 0); }},
        {"SetAmplifyOut", [&] { return voice.SetAmplifyOut(10); }},
    };
    for (const auto& [name, operation] : operations)
        EXPECT_EQ(operation(), VoiceClient::kNotInitialized) << name;
    // The loop tried to set the level to 10 and to turn voice activation and loopback on; none of
    // it may have been remembered.
    EXPECT_EQ(voice.GetVoxLevel(), 100u);
    EXPECT_EQ(voice.GetFlags(), 0u);
}

// The last recorded call shows how far initialisation got. Without input devices it still ends at
// "GetOutputDeviceName 0", so both device lists are read before either is judged. A refused device
// count ends like an empty list.
TEST_F(VoiceClientTest, WithoutDevicesOrWindowTheClientStaysUninitialized)
{
    const struct {
        const char* name;
        std::function<void(FakeVoiceScript&)> setUp;
        const char* lastCall;
    } cases[] = {
        {"no input device", [](FakeVoiceScript& s) { s.inputDevices.clear(); }, "GetOutputDeviceName 0"},
        {"no output device", [](FakeVoiceScript& s) { s.outputDevices.clear(); }, "GetOutputDeviceCount"},
        {"device count refused", [](FakeVoiceScript& s) { s.failing.insert("GetInputDeviceCount"); },
         "GetOutputDeviceName 0"},
        {"window refused", [](FakeVoiceScript& s) { s.failing.insert("SetWindow"); }, "SetWindow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client that uses it, so it is destroyed after it. A fresh script for
        // each row also keeps one row's failures out of the next.
        FakeVoiceScript each;
        c.setUp(each);
        VoiceClient voice(FakeVoiceSetup(each));
        EXPECT_FALSE(voice.Initialize(nullptr));
        ASSERT_FALSE(each.calls.empty());
        EXPECT_EQ(each.calls.back(), c.lastCall) << "initialisation stops there";
        each.connected = true; // even a connected control is not used
        each.calls.clear();
        ExpectUninitialized(voice);
        // Not even IsConnected may be asked: the client has to turn the operations down before it
        // touches the control.
        EXPECT_THAT(each.calls, IsEmpty());
    }
}

TEST_F(VoiceClientTest, SettersClampRememberAndAnswer)
{
    VoiceClient& voice = Ready();
    // Values above the limit are cut and still answered with 0, and the cut value is both sent and
    // remembered: 5000 becomes 1000 here, and 301 becomes 300 for the output below.
    EXPECT_EQ(voice.SetVoxLevel(5000), 0);
    EXPECT_EQ(voice.GetVoxLevel(), 1000u);
    EXPECT_EQ(voice.SetVoxDelay(250), 0);
    EXPECT_EQ(voice.GetVoxDelay(), 250u);
    EXPECT_EQ(voice.SetAmplifyOut(301), 0);
    EXPECT_EQ(voice.GetAmplifyOut(), 300u);
    EXPECT_EQ(voice.SetAmplifyIn(120, 0), 0);
    // Channel 2 gets its own call, SetAmplifyInChannel, with 400 cut to 300, while the remembered
    // level stays at the 120 of channel 0.
    EXPECT_EQ(voice.SetAmplifyIn(400, 2), 0);
    EXPECT_EQ(voice.GetAmplifyIn(), 120u) << "only channel 0's level is kept";
    EXPECT_EQ(voice.SetVox(true), 0);
    EXPECT_EQ(voice.SetLoopback(true), 0);
    EXPECT_EQ(voice.GetFlags(), VoiceClient::kInitialized | VoiceClient::kVoxOn | VoiceClient::kLoopbackOn);
    // Codec 4 has no entry in the codec table. It is refused before the control is asked anything,
    // so the list below holds neither an IsConnected nor a SetCodec for it.
    EXPECT_EQ(voice.SetCodec(4, false), VoiceClient::kInvalidValue);
    EXPECT_EQ(voice.SetChannelMode(3), VoiceClient::kInvalidValue);
    EXPECT_EQ(voice.SetChannelMode(1), 0);
    // Turning voice activation on also sends "SetTransmit 0", which ends any manual sending.
    // Take() hands over the calls and empties the list, so the next check starts afresh.
    EXPECT_THAT(script.Take(), ElementsAre("SetVoxLevel 1000", "SetVoxDelay 250", "SetAmplifyOut 300",
                                           "SetAmplifyIn 120", "SetAmplifyInChannel 2 300", "EnableVox 1",
                                           "SetTransmit 0", "SetLoopback 1", "StartupSetting 21 1 0 0"));

    script.connected = true;
    // The codec is fixed while connected. The refused attempt leaves one IsConnected on the list;
    // the second attempt adds another and then the SetCodec.
    EXPECT_EQ(voice.SetCodec(209, true), VoiceClient::kConnected);
    script.connected = false;
    EXPECT_EQ(voice.SetCodec(209, true), 0);
    EXPECT_THAT(script.Take(), ElementsAre("IsConnected", "IsConnected", "SetCodec 209 1"));

    // A refused call answers 1 and changes nothing.
    script.failing = {"SetVoxLevel", "EnableVox", "SetLoopback", "SetAmplifyOut"};
    // The new value may be remembered only after the control took it, so the getters and flags
    // keep telling what is really in effect.
    EXPECT_EQ(voice.SetVoxLevel(10), VoiceClient::kFailed);
    EXPECT_EQ(voice.GetVoxLevel(), 1000u);
    EXPECT_EQ(voice.SetVox(false), VoiceClient::kFailed);
    EXPECT_EQ(voice.SetLoopback(false), VoiceClient::kFailed);
    EXPECT_EQ(voice.GetFlags(), VoiceClient::kInitialized | VoiceClient::kVoxOn | VoiceClient::kLoopbackOn);
    EXPECT_EQ(voice.SetAmplifyOut(5), VoiceClient::kFailed);
    EXPECT_EQ(voice.GetAmplifyOut(), 300u);
}

TEST_F(VoiceClientTest, ConnectAnswersByWhatTheControlDid)
{
    const struct {
        const char* name;
        std::function<void(FakeVoiceScript&)> setUp;
        int result;
    } cases[] = {
        {"connected", [](FakeVoiceScript&) {}, VoiceClient::kDone},
        {"already connected", [](FakeVoiceScript& s) { s.connected = true; }, VoiceClient::kAlreadyConnected},
        {"connect refused", [](FakeVoiceScript& s) { s.failing.insert("Connect"); },
         VoiceClient::kConnectFailed},
        {"no connection came of it", [](FakeVoiceScript& s) { s.connectConnects = false; },
         VoiceClient::kConnectFailed},
        {"handshake failed", [](FakeVoiceScript& s) { s.failing.insert("CompleteConnection"); },
         VoiceClient::kHandshakeFailed},
    };
    for (const auto& c : cases) {
        FakeVoiceScript each;
        VoiceClient voice(FakeVoiceSetup(each));
        ASSERT_TRUE(voice.Initialize(nullptr));
        // The row is applied only after Initialize, so that its failures and its connected state
        // affect Connect alone and not the calls made while initialising.
        c.setUp(each);
        EXPECT_EQ(voice.Connect(), c.result) << c.name;
    }
    FakeVoiceScript none;
    none.outputDevices.clear();
    VoiceClient uninitialized(FakeVoiceSetup(none));
    uninitialized.Initialize(nullptr);
    EXPECT_EQ(uninitialized.Connect(), VoiceClient::kNotInitialized);
}

TEST_F(VoiceClientTest, DisconnectAndTheUserList)
{
    VoiceClient& voice = Ready();
    // The old entry shows that GetUserNames empties the list even when it fails, so a caller never
    // goes on with names from an earlier call.
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(voice.Disconnect(), VoiceClient::kNotConnected);
    EXPECT_FALSE(voice.GetUserNames(names));
    EXPECT_THAT(names, IsEmpty());

    script.connected = true;
    // The ids are out of order on purpose: the names come in the control's order, index to id to
    // name, and are not sorted. One name that can't be read fails the whole call, as checked
    // below.
    script.users = {{7, u"Kim"}, {3, u"Ana\u00ef"}};
    script.calls.clear();
    EXPECT_TRUE(voice.GetUserNames(names));
    EXPECT_THAT(names, ElementsAre("Kim", "Ana\xef"));
    EXPECT_THAT(script.Take(), ElementsAre("IsConnected", "GetUserCount", "GetUserId 0", "GetUserName 7",
                                           "GetUserId 1", "GetUserName 3"));
    script.failing = {"GetUserName"};
    EXPECT_FALSE(voice.GetUserNames(names));

    script.failing.clear();
    script.calls.clear();
    EXPECT_EQ(voice.Disconnect(), 0);
    EXPECT_THAT(script.Take(), ElementsAre("IsConnected", "PrepareDisconnect", "Disconnect"));
    // The Disconnect above ended the scripted connection. Without setting it again, the next call
    // would answer kNotConnected and never reach the failing Disconnect.
    script.connected = true;
    script.failing = {"Disconnect"};
    EXPECT_EQ(voice.Disconnect(), VoiceClient::kFailed);
}

TEST_F(VoiceClientTest, EventsReachTheListenersInRegistrationOrder)
{
    VoiceClient& voice = Ready();
    std::vector<std::string> heard;
    RecordingListener first(heard, "first");
    RecordingListener second(heard, "second");
    voice.AddListener(&first);
    voice.AddListener(&second);
    script.ownId = 5;
    // Kind, user id, error code and text. With the own id 5, the 202 of user 5 is the player's
    // connection and that of user 9 a remote one. Code 116 lies past the error table, so the
    // listeners get code 0 and its name instead.
    script.events = {{201, 0, 113, u"mixer"}, {201, 0, 116, u"odd \u4e2d"}, {202, 5, 0, u"Me"},
                     {202, 9, 0, u"Kim"},     {204, 5, 0, u"Me"},           {205, 9, 0, u"Kim"}};
    // Each event goes to all listeners before the next one is taken. The own id is asked for once
    // for each of the four user events and not for the errors, which name no user.
    voice.PumpEvents();
    EXPECT_THAT(heard, ElementsAre("first OnVoiceError 113 VOICE_ERROR_MIXER_SOURCE mixer",
                                   "second OnVoiceError 113 VOICE_ERROR_MIXER_SOURCE mixer",
                                   "first OnVoiceError 0 VOICE_ERROR_UNKNOWN odd ?",
                                   "second OnVoiceError 0 VOICE_ERROR_UNKNOWN odd ?",
                                   "first OnVoiceConnected", "second OnVoiceConnected",
                                   "first OnRemoteConnected Kim", "second OnRemoteConnected Kim",
                                   "first OnLocalTalkStart", "second OnLocalTalkStart",
                                   "first OnRemoteTalkStop Kim", "second OnRemoteTalkStop Kim"));
    // The own connection is announced to the control before the listeners hear of it.
    EXPECT_THAT(script.Take(), ElementsAre("GetOwnUserId", "OnOwnConnectionAnnounced", "GetOwnUserId",
                                           "GetOwnUserId", "GetOwnUserId"));
    // The own 204 raised the flag, and the 205 of user 9 that followed must not lower it: only the
    // player's own talking counts.
    EXPECT_NE(voice.GetFlags() & VoiceClient::kTalking, 0u);

    // A listener may remove itself during an event; it hears nothing more, the others go on.
    heard.clear();
    // The removal happens while the client is going through its listeners. The second listener
    // must still get this same event, so the client can't let the change skip an entry or end the
    // round.
    first.afterEvent = [&] { voice.RemoveListener(&first); };
    script.events = {{205, 5, 0, u"Me"}, {203, 9, 0, u"Kim"}, {203, 5, 0, u"Me"}};
    voice.PumpEvents();
    EXPECT_THAT(heard, ElementsAre("first OnLocalTalkStop", "second OnLocalTalkStop",
                                   "second OnRemoteDisconnected Kim", "second OnVoiceDisconnected"));
    EXPECT_EQ(voice.GetFlags() & VoiceClient::kTalking, 0u);

    // Without the own id the event can't be told apart: nobody hears it.
    heard.clear();
    script.failing = {"GetOwnUserId"};
    script.events = {{202, 5, 0, u"Me"}};
    voice.PumpEvents();
    EXPECT_THAT(heard, IsEmpty());
}

// StartTransmit opens the line only when connected, with voice activation off and the player's
// voice not already being sent. StopTransmit sends its call in any case, so the line can't stay
// open if one of these changed while the key was held.
TEST_F(VoiceClientTest, PushToTalkSendsOnlyWhenNothingElseSends)
{
    VoiceClient& voice = Ready();
    script.ownId = 5;
    const struct {
        const char* name;
        bool connected;
        bool vox;
        bool ownVoice;
        bool sends;
    } cases[] = {
        {"connected", true, false, false, true},
        {"not connected", false, false, false, false},
        {"voice activation on", true, true, false, false},
        {"own voice already sent", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.connected = c.connected;
        ASSERT_EQ(voice.SetVox(c.vox), 0);
        // An own 204 or 205 sets or clears the talking flag. Each row sends one of them, because
        // the flag would otherwise carry over from the row before.
        script.events = {{c.ownVoice ? 204 : 205, 5, 0, u""}};
        voice.PumpEvents();
        // SetVox has just sent a SetTransmit of its own, which would be mistaken for one of the
        // two calls tested here.
        script.calls.clear();
        voice.StartTransmit();
        voice.StopTransmit();
        std::vector<std::string> transmit;
        for (const std::string& call : script.Take())
            if (call.rfind("SetTransmit", 0) == 0)
                transmit.push_back(call);
        if (c.sends)
            EXPECT_THAT(transmit, ElementsAre("SetTransmit 1", "SetTransmit 0"));
        else
            EXPECT_THAT(transmit, ElementsAre("SetTransmit 0")) << "the release always sends";
    }
}

TEST(VoiceClientNames, ErrorAndCodecTables)
{
    // The codes next to the table, 99 and 116, give an empty string, while 0 is an entry with a
    // name of its own. Turning 116 into code 0 is therefore not done by ErrorName but on the way
    // to the listeners.
    const std::pair<int, const char*> errors[] = {
        {0, "VOICE_ERROR_UNKNOWN"},
        {100, "VOICE_ERROR_FAIL"},
        {101, "VOICE_ERROR_CODEC"},
        {105, "VOICE_ERROR_WAVEOUT_CREATE"},
        {112, "VOICE_ERROR_RESAMPLER"},
        {113, "VOICE_ERROR_MIXER_SOURCE"},
        {115, "VOICE_ERROR_MIXER_BOOST"},
        {116, ""},
        {99, ""},
        {-1, ""},
    };
    for (const auto& [code, name] : errors)
        EXPECT_STREQ(VoiceClient::ErrorName(code), name) << code;
    const std::pair<int, const char*> codecs[] = {
        {1, "LPC10 (2.4 kbps)"},
        {3, "GSM (13.2 kbps)"},
        {4, "???"},
        {10, "CELP1 (2.3 kbps)"},
        {100, "PCM (64 kbps - no compression)"},
        {200, "VCELP1 (4 kbps)"},
        {209, "VCELP10 (24.6 kbps)"},
        {210, "???"},
        {0, "???"},
    };
    for (const auto& [id, name] : codecs)
        EXPECT_STREQ(VoiceClient::CodecName(id), name) << id;
    EXPECT_EQ(VoiceClient::DefaultPort(), 37000);
}

// The voice server: a small program that writes its arguments and sleeps.
class VoiceServerTest : public testing::Test {
protected:
    VoiceServerTest()
    {
        // The pid is written first, so it is there once the arguments are. These go to a temporary
        // file that is then renamed, so a reader waiting for ".argv" never finds it half written.
        // The exec keeps the pid for sleep, which makes the noted process the one to be stopped,
        // and a server left behind ends after 30 seconds.
        server = dir.Write("voice/vlcs", "#!/bin/sh\n"
                                         "echo $$ > \"$0.pid\"\n"
                                         "for a in \"$0\" \"$@\"; do echo \"$a\"; done > \"$0.tmp\"\n"
                                         "mv \"$0.tmp\" \"$0.argv\"\n"
                                         "exec sleep 30\n");
        std::filesystem::permissions(server, std::filesystem::perms::owner_all);
    }
    // The server's arguments once it wrote them (at most some 30 s: a busy machine is slow to start it).
    std::string Arguments()
    {
        for (int i = 0; i < 3000 && !std::filesystem::exists(server + ".argv"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testkit::ReadWholeFile(server + ".argv");
    }
    // The server (once it wrote its arguments) is no longer a child of ours, not even a zombie.
    bool IsReaped() const
    {
        // The pid file exists for certain only after Arguments() has returned the server's output,
        // so a test has to call that first.
        const int pid = std::stoi(testkit::ReadWholeFile(server + ".pid"));
        // With WNOHANG, waitpid gives 0 for a child still running and its pid for a zombie. Only a
        // child already waited for, or none at all, gives -1 with ECHILD.
        return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
    }

    testkit::TempDir dir;
    std::string server;
    FakeVoiceScript script;
};

TEST_F(VoiceServerTest, StartAndStopTheServer)
{
    VoiceClient voice(FakeVoiceSetup(script, server));
    ASSERT_TRUE(voice.Initialize(nullptr));
    // Port 0 stands for the default port, which is why the arguments show 37000.
    EXPECT_TRUE(voice.StartServer(0));
    EXPECT_EQ(Arguments(), server + "\n/PORT=37000\n/HIDE\n/PRIORITY=5\n");
    EXPECT_NE(voice.GetFlags() & VoiceClient::kServerRunning, 0u);
    EXPECT_FALSE(voice.StartServer(4000)) << "one server at a time";
    EXPECT_TRUE(voice.StopServer());
    EXPECT_EQ(voice.GetFlags() & VoiceClient::kServerRunning, 0u);
    EXPECT_TRUE(IsReaped()) << "terminated and reaped";
    EXPECT_FALSE(voice.StopServer());
}

TEST_F(VoiceServerTest, TheDestructorStopsTheServerOfAnUninitializedClient)
{
    auto voice = std::make_unique<VoiceClient>(FakeVoiceSetup(script, server));
    script.outputDevices.clear();
    EXPECT_FALSE(voice->Initialize(nullptr));
    // Starting a server does not need an initialised control, so the destructor can't skip the
    // stop just because initialisation failed.
    EXPECT_TRUE(voice->StartServer(37001));
    // This wait matters for the check at the end too: a server stopped before it had written its
    // pid would leave IsReaped nothing to read.
    EXPECT_THAT(Arguments(), testing::HasSubstr("/PORT=37001\n"));
    voice.reset();
    EXPECT_TRUE(IsReaped());
}

TEST_F(VoiceServerTest, AMissingOrRelativeServerDoesNotStart)
{
    // An absolute path with no file behind it, a relative path and an empty one. The relative path
    // must be refused even though it ends like the place where the fixture wrote its program.
    for (const std::string& path : {dir.File("voice/none"), std::string("voice/vlcs"), std::string()}) {
        VoiceClient voice(FakeVoiceSetup(script, path));
        EXPECT_FALSE(voice.StartServer(0)) << path;
        EXPECT_EQ(voice.GetFlags(), 0u) << path;
    }
}

TEST(VoiceClientOnThisPlatform, TheControlIsUnavailable)
{
    // Creation answers false because the control can't be initialised here, but the client object
    // stays available through Instance() and gives its usual refusals instead of leaving callers
    // with a null pointer.
    EXPECT_FALSE(CreateVoiceClient(nullptr));
    VoiceClient* voice = VoiceClient::Instance();
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->IsConnected());
    ExpectUninitialized(*voice);
    std::vector<std::string> names;
    EXPECT_FALSE(voice->GetUserNames(names));
    // Neither call returns anything, so the point is that both can be made without a control.
    voice->StartTransmit();
    voice->StopTransmit();
    // Takes the shared client away again, so that it does not stay behind for other tests in the
    // same process.
    DestroyVoiceClient();
    EXPECT_EQ(VoiceClient::Instance(), nullptr);
}

} // namespace
} // namespace voicetest
