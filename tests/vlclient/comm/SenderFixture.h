// A world client whose typed senders are watched where it hands bytes to its connection, with its upstream
// log captured, and the table check that every sender family runs.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageFactory.h"
#include "testkit/CapturingLogDevice.h"
#include "testkit/TempDir.h"
#include "utils/LogDeviceManager.h"
#include "utils/PacketPlayer.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sendertest {

using Bytes = std::vector<uint8_t>;

struct Sent {
    Bytes bytes;
    bool reliable;
    bool operator==(const Sent&) const = default;
};

// A world client whose connection counts as open and whose hand-over keeps what it is given.
class WatchedComm final : public VlComm {
public:
    bool IsConnected() const override { return connected; }
    bool Send(const uint8_t* data, int length, bool reliable) override
    {
        sent.push_back({Bytes(data, data + length), reliable});
        return true;
    }
    using VlComm::Send;
    std::vector<Sent> sent;
    bool connected = true;
};

inline Bytes Packed(GameMessage& message)
{
    message.Pack();
    return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
}

template <class M> std::unique_ptr<M> Unpacked(const Bytes& bytes)
{
    auto message = std::make_unique<M>();
    EXPECT_TRUE(message->UnpackFrom(bytes.data(), bytes.size()));
    return message;
}

// The header of the dump a receiver of the bytes would write: the type line and the length line. (The rest
// of an upstream line shows the fields as the sender set them, before they were narrowed to their bits.)
inline std::string DumpHeader(const std::string& dump)
{
    size_t end = dump.find('\n');
    end = end == std::string::npos ? end : dump.find('\n', end + 1);
    return dump.substr(0, end);
}

inline std::string ReceivedDumpHeader(const Bytes& bytes)
{
    std::unique_ptr<GameMessage> message = CreateMessage(bytes.empty() ? 0 : bytes[0]);
    if (!message)
        message = std::make_unique<GameMessage>();
    message->UnpackFrom(bytes.data(), bytes.size());
    std::string text;
    message->Dump(text);
    return DumpHeader(text);
}

// One sender call and what it must hand over, in order.
struct SenderRow {
    const char* name;
    std::function<void()> send;
    std::vector<Sent> expected;
};

// The clock reads stamp 30 (1000 ms after its start) and the network messages are logged.
class SenderTest : public ::testing::Test {
protected:
    SenderTest()
    {
        LogDeviceManager::DestroyInstance();
        auto device = std::make_unique<testkit::CapturingLogDevice>();
        upstream = device.get();
        LogDeviceManager::Instance()->AddDevice("NetToServerLog", std::move(device));
        savedFlags = ClientOptions::Global().clientFlags;
        ClientOptions::Global().clientFlags |= kClientLogNetworkMessages;
        comm.Init(false);
        comm.GetClock()->Start(0);
        Timer::Instance()->SetMilliseconds(1000);
    }
    ~SenderTest() override
    {
        ClientOptions::Global().clientFlags = savedFlags;
        LogDeviceManager::DestroyInstance();
    }

    static constexpr uint32_t kStamp = 30;

    // Each row hands over exactly its messages, counts their bytes and logs each one upstream.
    void ExpectRows(const std::vector<SenderRow>& rows)
    {
        for (const SenderRow& row : rows) {
            comm.sent.clear();
            upstream->Clear();
            const int32_t before = comm.GetBytesSent();
            row.send();
            EXPECT_EQ(comm.sent, row.expected) << row.name;
            size_t bytes = 0;
            for (const Sent& sent : row.expected)
                bytes += sent.bytes.size();
            EXPECT_EQ(comm.GetBytesSent() - before, static_cast<int32_t>(bytes)) << row.name;
            const auto& records = upstream->Records();
            ASSERT_EQ(records.size(), row.expected.size()) << row.name;
            for (size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].GetCategory(), "Upstream Message") << row.name;
                EXPECT_EQ(DumpHeader(records[i].GetMessage()), ReceivedDumpHeader(row.expected[i].bytes))
                    << row.name;
            }
        }
        ExpectSilentDuringPlayback(rows);
    }

    // While a recording plays back, no row hands anything over, logs or counts.
    void ExpectSilentDuringPlayback(const std::vector<SenderRow>& rows)
    {
        testkit::TempDir dir;
        PacketPlayer& player = PacketPlayer::Instance();
        ASSERT_TRUE(player.StartRecording(dir.File("session")));
        player.Stop();
        ASSERT_TRUE(player.StartPlayback(dir.File("session")));
        comm.sent.clear();
        upstream->Clear();
        const int32_t before = comm.GetBytesSent();
        for (const SenderRow& row : rows)
            row.send();
        player.Stop();
        EXPECT_TRUE(comm.sent.empty());
        EXPECT_TRUE(upstream->Records().empty());
        EXPECT_EQ(comm.GetBytesSent(), before);
    }

    WatchedComm comm;
    testkit::CapturingLogDevice* upstream = nullptr;
    uint32_t savedFlags = 0;
};

} // namespace sendertest
