// The world-server client without a live connection: the send path's counting and logging, the rate
// reports, the console commands, the payload framing and the dispatcher's own cases.
#include "WorldClientFixture.h"

#include "messages/CharacterMessages.h"
#include "messages/ChatMessages.h"
#include "messages/LoginMessages.h"
#include "testkit/TempDir.h"
#include "utils/PacketPlayer.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlcommtest {
namespace {

// A message of a chosen number of bits (0 packs nothing at all), counting its dumps.
class BitsMessage final : public GameMessage {
public:
    // The size is chosen by the test; the type number 200 is merely passed on to the base class.
    explicit BitsMessage(unsigned bits) : GameMessage(200), m_bits(bits) {}
    void Pack() override
    {
        // Returning before BeginPack leaves the stream empty, which gives the zero-byte case.
        if (m_bits == 0)
            return;
        BeginPack();
        // Counting starts at 8 because BeginPack accounts for the first eight bits. Sizes 1 and 8
        // therefore pack the same single byte, while 9 adds one flag and needs a second byte.
        for (unsigned bit = 8; bit < m_bits; ++bit)
            m_stream.WriteFlag(true);
    }
    void Dump(std::string& text) override
    {
        ++dumps;
        // The percent sign is deliberate bait: used as a printf format, "% d" would be taken for a
        // conversion and the logged text would change.
        text += "100% dump";
    }
    int dumps = 0;

private:
    unsigned m_bits;
};

// Returns the bare body, type byte first. Record puts the two-byte prefix before it, so tests that
// compare sizes subtract 2 from a record or use this body directly.
Bytes Emote(uint16_t guid, int32_t emote)
{
    EmoteMessage message(guid, emote);
    return Packed(message);
}

using VlCommTest = WorldClientFixture;

TEST_F(VlCommTest, InitOnlyOnceAndOfflineNeverMakesAConnection)
{
    NetConnection* connection = comm.GetConnection();
    ASSERT_NE(connection, nullptr);
    // A second Init is refused and changes nothing: the same wrapper stays, and the client does
    // not turn offline although this call asked for it.
    EXPECT_FALSE(comm.Init(true));
    EXPECT_EQ(comm.GetConnection(), connection);
    EXPECT_FALSE(comm.IsOffline());

    VlComm offline;
    EXPECT_TRUE(offline.Init(true));
    EXPECT_EQ(offline.GetConnection(), nullptr);
    // 16 bits make 2 bytes, the count expected below.
    BitsMessage message(16);
    offline.Send(message, true);
    EXPECT_EQ(offline.GetBytesSent(), 2) << "counted, never transmitted";
}

TEST_F(VlCommTest, SendsCountWholeBytesAndTheRatesShowOnceASecond)
{
    // Bits round up to whole bytes per message, not over the sum: 9 bits count 2 and 17 count 3,
    // so after all five cases the total is 0 + 1 + 1 + 2 + 3 = 7.
    const struct {
        unsigned bits;
        int32_t bytes;
    } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {17, 3}};
    int32_t total = 0;
    for (const auto& c : cases) {
        BitsMessage message(c.bits);
        comm.Send(message, false); // not connected: counted all the same
        total += c.bytes;
        EXPECT_EQ(comm.GetBytesSent(), total) << c.bits << " bits";
    }
    // Received after the sends, so the first report has both a non-zero upstream and a non-zero
    // downstream figure.
    const Bytes record = Record(Emote(1, 2));
    Receive(record);

    // The first Update reports at once and sets the next report to 1005. The downstream rate
    // leaves out the two prefix bytes, while the upstream rate is the total of 7.
    comm.Update(5);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"game.Emote 1,2", "hud.SetUpstreamRate " + std::to_string(total),
                                        "hud.SetDownstreamRate " + std::to_string(record.size() - 2)}));
    Calls().clear();
    comm.Update(1005);
    EXPECT_TRUE(Calls().empty()) << "now equal to the next report time does not report";
    // The first time past 1005. Both rates are 0 because each report covers only the traffic since
    // the one before.
    comm.Update(1006);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hud.SetUpstreamRate 0", "hud.SetDownstreamRate 0"}));
}

