// The object creation, deletion, destruction, holding, quantity and current-avatar messages.
#include "messages/ObjectLifecycleMessages.h"

// ---- ObjectCreateMessage

ObjectCreateMessage::ObjectCreateMessage() = default;

void ObjectCreateMessage::Pack()
{
    // Only the server builds object descriptions; the client never packs one.
}

// Both create types share this layout, so the type byte is stored as read instead of being checked
// through BeginUnpack; IsDetailed tells the two apart afterwards.
void ObjectCreateMessage::Unpack()
{
    // Rewinding first lets the header be parsed again from the start, even after the object has
    // read its own data from the same stream.
    m_stream.SetReadPosition(0);
    SetType(m_stream.ReadU8());
    // The flag is inverted: a set bit means top level. It has to be kept in a local because it
    // decides on two fields, the parent guid right after it and the slot at the very end.
    const bool noParent = m_stream.ReadFlag();
    m_parentGuid = noParent ? 0 : m_stream.ReadGuid();
    // Ten bits give class codes from 0 to 1023.
    m_classCode = static_cast<int32_t>(m_stream.ReadUnsigned(10));
    m_guid = m_stream.ReadGuid();
    // A top-level object has no slot in the stream, and reading one would eat the first bits of
    // the object's own data. Slot 0 is also a possible child slot, so use the parent guid to tell
    // whether there is a parent.
    m_slot = noParent ? 0 : static_cast<int32_t>(m_stream.ReadPrefixCount());
}

// ---- ObjectDeleteMessage

ObjectDeleteMessage::ObjectDeleteMessage() = default;

// Only the guid is taken from the object; no reference to it is kept in the message.
ObjectDeleteMessage::ObjectDeleteMessage(const MessageObject& object, bool fadeOut)
    : ObjectDeleteMessage(object.GetGuid(), fadeOut)
{
}

ObjectDeleteMessage::ObjectDeleteMessage(uint16_t guid, bool fadeOut)
    : GameMessage(PPT_OBJECTDELETE), m_guid(guid), m_fadeOut(fadeOut)
{
    SetValid(true);
}

void ObjectDeleteMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteFlag(m_fadeOut);
}

void ObjectDeleteMessage::Unpack()
{
    // On a refused stream the method returns before assigning anything, so both fields keep their
    // earlier values. The other Unpack methods that start with BeginUnpack do the same.
    if (!BeginUnpack(PPT_OBJECTDELETE))
        return;
    m_guid = m_stream.ReadGuid();
    m_fadeOut = m_stream.ReadFlag();
}

void ObjectDeleteMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Fade Out: %s", BoolText(m_fadeOut));
}

// ---- DestroyMessage

DestroyMessage::DestroyMessage() = default;

DestroyMessage::DestroyMessage(uint16_t guid, uint16_t attackerGuid, uint16_t weaponGuid,
                               const MessageVector& position)
    : GameMessage(PPT_DESTROY), m_guid(guid), m_attackerGuid(attackerGuid), m_weaponGuid(weaponGuid),
      m_position(position)
{
    SetValid(true);
}

// Three guids of equal form follow each other here, so exchanging two of them would still parse
// but give them the wrong roles. Keep the order the same as in Unpack.
void DestroyMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteGuid(m_attackerGuid);
    m_stream.WriteGuid(m_weaponGuid);
    m_stream.WritePosition(m_position);
}

void DestroyMessage::Unpack()
{
    if (!BeginUnpack(PPT_DESTROY))
        return;
    m_guid = m_stream.ReadGuid();
    m_attackerGuid = m_stream.ReadGuid();
    m_weaponGuid = m_stream.ReadGuid();
    m_position = m_stream.ReadPosition();
}

// ---- ObjectHeldMessage

ObjectHeldMessage::ObjectHeldMessage() = default;

ObjectHeldMessage::ObjectHeldMessage(int32_t held, uint16_t guid, bool postEvent)
    : GameMessage(PPT_OBJECTHELD), m_guid(guid), m_held(held), m_postEvent(postEvent)
{
    SetValid(true);
}

void ObjectHeldMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // Eight bits are enough for the slot, with -1 travelling as 0xFF.
    m_stream.WriteSigned(m_held, 8);
    m_stream.WriteFlag(m_postEvent);
}

void ObjectHeldMessage::Unpack()
{
    if (!BeginUnpack(PPT_OBJECTHELD))
        return;
    m_guid = m_stream.ReadGuid();
    const uint8_t held = m_stream.ReadU8();
    // The byte is read unsigned, so -1 has to be restored by hand. Slot 3 stays 3 and 0xFF becomes
    // -1, while 0xFE would read as 254 and not as -2.
    m_held = held == 0xFF ? -1 : held;
    m_postEvent = m_stream.ReadFlag();
}

void ObjectHeldMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpText(text, "        Held: %d", m_held);
}

// ---- InventoryStateMessage

InventoryStateMessage::InventoryStateMessage() = default;

InventoryStateMessage::InventoryStateMessage(uint16_t guid, uint32_t timeStamp, uint16_t parentGuid,
                                             int32_t quantity)
    : GameMessage(PPT_INVENTORYSTATE), m_guid(guid), m_timeStamp(timeStamp), m_parentGuid(parentGuid),
      m_quantity(quantity)
{
    SetValid(true);
}

void InventoryStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteTimestamp(m_timeStamp);
    m_stream.WriteGuid(m_parentGuid);
    // The quantity has its full signed width, so unlike the held slot it needs no mapping when
    // read back.
    m_stream.WriteSigned(m_quantity, 32);
}

void InventoryStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_INVENTORYSTATE))
        return;
    m_guid = m_stream.ReadGuid();
    m_timeStamp = m_stream.ReadTimestamp();
    m_parentGuid = m_stream.ReadGuid();
    m_quantity = m_stream.ReadS32();
}

void InventoryStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    // The cast matches %d; a time stamp of 0x80000000 or more therefore prints as a negative
    // number.
    DumpLine(text, "Time Stamp: %d", static_cast<int>(m_timeStamp));
    // DumpText gets the finished line, so the padding and the newline are written out here. The
    // labels are right-aligned to 12 columns.
    DumpText(text, "  ParentGuid: %d\n", m_parentGuid);
    DumpText(text, "    Quantity: %d\n", m_quantity);
}

// ---- SetCurrentAvatarMessage

SetCurrentAvatarMessage::SetCurrentAvatarMessage() = default;

SetCurrentAvatarMessage::SetCurrentAvatarMessage(uint16_t guid)
    : GameMessage(PPT_SETCURRENTAVATAR), m_guid(guid)
{
    SetValid(true);
}

void SetCurrentAvatarMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
}

void SetCurrentAvatarMessage::Unpack()
{
    if (!BeginUnpack(PPT_SETCURRENTAVATAR))
        return;
    m_guid = m_stream.ReadGuid();
}

void SetCurrentAvatarMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpGeneric(text);
    // The leading newline separates the guid from the text that DumpGeneric has appended.
    DumpText(text, "\n        Guid: %d\n", m_guid);
}
