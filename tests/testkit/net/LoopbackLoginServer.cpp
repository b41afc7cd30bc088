// The loopback login server's answers.
#include "testkit/net/LoopbackLoginServer.h"

#include "messages/ActionMessages.h"

namespace testkit {

// Plays the login side of a session. OnPacket goes by the first byte of a packet, records a login
// or world request, and answers as behaviour stands at that moment. Replies go to the asking
// connection, while the world list goes through SendRecords to the latest client. Decoded logins
// belong to this object, so pointers taken from Logins() must not outlive it.
LoopbackLoginServer::~LoopbackLoginServer()
{
    for (LoginMessage* login : m_logins)
        delete login;
}

void LoopbackLoginServer::SendWorldList()
{
    WorldStatusMessage list;
    list.SetText(u"worlds");
    for (const WorldStatusMessage::World& world : behaviour.worlds)
        list.AddWorld(world);
    SendRecords({&list});
}

void LoopbackLoginServer::OnPacket(UdpConnection* connection, const Bytes& packet)
{
    if (packet.empty())
        return;
    // An underflow thrown while unpacking ends in the empty handler below: the packet gets no
    // answer and the exception does not reach the pump.
    try {
        if (packet[0] == PPT_LOGIN) {
            auto* login = new LoginMessage;
            login->UnpackFrom(packet.data(), packet.size());
            m_logins.push_back(login);
            // The login is already recorded here, so tests find it in Logins() even when it is
            // dropped or refused. Closing takes precedence over errorCode when both are set.
            if (behaviour.closeOnLogin) {
                Disconnect();
                return;
            }
            if (behaviour.errorCode != 0) {
                LoginRespMessage refusal(nullptr, "", behaviour.errorCode, 0, 0, 0);
                SendTo(connection, Frame({&refusal}));
                return;
            }
            LoginRespMessage accepted(&behaviour.token, behaviour.name, 0, 0, 0, 1);
            SendTo(connection, Frame({&accepted}));
            SendWorldList();
        } else if (packet[0] == PPT_CONNECTTOWORLDREQUEST) {
            ConnectToWorldRequestMessage request;
            request.UnpackFrom(packet.data(), packet.size());
            m_worldRequests.push_back(request.GetWorldName());
            m_worldRequestBytes.emplace_back(packet.begin(), packet.end());
            // The request has been kept in both forms by now, so one answered with a failed
            // transfer is listed as well.
            if (behaviour.transferError != 0) {
                ActionResultMessage failure(false, behaviour.transferError);
                SendTo(connection, Frame({&failure}));
                return;
            }
            ConnectToWorldMessage order(request.GetWorldName(), behaviour.worldPort, behaviour.worldAddress);
            SendTo(connection, Frame({&order}));
        }
    } catch (const BitStream::EBufferUnderflow&) {
    }
}

} // namespace testkit
