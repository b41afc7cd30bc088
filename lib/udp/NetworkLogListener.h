// What a network log client hands its owner from the log server: login replies, log texts and raw data.
#pragma once

#include <cstdint>

// Every operation is called from inside NetworkLogClient::OnPacket, only for packets whose fields were all
// found inside the packet. The defaults ignore the call.
class NetworkLogListener {
public:
    virtual ~NetworkLogListener() = default;

    // The server accepted (true) or refused (false) the login.
    virtual void OnLoginReply(bool accepted) { (void)accepted; }
    // A log text from the server: name and text are NUL-terminated inside the packet, and trailing points at
    // the four bytes that follow the text.
    virtual void OnLogText(const char* name, const char* text, uint32_t number, const uint8_t* trailing)
    {
        (void)name;
        (void)text;
        (void)number;
        (void)trailing;
    }
    // Data from the server: the bytes after the message type, and their count (possibly 0).
    virtual void OnData(const uint8_t* data, int length)
    {
        (void)data;
        (void)length;
    }
};
