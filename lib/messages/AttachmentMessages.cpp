// The attachment, mounting and object attribute messages.
#include "messages/AttachmentMessages.h"

#include "utils/TextConversion.h"

// ---- ObjectAttachMessage

ObjectAttachMessage::ObjectAttachMessage() = default;

ObjectAttachMessage::ObjectAttachMessage(uint16_t parentGuid, uint16_t childGuid, uint16_t attachmentSlot)
    : GameMessage(PPT_OBJECTATTACH), m_parentGuid(parentGuid), m_childGuid(childGuid),
      m_attachmentSlot(attachmentSlot)
{
    // Unlike a default-constructed message, which waits for Unpack, one built from values is
    // marked valid at once.
    SetValid(true);
}

void ObjectAttachMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_parentGuid);
    m_stream.WriteGuid(m_childGuid);
    // The slot has no fixed width here, so Unpack must use the matching prefix reader; a plain
    // 16-bit read would misplace the bits.
    m_stream.WritePrefixCount(m_attachmentSlot);
}

void ObjectAttachMessage::Unpack()
{
    if (!BeginUnpack(PPT_OBJECTATTACH))
        return;
    m_parentGuid = m_stream.ReadGuid();
    m_childGuid = m_stream.ReadGuid();
    // The cast brings the count to the 16 bits of the field.
    m_attachmentSlot = static_cast<uint16_t>(m_stream.ReadPrefixCount());
}

void ObjectAttachMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Parent Guid: %d", m_parentGuid);
    DumpLine(text, "Child Guid: %d", m_childGuid);
    DumpLine(text, "Attachment slot: %d", m_attachmentSlot);
}

// ---- ObjectDetachMessage

ObjectDetachMessage::ObjectDetachMessage() = default;

ObjectDetachMessage::ObjectDetachMessage(uint16_t parent, uint16_t child, const MessageVector& position,
                                         const MessageAngles& orientation)
    : GameMessage(PPT_OBJECTDETACH), m_parent(parent), m_child(child), m_position(position),
      m_orientation(orientation)
{
    SetValid(true);
}

void ObjectDetachMessage::Pack()
{
    // The wire order is parent, child, position, then the angles. Nothing in the stream calls here
    // names a field, so a change of order or width must be made in Unpack as well.
    BeginPack();
    m_stream.WriteGuid(m_parent);
    m_stream.WriteGuid(m_child);
    m_stream.WritePosition(m_position);
    // Eight bits allow at most 256 distinct values for each angle, so a received orientation can
    // be coarser than the one that was sent.
    for (int32_t angle : m_orientation)
        m_stream.WriteAngle(angle, 8);
}

void ObjectDetachMessage::Unpack()
{
    if (!BeginUnpack(PPT_OBJECTDETACH))
        return;
    m_parent = m_stream.ReadGuid();
    m_child = m_stream.ReadGuid();
    m_position = m_stream.ReadPosition();
    // The loop variable is a reference, so each angle read lands in m_orientation itself; a copy
    // would leave the old orientation in place.
    for (int32_t& angle : m_orientation)
        angle = m_stream.ReadAngle(8);
}

void ObjectDetachMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Parent: %d", m_parent);
    DumpLine(text, "Child: %d", m_child);
    DumpLine(text, "Position: %f,%f,%f", m_position.x, m_position.y, m_position.z);
    DumpLine(text, "Orientation: %d,%d,%d", m_orientation[0], m_orientation[1], m_orientation[2]);
}

// ---- CargoMountPointStatusMessage

CargoMountPointStatusMessage::CargoMountPointStatusMessage() = default;

// Four guids of the same type stand side by side, so swapped arguments still compile. The order is
// vehicle, occupant, mounting, dismounting, both here and on the wire.
CargoMountPointStatusMessage::CargoMountPointStatusMessage(uint16_t vehicleGuid, uint16_t occupantGuid,
                                                           uint16_t mountingGuid, uint16_t dismountingGuid,
                                                           int32_t mountPointId, int32_t mountPointStatus)
    : GameMessage(PPT_CARGOMOUNTPOINTSTATUS), m_vehicleGuid(vehicleGuid), m_occupantGuid(occupantGuid),
      m_mountingGuid(mountingGuid), m_dismountingGuid(dismountingGuid), m_mountPointId(mountPointId),
      m_mountPointStatus(mountPointStatus)
{
    SetValid(true);
}

void CargoMountPointStatusMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_vehicleGuid);
    m_stream.WriteGuid(m_occupantGuid);
    m_stream.WriteGuid(m_mountingGuid);
    m_stream.WriteGuid(m_dismountingGuid);
    // The mount point has 8 bits and its status 4, which leaves room for ids up to 255 and
    // statuses up to 15 as Unpack reads them.
    m_stream.WriteSigned(m_mountPointId, 8);
    m_stream.WriteSigned(m_mountPointStatus, 4);
}

