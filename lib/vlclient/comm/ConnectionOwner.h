// What the game's network clients implement to hear from their connection wrapper.
#pragma once

#include <cstdint>

// The login-server client and the world-server client each own one NetConnection and implement this; the
// wrapper calls it from inside its Pump.
class ConnectionOwner {
public:
    virtual ~ConnectionOwner() = default;

    // The owner's own connected flag.
    virtual bool IsConnected() const = 0;
    // The connection ended after it had opened.
    virtual void OnConnectionClosed() = 0;
    // The connect attempt failed: time-out, refusal or a failed secure handshake.
    virtual void OnConnectFailed() = 0;
    virtual void OnConnectionOpened() = 0;
    // One received application packet.
    virtual void OnReceive(const uint8_t* data, int length) = 0;
    // The owner's way to send raw bytes through its wrapper.
    virtual bool Send(const uint8_t* data, int length, bool reliable) = 0;
};
