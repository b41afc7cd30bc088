// Tests of the log-server client against a loopback log server: login, message bytes, queue, batches,
// flushing, statistics and the server's packets, well-formed and not.
#include "LoopbackLogServer.h"
#include "udp/NetworkLogListener.h"
#include "udp/UdpConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace logtest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Keeps copies of what it is handed, so a test can look at them after the packet's memory is gone.
// Exactly four trailing bytes are read from the pointer.
struct RecordingListener final : NetworkLogListener {
    void OnLoginReply(bool accepted) override { replies.push_back(accepted); }
    void OnLogText(const char* name, const char* text, uint32_t number, const uint8_t* trailing) override
    {
        texts.push_back({name, text, number, Bytes(trailing, trailing + 4)});
    }
    void OnData(const uint8_t* data, int length) override { data_.emplace_back(data, data + length); }
    int Calls() const { return int(replies.size() + texts.size() + data_.size()); }

    struct ServerText {
        std::string name;
        std::string text;
        uint32_t number;
        Bytes trailing;
    };
    std::vector<bool> replies;
    std::vector<ServerText> texts;
    std::vector<Bytes> data_;
};

class NetworkLogClientTest : public ::testing::Test {
protected:
    // The new client is built before the assignment destroys the old one, so for a moment both
    // exist on the same listener.
    void NewClient() { client = std::make_unique<NetworkLogClient>(&listener, 4096); }
    void ConnectClient(const std::string& user = "u", const std::string& password = "p",
                       const std::string& directory = "d")
    {
        ASSERT_NE(client->Connect("127.0.0.1", server.Port(), user.c_str(), password.c_str(),
                                  directory.c_str(), true),
                  nullptr);
    }
    // The manager is handed over as a function, so it can be asked for anew instead of being held
    // as a pointer that a replaced client would leave stale.
    bool Run(const std::function<bool()>& done)
    {
        return Drive(
            server, [&] { return client->GetManager(); }, [&] { client->Update(); }, tick, done);
    }
    // A failed assertion in here or in ConnectClient ends only the helper; the calling test runs
    // on.
    void Accept()
    {
        ConnectClient();
        ASSERT_TRUE(Run([&] { return client->GetStatus() == NetworkLogClient::StatusAccepted; }));
    }
    // Needs a connection, so call it only after ConnectClient.
    UdpConnection::Stats ConnectionStats() const
    {
        UdpConnection::Stats stats;
        client->GetConnection()->ReadStats(stats);
        return stats;
    }

    // The order matters: members are destroyed last to first, so the client goes before the
    // listener, server and clock it was used with.
    SteppingTick tick;
    LoopbackLogServer server;
    RecordingListener listener;
    std::unique_ptr<NetworkLogClient> client = std::make_unique<NetworkLogClient>(&listener, 4096);
};

TEST_F(NetworkLogClientTest, LoginCarriesItsTextsCutTo255CharactersAndTheStartTime)
{
    struct Case {
        std::string user, password, directory;
        size_t length;
    };
    const std::string longText(300, 'a');
    // The fixed 8 bytes are the leading byte, three terminators and four bytes at the end. So "u",
    // "p" and "d" make 8 + 3 = 11, and a text of 300 characters counts as 255.
    const Case cases[] = {
        {"u", "p", "d", 11},
        {longText, "", "dir", 8 + 255 + 3},
        {"", longText, longText, 8 + 255 + 255},
    };
    for (const Case& c : cases) {
        // Emptied so that waiting for one login means the login of this case, not that of an
        // earlier one.
        server.logins.clear();
        server.messages.clear();
        // The two readings enclose the construction alone, so the start time must be taken when
        // the client is made, not when it connects.
        const uint32_t before = uint32_t(std::time(nullptr));
        NewClient();
        const uint32_t after = uint32_t(std::time(nullptr));
        ConnectClient(c.user, c.password, c.directory);
        ASSERT_TRUE(Run([&] { return server.logins.size() == 1; }));
        const Login& login = server.logins[0];
        EXPECT_EQ(login.length, c.length);
        EXPECT_EQ(login.user, c.user.substr(0, 255));
        EXPECT_EQ(login.password, c.password.substr(0, 255));
        EXPECT_EQ(login.directory, c.directory.substr(0, 255));
        EXPECT_GE(login.startTime, before);
        EXPECT_LE(login.startTime, after);
        // Only the first seven bytes are compared, as the four after them hold the start time,
        // which differs from run to run.
        if (c.length == 11) {
            EXPECT_EQ(Bytes(server.messages[0].begin(), server.messages[0].begin() + 7),
                      (Bytes{1, 'u', 0, 'p', 0, 'd', 0}));
        }
    }
}