void CargoMountPointStatusMessage::Unpack()
{
    if (!BeginUnpack(PPT_CARGOMOUNTPOINTSTATUS))
        return;
    m_vehicleGuid = m_stream.ReadGuid();
    m_occupantGuid = m_stream.ReadGuid();
    m_mountingGuid = m_stream.ReadGuid();
    m_dismountingGuid = m_stream.ReadGuid();
    // Read as an unsigned byte and then widened: an id of 200 stays 200, where a signed byte would
    // give -56.
    m_mountPointId = m_stream.ReadU8();
    m_mountPointStatus = static_cast<int32_t>(m_stream.ReadUnsigned(4));
}

void CargoMountPointStatusMessage::Dump(std::string& text)
{
    PackIfNeeded();
    // This dump writes its own header and padding instead of using DumpHeader, so that the colons
    // line up with the longer guid labels below.
    DumpText(text, "   Message type:    %d (%s)\n         length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "   Vehicle Guid:    %d\n", m_vehicleGuid);
    DumpText(text, "V Occupant Guid:    %d\n", m_occupantGuid);
    DumpText(text, "V Mounting Guid:    %d\n", m_mountingGuid);
    DumpText(text, "V Dismounting Guid: %d\n", m_dismountingGuid);
    DumpText(text, "    Mount Pt Id:    %d\n", m_mountPointId);
    DumpText(text, "Mount Pt Status:    %d\n", m_mountPointStatus);
}

// ---- DelayedPathMountMessage

DelayedPathMountMessage::DelayedPathMountMessage() = default;

DelayedPathMountMessage::DelayedPathMountMessage(uint16_t avatarGuid, uint16_t targetGuid, int32_t pathIndex,
                                                 bool flag)
    : GameMessage(PPT_DELAYEDPATHMOUNT), m_avatarGuid(avatarGuid), m_targetGuid(targetGuid),
      m_pathIndex(pathIndex), m_flag(flag)
{
    SetValid(true);
}

void DelayedPathMountMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_targetGuid);
    // The index takes 8 bits and comes back from ReadU8 as 0 to 255; the flag follows it directly.
    m_stream.WriteSigned(m_pathIndex, 8);
    m_stream.WriteFlag(m_flag);
}

void DelayedPathMountMessage::Unpack()
{
    // A refused message leaves all four fields as they were, so the getters then still give the
    // earlier values.
    if (!BeginUnpack(PPT_DELAYEDPATHMOUNT))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_targetGuid = m_stream.ReadGuid();
    m_pathIndex = m_stream.ReadU8();
    m_flag = m_stream.ReadFlag();
}

// ---- OffshoreVehicleMessage

OffshoreVehicleMessage::OffshoreVehicleMessage() = default;

OffshoreVehicleMessage::OffshoreVehicleMessage(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t state)
    : GameMessage(PPT_OFFSHOREVEHICLE), m_avatarGuid(avatarGuid), m_vehicleGuid(vehicleGuid), m_state(state)
{
    SetValid(true);
}

void OffshoreVehicleMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_vehicleGuid);
    // Two bits leave room for four states, 0 to 3; a larger one needs a wider field here and in
    // Unpack.
    m_stream.WriteSigned(m_state, 2);
}

void OffshoreVehicleMessage::Unpack()
{
    if (!BeginUnpack(PPT_OFFSHOREVEHICLE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_vehicleGuid = m_stream.ReadGuid();
    // The unsigned read matters for the upper two states: the bits 10 give 2, where a signed
    // two-bit read would give -2.
    m_state = static_cast<int32_t>(m_stream.ReadUnsigned(2));
}

// ---- SetStringAttributeMessage

SetStringAttributeMessage::SetStringAttributeMessage() = default;

// The view's characters are copied into m_value, so the caller's buffer may go away once the
// constructor returns. The initializers follow the order in which the members are declared, which
// is not the wire order: there the guid comes first.
SetStringAttributeMessage::SetStringAttributeMessage(uint16_t guid, int32_t attribute,
                                                     std::u16string_view value)
    : GameMessage(PPT_SETSTRINGATTRIBUTE), m_attribute(attribute), m_value(value), m_guid(guid)
{
    SetValid(true);
}

void SetStringAttributeMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // The attribute number comes before the text and takes 8 bits, so Unpack gets it back as 0 to
    // 255.
    m_stream.WriteSigned(m_attribute, 8);
    m_stream.WriteWideString(m_value);
}

void SetStringAttributeMessage::Unpack()
{
    if (!BeginUnpack(PPT_SETSTRINGATTRIBUTE))
        return;
    m_guid = m_stream.ReadGuid();
    m_attribute = m_stream.ReadU8();
    // The string is filled in place, so the text of an earlier message is not kept beside the new
    // one.
    m_stream.ReadWideString(m_value);
}

void SetStringAttributeMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    // Attribute 0 is the one number with a name here; any other is printed as a plain number.
    if (m_attribute == kOutfitName)
        DumpLine(text, "Attribute: %s", "PSA_OUTFITNAME");
    else
        DumpLine(text, "Attribute: %d", m_attribute);
    // As 8-bit text, up to the first character that has no 8-bit form.
    std::string narrow;
    // The narrowed text goes into a local string made only for printing, and GetValue still
    // returns the wide text. A value of two Latin letters followed by a Chinese character prints
    // as the two letters.
    WideToNarrow(m_value, narrow);
    DumpLine(text, "Value: %s", narrow.c_str());
}
