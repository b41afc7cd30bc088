// The table of message types at run time: a type id's row and the creation of its class.
#include "messages/MessageFactory.h"

#include "messages/MessageTable.h"

#include <array>

namespace {

constexpr int kTypeIds = 256; // every value of the 8-bit type field

// The row index of every id; kCount for an id without a row.
constexpr std::array<size_t, kTypeIds> kRowOfType = [] {
    std::array<size_t, kTypeIds> rows{};
    rows.fill(MessageTypeTable::kCount);
    for (size_t i = 0; i < MessageTypeTable::kCount; ++i)
        rows[static_cast<size_t>(MessageTypeTable::kInfo[i].type)] = i;
    return rows;
}();

} // namespace

const MessageTypeInfo* FindMessageType(int type)
{
    if (type < 0 || type >= kTypeIds)
        return nullptr;
    const size_t row = kRowOfType[static_cast<size_t>(type)];
    return row < MessageTypeTable::kCount ? &MessageTypeTable::kInfo[row] : nullptr;
}

std::span<const MessageTypeInfo> GetMessageTypes()
{
    return MessageTypeTable::kInfo;
}

std::unique_ptr<GameMessage> CreateMessage(int type)
{
    const MessageTypeInfo* row = FindMessageType(type);
    return row != nullptr && row->create != nullptr ? row->create() : nullptr;
}
