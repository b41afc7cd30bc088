// The dispatcher's report of float fields that held no finite number.
#include "vlclient/comm/DispatchCase.h"

#include <string>
#include <vector>

// Logs an Error line for each float the message's stream has refused and returns whether there
// were any, which Handle uses to stop a message before its handler; the dropped flag changes only
// the wording.
bool dispatch::LogRefusedFloats(const GameMessage& message, bool dropped)
{
    const std::vector<MessageBitStream::RefusedFloat>& refused = message.GetStream().GetRefusedFloats();
    for (const MessageBitStream::RefusedFloat& field : refused) {
        const std::string line = std::string(dropped ? "Dropped a " : "Read as 0 in a ") +
                                 message.GetTypeName() + " message: its field " + field.field + " is " +
                                 std::to_string(field.value) + ", not a finite number";
        LogError("VorlaneComm", "OnReceive", line.c_str());
    }
    return !refused.empty();
}
