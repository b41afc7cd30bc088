// Passes a connection's events to the wrapper that made it and to that wrapper's owner.
#include "vlclient/comm/NetConnectionHandler.h"

#include "udp/UdpConnection.h"
#include "vlclient/comm/ConnectionOwner.h"
#include "vlclient/comm/NetConnection.h"

namespace {

// Routes transport events by the application value of their connection: payloads go through the
// wrapper, so that its hold-back queue applies, while connect results and closures go straight to
// its owner.
NetConnection* WrapperOf(UdpConnection* connection)
{
    return connection ? static_cast<NetConnection*>(connection->AppValue()) : nullptr;
}

} // namespace

NetConnectionHandler& NetConnectionHandler::Instance()
{
    static NetConnectionHandler handler;
    return handler;
}

void NetConnectionHandler::DeliverPayload(UdpConnection* connection, const uint8_t* data, int length)
{
    if (NetConnection* wrapper = WrapperOf(connection))
        wrapper->OnPacket(data, length);
}

void NetConnectionHandler::ConnectResult(UdpConnection* connection)
{
    NetConnection* wrapper = WrapperOf(connection);
    ConnectionOwner* owner = wrapper ? wrapper->Owner() : nullptr;
    // Also covers a null connection, so Status() below is not reached with one.
    if (!owner)
        return;
    if (connection->Status() == LinkOpen)
        owner->OnConnectionOpened();
    else
        owner->OnConnectFailed();
}

void NetConnectionHandler::ConnectionClosed(UdpConnection* connection)
{
    NetConnection* wrapper = WrapperOf(connection);
    // Nothing is touched after the owner's call, and the wrapper keeps its connection pointer
    // until DropConnection runs.
    if (ConnectionOwner* owner = wrapper ? wrapper->Owner() : nullptr)
        owner->OnConnectionClosed();
}
