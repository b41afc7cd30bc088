// The command uplink, as the world-server client hands it the server's uplink messages.
#pragma once

class UplinkPositionEventMessage;
class UplinkResponseMessage;

class CommandUplink {
public:
    virtual ~CommandUplink() = default;
    virtual void HandleReply(UplinkPositionEventMessage& message) = 0; // type 159
    virtual void ResultText(UplinkResponseMessage& message) = 0;       // type 164
};