TEST_F(VlCommTest, MessagesAreDumpedOnlyWhileNetworkLoggingIsOn)
{
    BitsMessage message(8);
    comm.Send(message, true);
    // Called directly, since no received record is involved; Send does its own upstream logging.
    comm.LogDownstream(message);
    EXPECT_EQ(message.dumps, 0);
    EXPECT_TRUE(toServer->Records().empty());
    EXPECT_TRUE(toClient->Records().empty());

    SetNetworkLogging(true);
    // The same message is sent and logged again, so the dump count of 2 belongs to these two calls
    // alone: one dump for each direction.
    comm.Send(message, true);
    comm.LogDownstream(message);
    EXPECT_EQ(message.dumps, 2);
    ASSERT_EQ(toServer->Records().size(), 1u);
    const LogRecord& up = toServer->Records()[0];
    EXPECT_EQ(up.GetLevel(), 10000);
    EXPECT_EQ(up.GetCategory(), "Upstream Message");
    EXPECT_EQ(up.GetSource(), "VorlaneComm");
    EXPECT_EQ(up.GetMessage(), "100% dump") << "written verbatim, never as a format";
    ASSERT_EQ(toClient->Records().size(), 1u);
    EXPECT_EQ(toClient->Records()[0].GetCategory(), "Downstream Message");
}

TEST_F(VlCommTest, ConsoleCommands)
{
    NetConnection* first = comm.GetConnection();
    // Neither no arguments nor three is a form that connects. The wrapper must stay the same
    // object and the game must hear nothing.
    parser.ExecuteLine("vlcomm_connect");
    parser.ExecuteLine("vlcomm_connect a b c");
    EXPECT_EQ(comm.GetConnection(), first);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(ErrorTexts().empty()) << "accepted without a warning";

    // Disconnecting replaces the wrapper instead of leaving none, so a later connect always finds
    // one to use. The game is told even though no connection was open.
    parser.ExecuteLine("vlcomm_disconnect");
    EXPECT_NE(comm.GetConnection(), nullptr);
    EXPECT_NE(comm.GetConnection(), first) << "a fresh wrapper, though nothing was connected";
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.OnWorldConnectionClosed 1"});
}

