// The trade message.
#include "messages/TradeMessage.h"

namespace {

// Four bits give 0 to 15, which is the range the mask in Pack and the folding in Unpack both work
// with.
constexpr unsigned kActionBits = 4;
constexpr unsigned kErrorBits = 4;

bool CarriesContainerAndToUser(int32_t action)
{
    return action >= 1 && action <= 3;
}

bool CarriesFromUser(int32_t action)
{
    return action >= 1 && action <= 8;
}

bool CarriesItem(int32_t action)
{
    return action == 4 || action == 5 || action == 7;
}

} // namespace

TradeMessage::TradeMessage() : GameMessage(PPT_TRADEMESSAGE)
{
}

// The value is stored unmasked and narrowed only by Pack. SetAction(17) makes GetAction return 17,
// but 17 & 0xF is 1, so the message is written as action 1 with Container, FromUser and ToUser.
void TradeMessage::SetAction(int32_t action)
{
    m_action = action;
    MarkChanged();
}

void TradeMessage::SetContainer(uint16_t container)
{
    m_container = container;
    MarkChanged();
}

void TradeMessage::SetFromUser(uint16_t fromUser)
{
    m_fromUser = fromUser;
    MarkChanged();
}

void TradeMessage::SetToUser(uint16_t toUser)
{
    m_toUser = toUser;
    MarkChanged();
}

void TradeMessage::SetItem(uint16_t item)
{
    m_item = item;
    MarkChanged();
}

void TradeMessage::SetError(int32_t error)
{
    m_error = error;
    MarkChanged();
}

void TradeMessage::Pack()
{
    BeginPack();
    // The fields follow the action as it travels, so that a reader finds exactly what was written.
    const int32_t action = m_action & 0xF;
    m_stream.WriteSigned(action, kActionBits);
    if (CarriesContainerAndToUser(action))
        m_stream.WriteGuid(m_container);
    if (CarriesFromUser(action))
        m_stream.WriteGuid(m_fromUser);
    // The same test appears twice because FromUser sits between Container and ToUser on the wire.
    // Merging the two blocks would change the layout, and Unpack reads in this exact order.
    if (CarriesContainerAndToUser(action))
        m_stream.WriteGuid(m_toUser);
    if (CarriesItem(action))
        m_stream.WriteGuid(m_item);
    if (action == kError)
        m_stream.WriteSigned(m_error, kErrorBits);
}

void TradeMessage::Unpack()
{
    if (!BeginUnpack(PPT_TRADEMESSAGE))
        return;
    const int32_t action = static_cast<int32_t>(m_stream.ReadUnsigned(kActionBits));
    // A received 12 becomes 10. None of the tests below accept 10, so nothing more is read, which
    // matches Pack writing no fields for 10 to 15.
    m_action = action >= kUnknownAction ? kUnknownAction : action;
    if (CarriesContainerAndToUser(m_action))
        m_container = m_stream.ReadGuid();
    if (CarriesFromUser(m_action))
        m_fromUser = m_stream.ReadGuid();
    if (CarriesContainerAndToUser(m_action))
        m_toUser = m_stream.ReadGuid();
    if (CarriesItem(m_action))
        m_item = m_stream.ReadGuid();
    // The read is unsigned, so a received error lies in 0 to 15 although the field is signed.
    if (m_action == kError)
        m_error = static_cast<int32_t>(m_stream.ReadUnsigned(kErrorBits));
}

void TradeMessage::Dump(std::string& text)
{
    // Every field is printed, even those the current action does not carry: action 6 still shows
    // Item.
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "               Action: %d\n", m_action);
    DumpText(text, "               Container: %d\n", m_container);
    DumpText(text, "               FromUser: %d\n", m_fromUser);
    DumpText(text, "               ToUser: %d\n", m_toUser);
    DumpText(text, "               Item: %d\n", m_item);
    DumpText(text, "               Error: %d\n", m_error);
}
