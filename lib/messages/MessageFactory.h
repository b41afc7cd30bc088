// What the table of message types holds of a type id at run time: its flow and the creation of its class.
#pragma once

#include "messages/GameMessage.h"

#include <memory>
#include <span>

// Which way a message type travels between the client and its servers.
enum class MessageFlow {
    // Neither sent nor acted on: a received one is only logged.
    None,
    // The client builds and sends it.
    Sent,
    // The client acts on it when it arrives.
    Received,
    Both,
};

constexpr bool IsSent(MessageFlow flow)
{
    return flow == MessageFlow::Sent || flow == MessageFlow::Both;
}

constexpr bool IsReceived(MessageFlow flow)
{
    return flow == MessageFlow::Received || flow == MessageFlow::Both;
}

using MessageCreator = std::unique_ptr<GameMessage> (*)();

// One row of the table of message types (MessageTable.h).
struct MessageTypeInfo {
    int type;
    MessageFlow flow;
    // Null: the type has no class of its own.
    MessageCreator create;
};

// The row of a type id, or null for an id that the protocols do not use.
const MessageTypeInfo* FindMessageType(int type);

// Every row, in ascending id order.
std::span<const MessageTypeInfo> GetMessageTypes();

// A receiving object of the class of that type (type and valid still unset), or null for ids that have no
// class of their own: those are only logged through a base message.
std::unique_ptr<GameMessage> CreateMessage(int type);