TEST_F(VlCommTest, PayloadFraming)
{
    const Bytes a = Record(Emote(1, 10));
    const Bytes b = Record(Emote(2, 20));
    // Each payload is a run of records, and the calls are what must reach the game. Dispatch stops
    // at the first piece that cannot be a whole record, but the records before it have already
    // run.
    const struct {
        const char* name;
        Bytes payload;
        std::vector<std::string> calls;
    } cases[] = {
        {"one byte", {0x05}, {}},
        {"two bytes", {0x01, 0x00}, {}},
        {"exactly one record", a, {"game.Emote 1,10"}},
        {"two records in order", Join({a, b}), {"game.Emote 1,10", "game.Emote 2,20"}},
        {"two bytes left over", Join({a, {0x07, 0x00}}), {"game.Emote 1,10"}},
        {"a record longer than what remains", Join({a, Bytes(b.begin(), b.end() - 1)}), {"game.Emote 1,10"}},
    };
    // The last payload cuts one byte off b, whose prefix still promises the full length, so b must
    // not be dispatched from partial data.
    for (const auto& c : cases) {
        Calls().clear();
        Receive(c.payload);
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
    EXPECT_TRUE(ErrorTexts().empty()) << "dropped silently";
}

TEST_F(VlCommTest, AnOverReadLogsAndTheNextRecordStillRuns)
{
    // Two ways to run out of data inside a correct frame: a record with no body at all, and one
    // with a type byte but none of its fields. The prefixes are right, so the reader still knows
    // where the next record starts.
    const Bytes empty = Record({});
    const Bytes shortEmote = Record({36});
    Receive(Join({empty, shortEmote, Record(Emote(3, 4))}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.Emote 3,4"});
    EXPECT_EQ(ErrorTexts(), (std::vector<std::string>{"Received malformed packet, buffer underflowed",
                                                      "Received malformed packet, buffer underflowed"}));
    EXPECT_EQ(errors->Records()[0].GetCategory(), "VorlaneComm");
    EXPECT_EQ(errors->Records()[0].GetSource(), "OnReceive");
    // The short record counts its one byte although it could not be read; the good one counts its
    // full body.
    EXPECT_EQ(comm.GetBytesReceived(), int32_t(1 + Emote(3, 4).size()))
        << "the empty record has no type byte to count";
}

TEST_F(VlCommTest, RecordsAfterDeliveryTurnsOffWaitInOrderAndCountOnce)
{
    const Bytes first = Record(Emote(1, 1));
    const Bytes rest = Join({Record(Emote(2, 2)), Record(Emote(3, 3))});
    // The hook runs inside the dispatch of the first record, so delivery goes off while the rest
    // of the payload is still unread. That is the moment under test.
    targets.trace.onCall = [&](const std::string& call) {
        if (call == "game.Emote 1,1")
            comm.SetDeliver(false);
    };
    Receive(Join({first, rest}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.Emote 1,1"});
    // The two unread records go back to the connection as one packet, not as two.
    EXPECT_EQ(comm.GetConnection()->QueuedPackets(), 1u);
    // Only the dispatched record has been counted. Counting on arrival instead would count the
    // returned ones again when they are delivered later.
    const int32_t size = static_cast<int32_t>(first.size() - 2);
    EXPECT_EQ(comm.GetBytesReceived(), size);

    // Packets arriving meanwhile queue behind the given-back rest.
    const Bytes later = Record(Emote(4, 4));
    // Handed straight to the wrapper, as the connection would do, while delivery is off; it must
    // not overtake records 2 and 3.
    comm.GetConnection()->OnPacket(later.data(), static_cast<int>(later.size()));
    targets.trace.onCall = nullptr;
    // Turning delivery on drains the queue at once, so the calls can be checked without another
    // packet. All four emotes have the same size, hence 4 * size.
    comm.SetDeliver(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"game.Emote 1,1", "game.Emote 2,2", "game.Emote 3,3",
                                                 "game.Emote 4,4"}));
    EXPECT_EQ(comm.GetBytesReceived(), 4 * size) << "each record counted when dispatched, once";
}

TEST_F(VlCommTest, ServerDisconnectRunsTheCommandAndEndsThePayload)
{
    // Logging is on so that the empty downstream log below says something about type 21 rather
    // than about the switch.
    SetNetworkLogging(true);
    NetConnection* first = comm.GetConnection();
    // The emote sits behind the disconnect in the same payload and must not run: the connection it
    // came through is closed by then.
    Receive(Join({Record({21}), Record(Emote(1, 1))}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.OnWorldConnectionClosed 1"});
    EXPECT_NE(comm.GetConnection(), first);
    EXPECT_TRUE(toClient->Records().empty()) << "type 21 writes no downstream line";
}

TEST_F(VlCommTest, ADisconnectWhileHeldPacketsDrainKeepsTheDrainingWrapperAlive)
{
    // This wrapper holds both packets and is itself replaced while handing over the first. It has
    // to outlive its own drain loop, or the loop would go on in freed memory.
    NetConnection* first = comm.GetConnection();
    comm.SetDeliver(false);
    for (const Bytes& packet : {Record({21}), Record(Emote(1, 1))})
        first->OnPacket(packet.data(), static_cast<int>(packet.size()));
    comm.SetDeliver(true); // the drain runs inside the wrapper that the disconnect replaces
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.OnWorldConnectionClosed 1"})
        << "what the closed connection still held is dropped";
    EXPECT_NE(comm.GetConnection(), first);
}

TEST_F(VlCommTest, LoadMapRequestsSafeNamesOnly)
{
    // The fourth value is wider than 16 bits on purpose: 0x10002 reaches the game as 2, its low 16
    // bits.
    LoadMapMessage load("map07", "z7", 7, 0x10002, false, 3, 99);
    Receive(Record(Packed(load)));
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.RequestLoadMap map07,z7,7,2,1,1,99"});
    // A zone is only a text: one that names no zone loads too.
    for (const char* zone : {"No Zone Specified", ""}) {
        Calls().clear();
        LoadMapMessage noZone("map07", zone, 7, 2, false, 0, 0);
        Receive(Record(Packed(noZone)));
        EXPECT_EQ(Calls(),
                  std::vector<std::string>{"game.RequestLoadMap map07," + std::string(zone) + ",7,2,0,0,0"});
    }
    Calls().clear();
    // Drops the lines of the loads above, so the single record expected next belongs to this load.
    toServer->Clear();
    Receive(Record(Packed(load)));
    EXPECT_FALSE(comm.IsUpstreamSuspended());
    ASSERT_EQ(toServer->Records().size(), 1u) << "logged with network logging off";
    EXPECT_EQ(toServer->Records()[0].GetMessage(), "Completed Zone Transfer.  Upstream resumed.");
    EXPECT_EQ(toServer->Records()[0].GetCategory(), "Status Message");

    // A load that cannot be done ends the world connection, with the reason shown and logged.
    const std::pair<const char*, const char*> refused[] = {
        {"../etc", "z7"}, {"a\nquit", "z7"}, {"", "z7"}, {"map07", "../z"}, {"map07", "z\x01"}};
    for (const auto& [map, zone] : refused) {
        Calls().clear();
        toServer->Clear();
        targets.frontEnd.steps.clear();
        // The error log is not cleared between rows, so each row compares with the count taken
        // before it: one new line per refusal.
        const int errors = static_cast<int>(ErrorTexts().size());
        LoadMapMessage bad(map, zone, 7, 0, false, 0, 0);
        Receive(Record(Packed(bad)));
        EXPECT_EQ(Calls(), std::vector<std::string>{"game.OnWorldConnectionClosed 1"}) << map << " " << zone;
        EXPECT_EQ(targets.frontEnd.steps, std::vector<std::string>{"ShowDialog @MapLoadRefused ok="});
        // A refused load must not claim that the transfer is complete.
        EXPECT_TRUE(toServer->Records().empty());
        EXPECT_EQ(static_cast<int>(ErrorTexts().size()), errors + 1);
    }
    // Belongs to the last row, the zone with the byte 0x01: the log shows a question mark in place
    // of the control character.
    EXPECT_NE(ErrorTexts().back().find("zone 'z?'"), std::string::npos) << ErrorTexts().back();
}

TEST_F(VlCommTest, BeginZoningIsAnsweredBeforeTheGameHearsOfIt)
{
    // Looks at the byte count at the very moment the game is called; checking afterwards could not
    // tell which came first. The expected call below proves that the hook ran.
    targets.trace.onCall = [&](const std::string& call) {
        if (call == "game.OnBeginZoning") {
            EXPECT_EQ(comm.GetBytesSent(), 1) << "the answer went first";
        }
    };
    // Set well away from zero so that a message clock started by the answer would show in the time
    // stamp checked below. The timer is shared by the whole process, so the test puts it back to 0
    // at its end.
    Timer::Instance()->SetMilliseconds(5000);
    Receive(Record({65}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"game.OnBeginZoning"});
    EXPECT_EQ(comm.GetClock()->GetTimeStamp(1000), 30u) << "the answer does not start the message clock";
    EXPECT_TRUE(comm.IsUpstreamSuspended());
    ASSERT_EQ(toServer->Records().size(), 1u);
    EXPECT_EQ(toServer->Records()[0].GetMessage(), "Beginning Zone Transfer.  Upstream suspended.");
    EXPECT_TRUE(toClient->Records().empty());
    Timer::Instance()->SetMilliseconds(0);
}

TEST_F(VlCommTest, NothingIsSentDuringPlaybackAndRecordedBodiesDispatchAlone)
{
    testkit::TempDir dir;
    PacketPlayer& player = PacketPlayer::Instance();
    // The session is recorded from live traffic first, then read back, so the bodies replayed
    // below are exactly what the receive path wrote.
    ASSERT_TRUE(player.StartRecording(dir.File("session")));
    const Bytes emote = Emote(5, 6);
    const Bytes zoning = {65};
    Receive(Join({Record(emote), Record(zoning)}));
    player.Stop();
    ASSERT_TRUE(player.StartPlayback(dir.File("session")));
    std::vector<Bytes> recorded;
    // The limit of ten frames keeps the loop finite even if reading never reports an end.
    for (int frame = 0; frame < 10 && player.ReadNextFrame(); ++frame) {
        for (const RecordedEvent& event : player.GetFrameEvents()) {
            // A session can hold other kinds of event; only those of the world connection matter
            // here.
            if (event.type == VlComm::kRecordWorld)
                recorded.push_back(event.payload);
        }
    }
    ASSERT_EQ(recorded, (std::vector<Bytes>{emote, zoning})) << "bodies without their prefix";

    // Started again because the loop above has used up the first playback, and the checks below
    // need the player to be in playback while bodies are dispatched.
    ASSERT_TRUE(player.StartPlayback(dir.File("session")));
    ASSERT_TRUE(player.IsPlaying());
    Calls().clear();
    // Taken now, since the zoning received during the recording was live and its answer is already
    // in the count.
    const int32_t sent = comm.GetBytesSent();
    for (const Bytes& body : recorded)
        comm.OnRecordedMessage(body.data(), static_cast<int>(body.size()));
    // The UI controller hands recorded bodies to the receive entry: one message each, no prefix.
    comm.OnReceive(emote.data(), static_cast<int>(emote.size()));
    player.Stop();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"game.Emote 5,6", "game.OnBeginZoning", "game.Emote 5,6"}));
    EXPECT_EQ(comm.GetBytesSent(), sent) << "no answer to the zoning during playback";
}

// The UI's command handler, keeping the lines it is given.
class UICommandsStandIn final : public CommandHandler {
public:
    // Registers the command name, without which the parser would have no reason to call this
    // handler for it.
    UICommandsStandIn() { AddToken(InternedName("ui_setprop"), 0); }
    // Joins the arguments with single spaces. The command name itself is the first of them, as the
    // line expected further down shows.
    void CommandCallback(int, const std::vector<std::string>& args) override
    {
        std::string line;
        for (const std::string& arg : args)
            line += (line.empty() ? "" : " ") + arg;
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

TEST_F(VlCommTest, OnlyTheLoginServerNamesAWorldServer)
{
    UICommandsStandIn ui;
    // A copy of the usual targets with the UI handler added, so the other targets go on recording
    // their calls.
    WorldMessageTargets withUI = targets.All();
    withUI.uiCommands = &ui;
    comm.SetTargets(withUI);

    // Longer than the world name can be: of the 40 letters the client keeps 32.
    const std::string longName(40, 'w');
    ConnectToWorldMessage order(longName, 4000, "127.0.0.1");
    const Bytes record = Record(Packed(order));
    // The same record is offered twice. Coming over the world connection it is refused with one
    // error and changes neither the connection nor the name.
    Receive(record);
    EXPECT_FALSE(comm.GetConnection()->Active());
    EXPECT_EQ(comm.GetConnection()->Connection(), nullptr);
    EXPECT_EQ(std::string(comm.GetWorldName()), "");
    EXPECT_EQ(ErrorTexts().size(), 1u);

    // The entry used for the login server's order takes the record and connects.
    comm.OnConnectToWorld(record.data(), static_cast<int>(record.size()));
    EXPECT_TRUE(comm.GetConnection()->Active());
    EXPECT_NE(comm.GetConnection()->Connection(), nullptr);
    EXPECT_EQ(std::string(comm.GetWorldName()), std::string(32, 'w'));
    EXPECT_EQ(ui.lines,
              std::vector<std::string>{"ui_setprop Dialogs.ConnectingToWorldServer.Progress.Progress 0.5"});
    EXPECT_EQ(parser.SecureHandler1(), nullptr) << "the restriction ends with the line";

    // A restriction already in force (a script run that reached the line) is put back, not lifted.
    UICommandsStandIn outer;
    parser.SetSecureHandlers(&outer, nullptr);
    // The progress line must still reach the UI handler even though another handler is the secure
    // one at this time, so the client swaps its own in for the line and then restores the outer
    // one.
    comm.OnConnectToWorld(record.data(), static_cast<int>(record.size()));
    EXPECT_EQ(ui.lines.size(), 2u);
    EXPECT_EQ(parser.SecureHandler1(), &outer);
    // The parser must not keep a pointer to outer, which ends with this test.
    parser.SetSecureHandlers(nullptr, nullptr);
}

} // namespace
} // namespace vlcommtest
