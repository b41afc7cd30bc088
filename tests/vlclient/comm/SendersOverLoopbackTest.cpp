// Typed senders as a world server receives them, from a world client connected to it over loopback.
#include "messages/CharacterMessages.h"
#include "messages/ChatMessages.h"
#include "messages/HitMessages.h"
#include "messages/LoginMessages.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/vlclient/StubHUD.h"
#include "udp/UdpManager.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VlComm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Connects a real client to a loopback world server, sends a character request, two chats and a
// reload, and compares what the server received byte for byte. LoopbackNet drives both ends, so
// the test waits in RunUntil before it looks at the server. The HUD stub collects chat lines,
// because the chat on channel 0 must end up there and not on the wire.
class ChatHud final : public testkit::StubHUD {
public:
    void AddChatMessage(ChatMessage& message) override { lines.push_back(message.GetWideText()); }
    std::vector<std::u16string> lines;
};

// Yields -1 while the client has no connection or the connection no manager, so the lambda below
// can be asked for a socket before the connect.
int SocketOf(NetConnection* connection)
{
    return connection && connection->Manager() ? connection->Manager()->SocketHandle() : -1;
}

TEST(SendersOverLoopback, TheWorldServerReceivesEachMessageAsOnePacket)
{
    testkit::LoopbackNet net;
    testkit::LoopbackWorldServer world;
    VlComm comm;
    ASSERT_TRUE(comm.Init(false));
    ChatHud hud;
    comm.SetTargets({.hud = &hud});
    net.Add([&] { comm.Update(0); }, [&] { return SocketOf(comm.GetConnection()); });
    net.Add([&] { world.Pump(); }, [&] { return world.Socket(); });

    ConnectToWorldMessage there("alpha", world.Port(), "127.0.0.1");
    const Bytes order = testkit::LoopbackServer::Frame({&there});
    comm.OnConnectToWorld(order.data(), static_cast<int>(order.size()));
    ASSERT_TRUE(net.RunUntil([&] { return comm.IsConnected() && !world.Received().empty(); }));

    comm.SendCharacterEnter(42, true);
    comm.SendChat(0, u"to myself");
    comm.SendChat(5, u"hi");
    comm.SendReload(7);
    // One packet came in with the connect and three of the four calls reach the wire, so 1 + 3 =
    // 4. The comparison below starts at index 1 to leave out that first packet.
    ASSERT_TRUE(net.RunUntil([&] { return world.Received().size() >= 4; }));

    CharacterRequestMessage enter(42, CharacterRequestMessage::kInstantAction);
    enter.Pack();
    const std::vector<Bytes> expected = {
        Bytes(enter.GetBytes(), enter.GetBytes() + enter.GetByteLength()),
        {0x12, 0x0B, 0x80, 0x82, 0x68, 0x00, 0x69, 0x00},
        {0x0D, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    EXPECT_EQ(std::vector<Bytes>(world.Received().begin() + 1, world.Received().end()), expected);
    EXPECT_EQ(hud.lines, std::vector<std::u16string>{u"to myself"});
}

} // namespace
