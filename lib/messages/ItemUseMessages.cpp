// The item use messages.
#include "messages/ItemUseMessages.h"

// ---- UseItemMessage

UseItemMessage::UseItemMessage() = default;

// Each of the three pointers is tested on its own, so a caller may pass a ray start without an
// intersection or an orientation. The message stores values and keeps no pointer, so the arguments
// may go out of scope right after the call.
UseItemMessage::UseItemMessage(uint16_t userGuid, uint16_t usedItemGuid, uint16_t targetGuid,
                               uint32_t clientTargetClassId, int32_t oldSlotIndex, bool weaponFireUse,
                               const MessageVector* rayStart, const MessageVector* rayIntersection,
                               const MessageAngles* orientation)
    : GameMessage(PPT_USEITEM), m_userGuid(userGuid), m_usedItemGuid(usedItemGuid), m_targetGuid(targetGuid),
      m_oldSlotIndex(oldSlotIndex), m_weaponFireUse(weaponFireUse), m_clientTargetClassId(clientTargetClassId)
{
    if (rayStart != nullptr)
        m_rayStart = *rayStart;
    if (rayIntersection != nullptr)
        m_rayIntersection = *rayIntersection;
    if (orientation != nullptr)
        m_orientation = *orientation;
    SetValid(true);
}

// The fields travel without names or tags, so this order and these widths are the format that
// Unpack relies on. Changing one side alone would shift each later field. The class id goes last
// here although the constructor takes it before the slot index.
void UseItemMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_userGuid);
    m_stream.WriteGuid(m_usedItemGuid);
    m_stream.WriteGuid(m_targetGuid);
    m_stream.WriteSigned(m_oldSlotIndex, 32);
    m_stream.WriteFlag(m_weaponFireUse);
    m_stream.WritePosition(m_rayStart);
    m_stream.WritePosition(m_rayIntersection);
    // An angle gets 8 bits, so at most 256 different values can travel and an unpacked angle may
    // differ slightly from the one the constructor was given.
    for (int32_t angle : m_orientation)
        m_stream.WriteAngle(angle, 8);
    m_stream.WriteU32(m_clientTargetClassId);
}

void UseItemMessage::Unpack()
{
    // When BeginUnpack refuses the stream, the method returns before the first read and the fields
    // keep the values they had.
    if (!BeginUnpack(PPT_USEITEM))
        return;
    m_userGuid = m_stream.ReadGuid();
    m_usedItemGuid = m_stream.ReadGuid();
    m_targetGuid = m_stream.ReadGuid();
    m_oldSlotIndex = m_stream.ReadS32();
    m_weaponFireUse = m_stream.ReadFlag();
    m_rayStart = m_stream.ReadPosition();
    m_rayIntersection = m_stream.ReadPosition();
    // The loop variable is a reference, so the angles read land in m_orientation itself; a plain
    // copy would be lost at the end of each pass.
    for (int32_t& angle : m_orientation)
        angle = m_stream.ReadAngle(8);
    m_clientTargetClassId = m_stream.ReadU32();
}

void UseItemMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "User Guid: %d", m_userGuid);
    DumpLine(text, "UsedItem Guid: %d", m_usedItemGuid);
    DumpLine(text, "Target Guid: %d", m_targetGuid);
    DumpLine(text, "Old SlotIndex: %d", m_oldSlotIndex);
    DumpLine(text, "Weapon Fire Use: %d", m_weaponFireUse ? 1 : 0);
    // Positions print their integer parts; a read position lies in [0, 8192), so the casts cannot overflow.
    DumpLine(text, "RayTrace Start Position: <%d, %d, %d>", static_cast<int>(m_rayStart.x),
             static_cast<int>(m_rayStart.y), static_cast<int>(m_rayStart.z));
    DumpLine(text, "Raytrace Intersection Position: <%d, %d, %d>", static_cast<int>(m_rayIntersection.x),
             static_cast<int>(m_rayIntersection.y), static_cast<int>(m_rayIntersection.z));
    DumpLine(text, "Orientation: <%d, %d, %d>", m_orientation[0], m_orientation[1], m_orientation[2]);
    // Unlike the DumpLine calls above, this format brings its own leading space and line end.
    DumpText(text, " Client Target ClassID: %d\n", static_cast<int>(m_clientTargetClassId));
}

