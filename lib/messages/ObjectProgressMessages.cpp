// The object quantity, repair, hacking and pick-up messages.
#include "messages/ObjectProgressMessages.h"

// ---- QuantityUpdateMessage

QuantityUpdateMessage::QuantityUpdateMessage() = default;

QuantityUpdateMessage::QuantityUpdateMessage(uint16_t guid, int32_t quantity)
    : GameMessage(PPT_QUANTITYUPDATE), m_guid(guid), m_quantity(quantity)
{
    SetValid(true);
}

void QuantityUpdateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // The quantity is written as given, without a limit, and a negative one survives because
    // Unpack reads it as signed 32 bits too.
    m_stream.WriteSigned(m_quantity, 32);
}

void QuantityUpdateMessage::Unpack()
{
    if (!BeginUnpack(PPT_QUANTITYUPDATE))
        return;
    m_guid = m_stream.ReadGuid();
    m_quantity = m_stream.ReadS32();
}

// ---- RepairMessage

RepairMessage::RepairMessage() = default;

RepairMessage::RepairMessage(uint16_t guid, int32_t percentage)
    : GameMessage(PPT_REPAIR), m_guid(guid), m_percentage(percentage)
{
    SetValid(true);
}

void RepairMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // Keeping the percentage within 0 to 100 is up to the caller. It takes 32 bits here, while the
    // hacking message sends its percentage in 8, so the two layouts can't be exchanged.
    m_stream.WriteSigned(m_percentage, 32);
}

void RepairMessage::Unpack()
{
    if (!BeginUnpack(PPT_REPAIR))
        return;
    m_guid = m_stream.ReadGuid();
    m_percentage = m_stream.ReadS32();
}

void RepairMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Percentage: %d", m_percentage);
}

// ---- HackObjectMessage

HackObjectMessage::HackObjectMessage() = default;

// The hacker comes first in the parameters but second in the stream. Both are plain 16-bit guids,
// so the compiler won't notice if a caller swaps them.
HackObjectMessage::HackObjectMessage(uint16_t hackerGuid, uint16_t hackedGuid, int32_t empire,
                                     int32_t percentage, float duration, int32_t mode)
    : GameMessage(PPT_HACKOBJECT), m_hackerGuid(hackerGuid), m_hackedGuid(hackedGuid), m_empire(empire),
      m_percentage(percentage), m_duration(duration), m_mode(mode)
{
    SetValid(true);
}

std::string HackObjectMessage::ModeName(int32_t mode)
{
    // The raw mode is the row index. Modes 1 to 4 give "Start", "Cancel", "Update" and "Complete",
    // but kHacked (6) prints "UnHacked" and kUnhacked (7) prints "MaxObject". Reordering the rows
    // would make the dump differ from the peers' logs.
    static const char* const kModes[] = {"Invalid",  "Start",  "Cancel",   "Update",
                                         "Complete", "Hacked", "UnHacked", "MaxObject"};
    return TableName(kModes, mode);
}

void HackObjectMessage::Pack()
{
    BeginPack();
    m_stream.WriteEmpire(m_empire);
    m_stream.WriteGuid(m_hackedGuid);
    m_stream.WriteGuid(m_hackerGuid);
    // Only 8 bits travel, which is ample for 0 to 100.
    m_stream.WriteSigned(m_percentage, 8);
    m_stream.WriteFloat(m_duration);
    m_stream.WriteSigned(m_mode, 8);
}

void HackObjectMessage::Unpack()
{
    if (!BeginUnpack(PPT_HACKOBJECT))
        return;
    m_empire = m_stream.ReadEmpire();
    m_hackedGuid = m_stream.ReadGuid();
    m_hackerGuid = m_stream.ReadGuid();
    // Percentage and mode are read back unsigned, so they arrive as 0 to 255: 100 stays 100, while
    // a -1 that was sent would arrive as 255.
    m_percentage = m_stream.ReadU8();
    m_duration = m_stream.ReadFloat("duration");
    m_mode = m_stream.ReadU8();
}

void HackObjectMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpText(text, "  Hacked  Guid: %d\n", m_hackedGuid);
    DumpText(text, "  Hacker  Guid: %d\n", m_hackerGuid);
    DumpText(text, "    Percentage: %d\n", m_percentage);
    DumpText(text, "      Duration: %f\n", static_cast<double>(m_duration));
    // ModeName returns a temporary string. It lives until the end of this statement, so the
    // pointer is good for the call but must not be stored for later use.
    DumpText(text, "          Mode: %s\n", ModeName(m_mode).c_str());
}

// ---- GenericObjectAction2Message

GenericObjectAction2Message::GenericObjectAction2Message() = default;

GenericObjectAction2Message::GenericObjectAction2Message(int32_t actionType, const MessageObject* object,
                                                         const MessageObject* secondObject)
{
    // The base is default constructed, and the type is set only once the action and both objects
    // pass. With a null object or another action, the fields keep their defaults, including action
    // type 2.
    if ((actionType == kAvatarDropObject || actionType == kAvatarPickUpObject) && object != nullptr &&
        secondObject != nullptr) {
        SetType(PPT_GENERICOBJECTACTION2);
        m_actionType = actionType;
        m_objectGuid = object->GetGuid();
        m_secondObjectGuid = secondObject->GetGuid();
        SetValid(true);
    }
}

const char* GenericObjectAction2Message::GetActionTypeName() const
{
    switch (m_actionType) {
    case kAvatarDropObject:
        return "AvatarDropObject";
    case kAvatarPickUpObject:
        return "AvatarPickUpObject";
    // Two bits can carry 0 to 3, so this case covers the default value 2 as well as a received 3.
    default:
        return "INVALID TYPE";
    }
}

void GenericObjectAction2Message::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_actionType, 2);
    m_stream.WriteGuid(m_objectGuid);
    m_stream.WriteGuid(m_secondObjectGuid);
}

void GenericObjectAction2Message::Unpack()
{
    if (!BeginUnpack(PPT_GENERICOBJECTACTION2))
        return;
    // Read as unsigned on purpose: 2 is binary 10, which would come back as -2 if the top bit were
    // taken as a sign.
    m_actionType = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_objectGuid = m_stream.ReadGuid();
    m_secondObjectGuid = m_stream.ReadGuid();
}

void GenericObjectAction2Message::Dump(std::string& text)
{
    // Packing has to come first, because the length printed next is that of the packed message.
    PackIfNeeded();
    // The heading is written here instead of by DumpHeader so that its labels line up with "Second
    // object Guid", the longest one, at 18 columns.
    DumpText(text, "      Message type: %d (%s)\n            length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "       Action type: %d (%s)\n", m_actionType, GetActionTypeName());
    DumpText(text, "       Object Guid: %d\n", m_objectGuid);
    DumpText(text, "Second object Guid: %d\n", m_secondObjectGuid);
}