TEST_F(NetworkLogClientTest, ControlAndHighBytesArriveAsBlanks)
{
    Accept();
    client->LogText("f.log", 7, "%s", "a\tb\nc\r\x1f\x80\xff ~\x7f");
    // This puts a zero byte inside the formatted text. The blank and the y must still arrive, so
    // the length has to come from the formatting and not from a search for the terminator.
    client->LogText("f.log", 7, "x%cy", 0);
    ASSERT_TRUE(Run([&] { return server.texts.size() == 2; }));
    // After the c come \r, 0x1f, 0x80 and 0xff, each turned into a blank, then a real blank: five
    // in all. 0x7f is kept as it is.
    EXPECT_EQ(server.texts[0].text, "a b c" + std::string(5, ' ') + "~\x7f");
    EXPECT_EQ(server.texts[1].text, "x y");
    EXPECT_EQ(server.texts[0].file, "f.log");
    EXPECT_EQ(server.texts[0].tag, 7u);
    EXPECT_THAT(server.Sequences(), ElementsAre(1u, 2u));
}

TEST_F(NetworkLogClientTest, TooLongTextIsCutSoTheMessageFitsItsBuffer)
{
    Accept();
    client->LogText("f.log", 0, "%s", std::string(20000, 'x').c_str());
    client->LogWideText("f.log", 0, std::u16string(20000, u'y').c_str());
    client->LogText(std::string(20000, 'n').c_str(), 0, "t");
    ASSERT_TRUE(Run([&] { return server.texts.size() == 3; }));
    ASSERT_EQ(server.messages.size(), 4u); // the login first
    EXPECT_EQ(server.messages[1].size(), size_t(NetworkLogClient::kLogTextBufferBytes));
    // With the five characters of "f.log" and 11 further bytes, 16,368 of the 20,000 characters
    // fit.
    EXPECT_EQ(server.texts[0].text, std::string(16384 - 11 - 5, 'x'));
    // Whole 16-bit units only: the wide message may end one byte short of its buffer.
    const size_t wide = server.messages[2].size();
    EXPECT_GE(wide, size_t(NetworkLogClient::kWideLogTextBufferBytes - 1));
    EXPECT_LE(wide, size_t(NetworkLogClient::kWideLogTextBufferBytes));
    // Here 17 bytes are not text, one more than the 16 of the narrow message with the same file
    // name.
    EXPECT_EQ(server.texts[1].text.size(), wide - 11 - 2 - 4);
    // A file name that fills the buffer leaves an empty text.
    EXPECT_EQ(server.messages[3].size(), size_t(NetworkLogClient::kLogTextBufferBytes));
    EXPECT_EQ(server.texts[2].text, "");
    EXPECT_THAT(server.Sequences(), ElementsAre(1u, 2u, 3u));
}

TEST_F(NetworkLogClientTest, WideTextGoesOutHighByteFirstInTheSameNumbering)
{
    Accept();
    client->LogText("n.log", 0, "narrow");
    client->LogWideText("w.log", 3, u"A\u00e9\u4e2d\t");
    ASSERT_TRUE(Run([&] { return server.texts.size() == 2; }));
    const Text& wide = server.texts[1];
    EXPECT_TRUE(wide.wide);
    EXPECT_EQ(wide.tag, 3u);
    EXPECT_EQ(wide.file, "w.log");
    // The tab arrives unchanged here, while narrow text has it replaced by a blank.
    EXPECT_EQ(Bytes(wide.text.begin(), wide.text.end()), (Bytes{0, 'A', 0, 0xe9, 0x4e, 0x2d, 0, '\t'}));
    EXPECT_THAT(server.Sequences(), ElementsAre(1u, 2u));
}

TEST_F(NetworkLogClientTest, FullQueuePushesOutTheOldestAndTheRestGoOutAfterLogin)
{
    // The queue holds 4096, so the last call pushes out m1. Numbers are given when a text is
    // logged, not when it is sent, so the first to arrive is 2 and nothing is renumbered.
    for (int i = 1; i <= 4097; ++i)
        client->LogText("f.log", 0, "m%d", i);
    EXPECT_EQ(client->QueuedCount(), 4096);
    Accept();
    ASSERT_TRUE(Run([&] { return server.texts.size() == 4096; })) << server.texts.size();
    EXPECT_EQ(server.texts.front().text, "m2");
    EXPECT_EQ(server.texts.front().sequence, 2u);
    EXPECT_EQ(server.texts.back().sequence, 4097u);
    std::vector<uint32_t> expected;
    for (uint32_t n = 2; n <= 4097; ++n)
        expected.push_back(n);
    EXPECT_THAT(server.Sequences(), ElementsAreArray(expected));
}

