// The world-server client, as the UI controller creates, pumps and feeds it.
#pragma once

#include <cstdint>

// What the UI controller calls of the world-server client; the client itself implements it.
class VlComm {
public:
    virtual ~VlComm() = default;

    // Registers the client's console commands and, unless offline, makes its transport.
    virtual void Init(bool offline) = 0;
    // Pumps the transport and dispatches the received messages; once per frame outside packet playback.
    virtual void Update(uint32_t milliseconds) = 0;
    // True while the world connection is up.
    virtual bool IsConnected() = 0;
    // One received datagram of length-prefixed messages (during playback: one recorded message body).
    virtual void OnReceive(const uint8_t* bytes, int32_t length) = 0;
};