// ---- UnuseItemMessage

UnuseItemMessage::UnuseItemMessage() = default;

UnuseItemMessage::UnuseItemMessage(uint16_t userGuid, uint16_t itemGuid)
    : GameMessage(PPT_UNUSEITEM), m_userGuid(userGuid), m_itemGuid(itemGuid)
{
    SetValid(true);
}

// Both values are guids written the same way, so swapping them here but not in Unpack would
// exchange user and item without any read failing.
void UnuseItemMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_userGuid);
    m_stream.WriteGuid(m_itemGuid);
}

void UnuseItemMessage::Unpack()
{
    if (!BeginUnpack(PPT_UNUSEITEM))
        return;
    m_userGuid = m_stream.ReadGuid();
    m_itemGuid = m_stream.ReadGuid();
}

// ---- ReloadMessage

ReloadMessage::ReloadMessage() = default;

ReloadMessage::ReloadMessage(uint16_t weaponGuid, int32_t quantity, int32_t ammoSlot)
    : GameMessage(PPT_RELOAD), m_weaponGuid(weaponGuid), m_quantity(quantity), m_ammoSlot(ammoSlot)
{
    SetValid(true);
}

// Quantity and ammo slot both travel as signed 32-bit values because the client's request carries
// -1 as its ammo slot. Unpack reads them back with ReadS32 in the same order.
void ReloadMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_weaponGuid);
    m_stream.WriteSigned(m_quantity, 32);
    m_stream.WriteSigned(m_ammoSlot, 32);
}

void ReloadMessage::Unpack()
{
    if (!BeginUnpack(PPT_RELOAD))
        return;
    m_weaponGuid = m_stream.ReadGuid();
    m_quantity = m_stream.ReadS32();
    m_ammoSlot = m_stream.ReadS32();
}

// ---- ChangeAmmoTypeMessage

ChangeAmmoTypeMessage::ChangeAmmoTypeMessage() = default;

ChangeAmmoTypeMessage::ChangeAmmoTypeMessage(uint16_t guid, int32_t ammoCount)
    : GameMessage(PPT_CHANGEAMMOTYPE), m_guid(guid), m_ammoCount(ammoCount)
{
    SetValid(true);
}

// The 32 bits given to the ammo count have to match the ReadS32 in Unpack.
void ChangeAmmoTypeMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteSigned(m_ammoCount, 32);
}

void ChangeAmmoTypeMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHANGEAMMOTYPE))
        return;
    m_guid = m_stream.ReadGuid();
    m_ammoCount = m_stream.ReadS32();
}

void ChangeAmmoTypeMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Ammo Count: %d", m_ammoCount);
}

// ---- ActionCancelMessage

ActionCancelMessage::ActionCancelMessage() = default;

ActionCancelMessage::ActionCancelMessage(int32_t actionType, uint16_t avatarGuid, uint16_t targetGuid)
    : GameMessage(PPT_ACTIONCANCEL), m_actionType(actionType), m_avatarGuid(avatarGuid),
      m_targetGuid(targetGuid)
{
    SetValid(true);
}

// The two guids go ahead of the action type, although the constructor takes the type first.
void ActionCancelMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_targetGuid);
    m_stream.WriteSigned(m_actionType, 4);
}

void ActionCancelMessage::Unpack()
{
    if (!BeginUnpack(PPT_ACTIONCANCEL))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_targetGuid = m_stream.ReadGuid();
    // Four bits read as unsigned give 0 to 15, so the bits 1111 come back as 15 and not as -1.
    m_actionType = static_cast<int32_t>(m_stream.ReadUnsigned(4));
}