TEST_F(NetworkLogClientTest, RefusedLoginLeavesMessagesQueuedAndUnsent)
{
    server.loginAnswer = 0;
    client->LogText("f.log", 0, "before");
    ConnectClient();
    ASSERT_TRUE(Run([&] { return listener.replies.size() == 1; }));
    client->LogText("f.log", 0, "after");
    // There is no event to wait for, so the loop lets at least five seconds of the fake clock
    // pass, in which a repeated login or a text sent too early would turn up.
    for (int i = 0; i < 50; ++i) {
        client->Update();
        server.Pump();
        tick.Advance(100);
    }
    EXPECT_THAT(listener.replies, ElementsAre(false));
    EXPECT_EQ(client->GetStatus(), NetworkLogClient::StatusAwaitingLogin);
    EXPECT_EQ(client->QueuedCount(), 2);
    EXPECT_EQ(server.logins.size(), 1u); // no second login on the same connection
    EXPECT_THAT(server.texts, IsEmpty());
}

TEST_F(NetworkLogClientTest, BatchGoesOutAsOneGroupEntry)
{
    Accept();
    // Read after the login, so that the login's own packet doesn't count in the difference.
    const int64_t sentBefore = ConnectionStats().applicationPacketsSent;
    client->BeginBatch();
    for (const char* text : {"one", "two", "three"})
        client->LogText("f.log", 0, "%s", text);
    // While the batch is open its texts are gathered outside the queue; EndBatch adds them as a
    // single entry.
    EXPECT_EQ(client->QueuedCount(), 0);
    client->EndBatch();
    EXPECT_EQ(client->QueuedCount(), 1);
    ASSERT_TRUE(Run([&] { return server.texts.size() == 3; }));
    EXPECT_EQ(ConnectionStats().applicationPacketsSent - sentBefore, 1);
    EXPECT_THAT(server.TextsOnly(), ElementsAre("one", "two", "three"));
    EXPECT_THAT(server.Sequences(), ElementsAre(1u, 2u, 3u));
}

TEST_F(NetworkLogClientTest, CodedTextAndSignalAreSentOnlyWhenAcceptedAndNeverQueued)
{
    client->SendCodedText(9, "lost");
    client->SendSignal();
    Accept();
    client->SendCodedText(9, "abc");
    client->SendSignal();
    EXPECT_EQ(client->QueuedCount(), 0);
    // The login, the coded text and the signal make three. Had the two calls before the login been
    // queued, their messages would have come as well.
    ASSERT_TRUE(Run([&] { return server.messages.size() == 3; }));
    EXPECT_EQ(server.messages[1], (Bytes{3, 9, 'a', 'b', 'c', 0}));
    EXPECT_EQ(server.messages[2], (Bytes{4}));
}

TEST_F(NetworkLogClientTest, FlushEndsAtItsTimeLimitWhileSentEntriesStayQueued)
{
    Accept();
    client->LogText("f.log", 0, "kept");
    ASSERT_TRUE(Run([&] { return server.texts.size() == 1; }));
    // The text has already arrived but still counts as queued, so Flush can't end early on an
    // empty queue and runs to its limit. The upper bound leaves room for the last round's overrun.
    const uint32_t start = tick.Peek();
    client->Flush(30);
    EXPECT_GE(tick.Peek() - start, 30u);
    EXPECT_LT(tick.Peek() - start, 100u);
    EXPECT_EQ(client->QueuedCount(), 1);

    // Without a connection there is nothing to wait for.
    NewClient();
    client->LogText("f.log", 0, "queued");
    const uint32_t idle = tick.Peek();
    client->Flush(30);
    EXPECT_LT(tick.Peek() - idle, 5u);
}

