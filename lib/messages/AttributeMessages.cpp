// The attribute and object action messages.
#include "messages/AttributeMessages.h"

#include <iterator>

namespace {

// Attribute names by value; values without a name are null.
const char* const kAttributeNames[] = {
    "PA_HEALTH",
    "PA_MAXHEALTH",
    "PA_STAMINA",
    "PA_MAXSTAMINA",
    "PA_ARMOR",
    "PA_MAXARMOR",
    "PA_RELEASED",
    "PA_CAPACITOR",
    "PA_CAPACITORSHIELD",
    "PA_SHIELDSTRENGTH",
    "PA_MOUNTACCESS",
    "PA_TRUNKACCESS",
    "PA_GRIEFPOINTS",
    "PA_EQUIPMENTLOCKTIME",
    "PA_DECONSTRUCTING",
    "PA_BATTLEEXPERIENCE",
    "PA_COMMANDEXPERIENCE",
    "PA_ANCHORED",
    "PA_CAPTURINGEMPIRE",
    "PA_CONTROLLEDVEHICLE",
    "PA_ONLYDRIVERCANMOUNT",
    "PA_CERTIFICATIONPOINTS",
    "PA_CERTIFICATIONADDED",
    "PA_CERTIFICATIONREMOVED",
    "PA_CERTIFICATIONNEUTRALIZED",
    "PA_JAMMED",
    "PA_IMPLANT_ACTIVE",
    "PA_VAPORIZED",
    nullptr, // 28
    "PA_SQUADID",
    nullptr, // 30
    "PA_BATTLERANK",
    "PA_COMMANDRANK",
    nullptr, // 33
    nullptr, // 34
    "PA_OUTFITID",
    "PA_OUTFITTITLE",
    "PA_OUTFITPOINTS",
    "PA_OUTFITDECAL",
    "PA_DISCONNECTED",
    "PA_RESPAWNTIMER",
    "PA_RESOURCE_LEVEL",
    "PA_BUILDING_GENERATOR_STATE",
    "PA_BUILDING_RESOURCE_STATE",
    "PA_BUILDING_POWER_STATE",
    "PA_REFUELING",
    "PA_AUTOREPAIROBJECTINACTIVE",
    "PA_AUTOREPAIRDAMAGESTATE",
    "PA_UNLOADING",
    "PA_SQUAD_SEARCH_ACTIVE",
    "PA_BUNS_ARE_BURNING",
    "PA_HEALATTEMPT",
    "PA_REPAIRATTEMPT",
};
// The table has 53 rows, 0 to 52, and the last must be PA_REPAIRATTEMPT. This catches a missing or
// extra row but not two swapped ones. The null rows count too: without the one at 28, PA_SQUADID
// would move from 29 to 28 and every later name would be off by one.
static_assert(std::size(kAttributeNames) == PA_REPAIRATTEMPT + 1);

// Indexed by action type, so a row's position is its wire value: "ObjectDeployed" is 7.
const char* const kGenericObjectActionNames[] = {
    "AvatarAnchor",
    "AvatarUnanchor",
    "StopUsingObject",
    "GeneratorUnderAttack",
    "GeneratorOverload",
    "AvatarHeavyAutorunEngage",
    "AvatarHeavyAutorunDisengage",
    "ObjectDeployed",
    "Close Pad Doors",
    "StartSendingVehicleSubstate",
    "StopSendingVehicleSubstate",
    "ShowSanctuaryWaypoints",
    "SetHotSpotWaypoint",
};
// Ties the table to the limit the constructor checks, so each type it accepts, 0 to 12, has a row.
static_assert(std::size(kGenericObjectActionNames) == GenericObjectActionMessage::kActionTypeCount);

// The six rows cover actions 0 to 5. The three-bit wire field can also carry 6 and 7, which NameOr
// turns into the fallback.
const char* const kImplantActionNames[] = {
    "Add", "Remove", "SetEnabled", "SetActive", "SetNumSlots", "SetOnProbation",
};

// The name of a wire value from a table, or the fallback outside it.
template <size_t N> const char* NameOr(const char* const (&names)[N], int32_t value, const char* fallback)
{
    // The order of the tests matters: the row is read only after the sign and the bound have
    // passed. N is deduced from the array, so the bound follows the table when rows are added.
    // With the attribute table, 29 gives "PA_SQUADID", while 28 (a null row), 53 (past the end)
    // and -1 all give the fallback.
    if (value >= 0 && static_cast<size_t>(value) < N && names[value] != nullptr)
        return names[value];
    return fallback;
}

} // namespace

// ---- SetAttributeMessage

SetAttributeMessage::SetAttributeMessage() = default;

SetAttributeMessage::SetAttributeMessage(uint16_t guid, int32_t attribute, int32_t value)
    : GameMessage(PPT_SETATTRIBUTE), m_attribute(attribute), m_value(value), m_guid(guid)
{
    SetValid(true);
}

const char* SetAttributeMessage::AttributeName(int32_t attribute)
{
    // The fallback is null rather than a text, so that Dump can tell an unnamed attribute apart
    // and print its number.
    return NameOr(kAttributeNames, attribute, nullptr);
}

void SetAttributeMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteSigned(m_attribute, 8);
    // The value has the full 32 bits and is read back signed, so negative values survive; the
    // attribute before it has only 8.
    m_stream.WriteSigned(m_value, 32);
}

void SetAttributeMessage::Unpack()
{
    if (!BeginUnpack(PPT_SETATTRIBUTE))
        return;
    m_guid = m_stream.ReadGuid();
    m_attribute = m_stream.ReadU8();
    m_value = m_stream.ReadS32();
}

void SetAttributeMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    // The name is looked up once and tested in the same step: attribute 0 prints as "PA_HEALTH",
    // attribute 28 as 28.
    if (const char* name = AttributeName(m_attribute))
        DumpLine(text, "Attribute: %s", name);
    else
        DumpLine(text, "Attribute: %d", m_attribute);
    DumpLine(text, "Value: %d", m_value);
}

// ---- GenericObjectActionMessage

GenericObjectActionMessage::GenericObjectActionMessage() = default;

// The base starts out without a type, and the type, guid, action and valid mark are set together
// inside the check, so a refused action leaves none of them set. As unsigned, -1 becomes
// 4294967295, far above the highest accepted type, 12.
GenericObjectActionMessage::GenericObjectActionMessage(const MessageObject* object, int32_t actionType)
{
    // Compared unsigned, so negative types are refused as well.
    if (static_cast<uint32_t>(actionType) < static_cast<uint32_t>(kActionTypeCount)) {
        SetType(PPT_GENERICOBJECTACTION);
        m_objectGuid = GuidOf(object);
        m_actionType = actionType;
        SetValid(true);
    }
}

const char* GenericObjectActionMessage::GetActionTypeName() const
{
    // Still needs the fallback, because Unpack stores any five-bit value: a received 13 to 31 has
    // no row.
    return NameOr(kGenericObjectActionNames, m_actionType, "INVALID TYPE");
}

void GenericObjectActionMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_objectGuid);
    m_stream.WriteSigned(m_actionType, 5);
}

void GenericObjectActionMessage::Unpack()
{
    if (!BeginUnpack(PPT_GENERICOBJECTACTION))
        return;
    m_objectGuid = m_stream.ReadGuid();
    // The unsigned read gives 0 to 31. No range check happens here, so code that uses the action
    // type of a received message cannot count on the constructor's limit.
    m_actionType = static_cast<int32_t>(m_stream.ReadUnsigned(5));
}

void GenericObjectActionMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Object Guid: %d\n", m_objectGuid);
    DumpText(text, " Action type: %d (%s)\n", m_actionType, GetActionTypeName());
}

// ---- AvatarImplantActionMessage

AvatarImplantActionMessage::AvatarImplantActionMessage() = default;

// Only the guid is taken from the object; the pointer itself is not stored. The action is not
// checked against the name table, so a number without a name is still packed and shows as
// "Unknown" in a dump.
AvatarImplantActionMessage::AvatarImplantActionMessage(const MessageObject* object, int32_t action,
                                                       int32_t slot, int32_t data)
    : GameMessage(PPT_AVATARIMPLANTACTION), m_avatarGuid(GuidOf(object)), m_action(action), m_slot(slot),
      m_data(data)
{
    SetValid(true);
}

const char* AvatarImplantActionMessage::GetActionName() const
{
    return NameOr(kImplantActionNames, m_action, "Unknown");
}

void AvatarImplantActionMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    // The three fields take 3, 2 and 4 bits, so as Unpack reads them the action is 0 to 7, the
    // slot 0 to 3 and the data 0 to 15. A larger value does not fit its field.
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteSigned(m_slot, 2);
    m_stream.WriteSigned(m_data, 4);
}

void AvatarImplantActionMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARIMPLANTACTION))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    // Action 5 has the bits 101. Read unsigned it is "SetOnProbation"; a signed three-bit read
    // would give -3, which has no name.
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_slot = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_data = static_cast<int32_t>(m_stream.ReadUnsigned(4));
}

void AvatarImplantActionMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
    DumpText(text, "\t\t\t Action: %d (%s)\n", m_action, GetActionName());
    DumpLine(text, "Slot: %d", m_slot);
    DumpLine(text, "Data: %d", m_data);
}

// ---- StealthMessage

StealthMessage::StealthMessage() = default;

StealthMessage::StealthMessage(uint16_t playerGuid, int32_t state)
    : GameMessage(PPT_STEALTH), m_playerGuid(playerGuid), m_state(state)
{
    SetValid(true);
}

void StealthMessage::Pack()
{
    BeginPack();
    // The state goes before the guid, unlike in the other messages of these classes, which begin
    // with the guid. Unpack reads in the same order; swapping the two on one side only would mix
    // the bits of both fields.
    m_stream.WriteSigned(m_state, 8);
    m_stream.WriteGuid(m_playerGuid);
}

void StealthMessage::Unpack()
{
    if (!BeginUnpack(PPT_STEALTH))
        return;
    // Comes back as an unsigned byte, so a received state is 0 to 255 and never negative.
    m_state = m_stream.ReadU8();
    m_playerGuid = m_stream.ReadGuid();
}

void StealthMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Player Guid: %d", m_playerGuid);
}
