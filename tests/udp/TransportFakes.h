// Test doubles around the manager: a fake tick, a recording connection, its factory and a listener.
#pragma once

#include "platform/net/IPv4Address.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"

#include <string>
#include <vector>

namespace udptest {

using Bytes = std::vector<uint8_t>;

// Installs a settable tick source for the transport clock while it lives.
class FakeTick {
public:
    explicit FakeTick(uint32_t start = 1000)
    {
        s_now = start;
        SetTransportTickSource(&FakeTick::Now);
    }
    ~FakeTick() { SetTransportTickSource(nullptr); }
    void Set(uint32_t now) { s_now = now; }
    void Advance(uint32_t ms) { s_now += ms; }
    static uint32_t Now() { return s_now; }

private:
    static inline uint32_t s_now = 0;
};

// Collects the manager's log lines while it lives.
class LogLines {
public:
    LogLines() { s_lines.clear(); }
    static void Sink(const char* line) { s_lines.emplace_back(line); }
    const std::vector<std::string>& Lines() const { return s_lines; }

private:
    static inline std::vector<std::string> s_lines;
};

struct Disconnect {
    int reason;
    bool notify;
};

// Records what the manager asks of it; registers with the manager like a real connection and unregisters on
// disconnect. rescheduleInMs >= 0 makes each Service reschedule it that far ahead.
class FakeConnection final : public UdpConnection {
public:
    FakeConnection(UdpManager& manager, uint32_t address, uint16_t port, LinkStatus status,
                   std::vector<FakeConnection*>* serviceLog = nullptr)
        : UdpConnection(address, port), m_manager(&manager), status(status), serviceLog(serviceLog)
    {
        manager.RegisterConnection(this);
    }

    LinkStatus Status() const override { return status; }
    void Service() override
    {
        ++services;
        if (serviceLog)
            serviceLog->push_back(this);
        if (m_manager && rescheduleInMs >= 0)
            m_manager->ScheduleAt(this, GetTransportClock() + uint64_t(rescheduleInMs));
    }
    void HandleDatagram(const uint8_t* data, int length) override
    {
        received.emplace_back(data, data + length);
    }
    void InternalDisconnect(int, bool notify, int reason) override
    {
        disconnects.push_back({reason, notify});
        if (m_manager)
            m_manager->UnregisterConnection(this);
        m_manager = nullptr;
        status = LinkClosed;
    }
    void FlushMultiPacket() override { ++flushes; }

    UdpManager* m_manager;
    LinkStatus status;
    std::vector<FakeConnection*>* serviceLog;
    int rescheduleInMs = -1;
    int services = 0;
    int flushes = 0;
    std::vector<Bytes> received;
    std::vector<Disconnect> disconnects;
    // Set while a test keeps the connection, to see how many references the transport holds.
    int Refs()
    {
        AddRef();
        return Release();
    }

private:
    // Like a real connection, one destroyed while it still has a manager leaves it first.
    ~FakeConnection() override
    {
        if (m_manager)
            m_manager->UnregisterConnection(this);
    }
};

class FakeFactory final : public UdpConnectionFactory {
public:
    struct ClientRequest {
        uint32_t address;
        uint16_t port;
        int timeoutMs;
        bool secure;
    };

    UdpConnection* CreateClientConnection(UdpManager& manager, uint32_t address, uint16_t port,
                                          int connectTimeoutMs, bool secure) override
    {
        clients.push_back({address, port, connectTimeoutMs, secure});
        FakeConnection* connection = new FakeConnection(manager, address, port, LinkOpening);
        made.push_back(connection);
        return connection;
    }
    UdpConnection* CreateServerConnection(UdpManager& manager, const uint8_t* request, int length,
                                          uint32_t address, uint16_t port) override
    {
        FakeConnection* connection = new FakeConnection(manager, address, port, LinkOpen);
        connection->received.emplace_back(request, request + length);
        connection->AddRef(); // the test's own reference
        made.push_back(connection);
        return connection;
    }

    std::vector<ClientRequest> clients;
    std::vector<FakeConnection*> made;
};

class FakeListener final : public TransportListener {
public:
    void OnPeerConnected(UdpConnection* connection) override { connected.push_back(connection); }
    void OnPeerRefused() override { ++refused; }

    std::vector<UdpConnection*> connected;
    int refused = 0;
};

// Parameters for a manager on 127.0.0.1 with an ephemeral port.
inline UdpManager::Params LoopbackParams()
{
    UdpManager::Params params;
    params.bindAddress = "127.0.0.1";
    params.logSink = &LogLines::Sink;
    return params;
}

inline uint32_t Loopback()
{
    return platform::LoopbackIPv4();
}

} // namespace udptest