TEST_F(NetworkLogClientTest, StatisticsCopyTheConnectionAndClearTheManager)
{
    Accept();
    client->LogText("f.log", 0, "counted");
    ASSERT_TRUE(Run([&] { return server.texts.size() == 1; }));
    // The clock must stand still from here, so that the test and GetStatistics see the same
    // elapsed time; the 500 ms keep that time above zero for the rate.
    tick.SetStep(0);
    tick.Advance(500);
    UdpManager::Stats manager;
    client->GetManager()->ReadStats(manager);
    ASSERT_GT(manager.pumpCalls, 0);
    ASSERT_GT(manager.msSinceReset, 0);
    const UdpConnection::Stats connection = ConnectionStats();

    NetworkLogStatistics out;
    client->GetStatistics(out);
    EXPECT_EQ(out.packetsSent, uint32_t(connection.packetsSent));
    EXPECT_EQ(out.bytesReceived, uint32_t(connection.bytesReceived));
    EXPECT_EQ(out.applicationPacketsSent, uint32_t(connection.applicationPacketsSent));
    EXPECT_EQ(out.serviceCalls, uint32_t(connection.serviceCalls));
    EXPECT_EQ(out.msSinceAcceptedRoundTrip, -1); // clock synchronisation is off
    // Calls per second over the time since the last clearing: 40 calls in 500 ms would give 80.
    EXPECT_FLOAT_EQ(out.pumpCallsPerSecond,
                    float(double(manager.pumpCalls) * 1000.0 / double(manager.msSinceReset)));

    // GetStatistics has cleared the manager's counters, so the figures needed for the comparison
    // had to be read before it.
    client->GetManager()->ReadStats(manager);
    EXPECT_EQ(manager.pumpCalls, 0);
    EXPECT_EQ(manager.msSinceReset, 0);
    client->GetStatistics(out);
    EXPECT_EQ(out.pumpCallsPerSecond, 0.0f); // no time has passed since the clearing
}

TEST_F(NetworkLogClientTest, ServerTextsAndDataReachTheListener)
{
    Accept();
    server.SendToAll(LogTextReply(0x01020304, "srv", "hello", {9, 8, 7, 6}));
    // Empty strings and empty data are well-formed and must reach the listener like any others.
    server.SendToAll(LogTextReply(5, "", "", {0, 0, 0, 0}));
    server.SendToAll(DataReply({1, 2, 3}));
    server.SendToAll(DataReply({}));
    // Waits for what was sent last; the number of texts is then asserted before they are indexed.
    ASSERT_TRUE(Run([&] { return listener.data_.size() == 2; }));
    EXPECT_THAT(listener.replies, ElementsAre(true));
    ASSERT_EQ(listener.texts.size(), 2u);
    EXPECT_EQ(listener.texts[0].name, "srv");
    EXPECT_EQ(listener.texts[0].text, "hello");
    EXPECT_EQ(listener.texts[0].number, 0x01020304u);
    EXPECT_EQ(listener.texts[0].trailing, (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(listener.texts[1].number, 5u);
    EXPECT_THAT(listener.data_, ElementsAre(Bytes{1, 2, 3}, Bytes{}));
}

TEST_F(NetworkLogClientTest, MalformedServerPacketsChangeNothing)
{
    client->LogText("f.log", 0, "queued");
    // The packet is handed in directly, without a connection or a server. Nothing is pumped in
    // this test, so the queued text has nowhere to go and its count must stay at 1.
    client->OnPacket(nullptr, LoginReply(1).data(), 2);
    ASSERT_TRUE(client->IsAccepted());
    // The valid login reply was recorded too; without this, Calls() could not be zero at the end.
    listener.replies.clear();

    std::vector<Bytes> packets = {{}, {1}, {2, 0, 0, 0, 1, 'n', 'a'}, {2, 0, 0, 0, 1, 'n', 0, 't', 'x'}};
    const Bytes good = LogTextReply(1, "name", "text", {1, 2, 3, 4});
    // Adds each proper prefix of a valid reply, from one byte to one short of the whole, so the
    // packet ends once inside or after every field.
    for (size_t length = 1; length < good.size(); ++length)
        packets.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(length));
    // With both texts empty the terminators stand side by side, which gives other cut points than
    // the named reply.
    const Bytes empty = LogTextReply(1, "", "", {1, 2, 3, 4});
    for (size_t length = 1; length < empty.size(); ++length)
        packets.emplace_back(empty.begin(), empty.begin() + std::ptrdiff_t(length));
    packets.push_back({0x7f, 0});
    packets.push_back({0, 1});

    for (const Bytes& packet : packets) {
        // A copy of exactly the packet's size, so that a read past its end is seen by the sanitizers.
        const std::unique_ptr<uint8_t[]> copy(new uint8_t[packet.size() + (packet.empty() ? 1 : 0)]);
        std::copy(packet.begin(), packet.end(), copy.get());
        client->OnPacket(nullptr, copy.get(), int(packet.size()));
    }
    EXPECT_EQ(listener.Calls(), 0);
    EXPECT_TRUE(client->IsAccepted());
    EXPECT_EQ(client->QueuedCount(), 1);
    // The one text logged took number 1, and none of the packets may use up another.
    EXPECT_EQ(client->NextSequenceNumber(), 2u);
}

} // namespace
