// A world-server client over recording targets, with the network log devices captured and a command parser
// of its own.
#pragma once

#include "RecordingWorldTargets.h"

#include "messages/GameMessage.h"
#include "testkit/CapturingLogDevice.h"
#include "utils/CommandParser.h"
#include "utils/LogDeviceManager.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vlcommtest {

using Bytes = std::vector<uint8_t>;

// The record {16-bit little-endian length, bytes}.
inline Bytes Record(const Bytes& message)
{
    // The low byte goes first: a 300-byte message (0x012C) gets the prefix 2C 01. Two bytes hold
    // lengths up to 65535, so a message must be no longer than that.
    Bytes record{static_cast<uint8_t>(message.size() & 0xFF), static_cast<uint8_t>(message.size() >> 8)};
    record.insert(record.end(), message.begin(), message.end());
    return record;
}

// Packs the message itself if that has not been done yet, so the caller's object may change; one
// already packed is copied out as it stands.
inline Bytes Packed(GameMessage& message)
{
    if (!message.IsPacked())
        message.Pack();
    return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
}

// Puts the parts end to end in the order given with nothing between them, so records joined this
// way are told apart only by their own length prefixes.
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The text the base message's generic dump gives for the bytes.
inline std::string GenericDump(const Bytes& bytes)
{
    GameMessage base;
    base.UnpackFrom(bytes.data(), bytes.size());
    std::string text;
    base.Dump(text);
    return text;
}

// A world client that a test can make count as connected; it then keeps what it would hand the connection.
class WatchedWorldClient final : public VlComm {
public:
    struct Sent {
        Bytes bytes;
        bool reliable;
    };
    // The flag can only add a connection: with it false, the base class's own answer stands.
    bool IsConnected() const override { return connected || VlComm::IsConnected(); }
    bool Send(const uint8_t* data, int length, bool reliable) override
    {
        // Without the flag the base class handles the send and nothing is recorded in sent.
        if (!connected)
            return VlComm::Send(data, length, reliable);
        // The bytes are copied, so a test can read them after the caller's buffer is gone.
        sent.push_back({Bytes(data, data + length), reliable});
        return true;
    }
    using VlComm::Send;

    bool connected = false;
    std::vector<Sent> sent;
};

class WorldClientFixture : public ::testing::Test {
protected:
    WorldClientFixture()
    {
        // Devices registered by an earlier test must go before the captures below are added to the
        // manager.
        LogDeviceManager::DestroyInstance();
        toClient = Capture("NetToClientLog");
        toServer = Capture("NetToServerLog");
        errors = Capture("Captured default");
        LogDeviceManager::Instance()->SetDefaultDevice("Captured default");
        // Saved before the logging bit is cleared, because the options are global and the
        // destructor puts them back for later tests.
        savedFlags = ClientOptions::Global().clientFlags;
        ClientOptions::Global().clientFlags &= ~kClientLogNetworkMessages;
        comm.Init(false);
        comm.SetTargets(targets.All());
    }
    ~WorldClientFixture() override
    {
        ClientOptions::Global().clientFlags = savedFlags;
        LogDeviceManager::DestroyInstance();
    }

    static testkit::CapturingLogDevice* Capture(const std::string& name)
    {
        auto device = std::make_unique<testkit::CapturingLogDevice>();
        // The plain pointer is taken before the move, which leaves device empty. The manager owns
        // the device from then on, so the pointer must not be used after DestroyInstance.
        testkit::CapturingLogDevice* kept = device.get();
        LogDeviceManager::Instance()->AddDevice(name, std::move(device));
        return kept;
    }
    void SetNetworkLogging(bool on)
    {
        if (on)
            ClientOptions::Global().clientFlags |= kClientLogNetworkMessages;
        else
            ClientOptions::Global().clientFlags &= ~kClientLogNetworkMessages;
    }
    void Receive(const Bytes& payload) { comm.OnReceive(payload.data(), static_cast<int>(payload.size())); }
    std::vector<std::string>& Calls() { return targets.trace.calls; }
    std::vector<std::string> ErrorTexts() const { return errors->Messages(); }

    CommandParser parser;
    // Declared before comm, which is given these targets, so they are destroyed after it.
    RecordingTargets targets;
    WatchedWorldClient comm;
    testkit::CapturingLogDevice* toClient = nullptr;
    testkit::CapturingLogDevice* toServer = nullptr;
    testkit::CapturingLogDevice* errors = nullptr;
    uint32_t savedFlags = 0;
};

} // namespace vlcommtest
