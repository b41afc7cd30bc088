// A log server for tests of the network log client: a server-role UdpManager with the client's transport
// parameters on 127.0.0.1 that reads the log protocol byte by byte, answers logins and records what arrived;
// and a transport tick that moves on at every reading.
#pragma once

#include "LoopbackPeers.h"
#include "udp/NetworkLogClient.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace logtest {

using udptest::Bytes;

// The transport's tick while it lives: each reading returns the current value and then moves it on by the
// step, so that every loop bounded by transport time ends; Advance jumps ahead.
class SteppingTick {
public:
    explicit SteppingTick(uint32_t start = 1000, uint32_t step = 1)
    {
        s_now = start;
        s_step = step;
        SetTransportTickSource(&SteppingTick::Read);
    }
    ~SteppingTick() { SetTransportTickSource(nullptr); }
    void Advance(uint32_t ms) { s_now += ms; }
    void SetStep(uint32_t step) { s_step = step; }
    uint32_t Peek() const { return s_now; }

private:
    static uint32_t Read()
    {
        const uint32_t now = s_now;
        s_now += s_step;
        return now;
    }
    static inline uint32_t s_now = 0;
    static inline uint32_t s_step = 1;
};

struct Login {
    std::string user;
    std::string password;
    std::string directory;
    uint32_t startTime = 0;
    size_t length = 0;
};

struct Text {
    uint32_t tag = 0;
    std::string file;
    std::string text; // for a wide text: the 16-bit units, high byte first, as bytes
    uint32_t sequence = 0;
    bool wide = false;
};

inline uint32_t ReadU32(const uint8_t* in)
{
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

inline void AppendU32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

inline void AppendText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Server-to-client messages.
inline Bytes LoginReply(uint8_t accepted)
{
    return {1, accepted};
}

inline Bytes LogTextReply(uint32_t number, const std::string& name, const std::string& text, Bytes trailing)
{
    Bytes out = {2};
    AppendU32(out, number);
    AppendText(out, name);
    AppendText(out, text);
    out.insert(out.end(), trailing.begin(), trailing.end());
    return out;
}

inline Bytes DataReply(const Bytes& data)
{
    Bytes out = {3};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

class LoopbackLogServer final : public TransportListener, public PeerEvents {
public:
    // Binds to the given port (0: one the system picks).
    explicit LoopbackLogServer(uint16_t port = 0)
    {
        UdpManager::Params params = NetworkLogClient::TransportParams(true);
        params.bindAddress = "127.0.0.1";
        params.localPort = port;
        params.listener = this;
        // A server takes the bursts of whole queues resent at once: its socket holds more than a client's.
        params.socketReceiveBufferBytes = 212992;
        manager = new UdpManager(params);
    }
    ~LoopbackLogServer() override
    {
        for (UdpConnection* peer : peers)
            peer->Release();
        manager->Release();
    }

    uint16_t Port() const { return manager->BoundPort(); }
    bool Pump() { return manager->Pump(50, true); }
    // Disconnects every client at once; each is told by the transport's terminate packet.
    void DropPeers()
    {
        for (UdpConnection* peer : peers) {
            peer->InternalDisconnect(0, false, ReasonByApplication);
            peer->Release();
        }
        peers.clear();
    }
    void SendToAll(const Bytes& message)
    {
        for (UdpConnection* peer : peers)
            peer->Send(SendReliable1, message.data(), int(message.size()));
    }

    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        connection->SetHandler(this);
        peers.push_back(connection);
    }

    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        messages.emplace_back(data, data + length);
        const char* chars = reinterpret_cast<const char*>(data);
        switch (data[0]) {
        case 1: {
            Login login;
            size_t at = 1;
            for (std::string* field : {&login.user, &login.password, &login.directory}) {
                *field = std::string(chars + at);
                at += field->size() + 1;
            }
            login.startTime = ReadU32(data + at);
            login.length = size_t(length);
            logins.push_back(login);
            if (loginAnswer) {
                const Bytes reply = LoginReply(*loginAnswer);
                connection->Send(SendReliable1, reply.data(), int(reply.size()));
            }
            break;
        }
        case 2:
        case 5: {
            Text text;
            text.wide = data[0] == 5;
            text.tag = ReadU32(data + 1);
            text.file = std::string(chars + 5);
            size_t at = 5 + text.file.size() + 1;
            if (!text.wide) {
                text.text = std::string(chars + at);
                at += text.text.size() + 1;
            } else {
                while (data[at] != 0 || data[at + 1] != 0) {
                    text.text.append(chars + at, 2);
                    at += 2;
                }
                at += 2;
            }
            text.sequence = ReadU32(data + at);
            texts.push_back(text);
            break;
        }
        default:
            break;
        }
    }

    std::vector<uint32_t> Sequences() const
    {
        std::vector<uint32_t> out;
        for (const Text& text : texts)
            out.push_back(text.sequence);
        return out;
    }
    std::vector<std::string> TextsOnly() const
    {
        std::vector<std::string> out;
        for (const Text& text : texts)
            out.push_back(text.text);
        return out;
    }

    // The reply to each login; none leaves logins unanswered.
    std::optional<uint8_t> loginAnswer = uint8_t(1);
    UdpManager* manager = nullptr;
    std::vector<UdpConnection*> peers;
    std::vector<Bytes> messages;
    std::vector<Login> logins;
    std::vector<Text> texts;
};

// Runs the client side (update) and the server until done() holds, at most rounds times; whenever neither
// socket has anything to read, the tick jumps by idleStepMs so that the transport's timers run.
inline bool Drive(LoopbackLogServer& server, const std::function<UdpManager*()>& clientManager,
                  const std::function<void()>& update, SteppingTick& tick, const std::function<bool()>& done,
                  int rounds = 3000, uint32_t idleStepMs = 10)
{
    for (int round = 0; round < rounds; ++round) {
        update();
        const bool read = server.Pump();
        if (done())
            return true;
        if (read)
            continue;
        UdpManager* client = clientManager();
        const bool pending = udptest::Readable(server.manager->SocketHandle(), 1) ||
                             (client && udptest::Readable(client->SocketHandle(), 1));
        if (!pending)
            tick.Advance(idleStepMs);
    }
    return done();
}

} // namespace logtest
