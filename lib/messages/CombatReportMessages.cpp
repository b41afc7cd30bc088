// The combat and vehicle report messages.
#include "messages/CombatReportMessages.h"

#include <algorithm>

namespace {

// Turns combat and vehicle events into bit-packed messages and back. A constructor that takes the
// event's values stores them as members and marks the message valid; Pack then writes them to
// m_stream, and Unpack reads them back once BeginUnpack has accepted the type. The stream carries
// no field names, so a Pack and its Unpack must agree on order and bit widths, and a change to one
// needs the same change in the other. Each Dump calls PackIfNeeded before anything else, so
// dumping can fill the stream too.
const char* const kDetectionTypes[] = {"Standard", "Missile Lock!"};

} // namespace

// ---- LashMessage

LashMessage::LashMessage() = default;

// Takes just the guids from the three objects, so the message does not depend on their lifetime
// afterwards. It is marked valid even when source is null, whereas Unpack accepts only a source
// guid other than 0.
LashMessage::LashMessage(uint32_t timeStamp, const MessageObject* source, const MessageObject& target,
                         const MessageObject& projectile, const MessageVector& hitLocation)
    : GameMessage(PPT_LASH), m_timeStamp(timeStamp), m_sourceGuid(GuidOf(source)),
      m_targetGuid(target.GetGuid()), m_projectileGuid(projectile.GetGuid()), m_hitLocation(hitLocation)
{
    SetValid(true);
}

void LashMessage::Pack()
{
    BeginPack();
    m_stream.WriteTimestamp(m_timeStamp);
    m_stream.WriteGuid(m_sourceGuid);
    m_stream.WriteGuid(m_targetGuid);
    m_stream.WriteGuid(m_projectileGuid);
    m_stream.WritePosition(m_hitLocation);
}

void LashMessage::Unpack()
{
    if (!BeginUnpack(PPT_LASH))
        return;
    m_timeStamp = m_stream.ReadTimestamp();
    m_sourceGuid = m_stream.ReadGuid();
    m_targetGuid = m_stream.ReadGuid();
    m_projectileGuid = m_stream.ReadGuid();
    m_hitLocation = m_stream.ReadPosition();
    // The fields stay as read even when this makes the message invalid. Source 12 with target 0 is
    // invalid; source 12, target 30 and projectile 0 is valid, because the projectile guid is not
    // tested.
    SetValid(m_sourceGuid != 0 && m_targetGuid != 0);
}

void LashMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    // The format expects a signed int, so time stamps from 2147483648 upwards print as negative
    // numbers. Only the text is affected, not the stored value.
    DumpLine(text, "Time Stamp: %d", static_cast<int>(m_timeStamp));
    DumpLine(text, "Target Guid: %d", m_targetGuid);
    DumpLine(text, "Projectile Guid: %d", m_projectileGuid);
    DumpLine(text, "Hit Location: %.2f, %.2f, %.2f", m_hitLocation.x, m_hitLocation.y, m_hitLocation.z);
}

// ---- ProjectileStateMessage

ProjectileStateMessage::ProjectileStateMessage() = default;

ProjectileStateMessage::ProjectileStateMessage(uint16_t projectileGuid, const MessageVector& position,
                                               const MessageVector& velocity,
                                               const MessageAngles& orientation, int32_t mode, bool hit,
                                               uint16_t hitGuid)
    : GameMessage(PPT_PROJECTILESTATE), m_projectileGuid(projectileGuid), m_position(position),
      m_velocity(velocity), m_orientation(orientation), m_mode(mode), m_hit(hit), m_hitGuid(hitGuid)
{
    SetValid(true);
}

void ProjectileStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_projectileGuid);
    m_stream.WritePosition(m_position);
    m_stream.WriteFloatVector(m_velocity);
    // Eight bits per angle, against ten in VehicleSubStateMessage. ReadAngles in Unpack must use
    // the same width, or the mode, the hit flag and the hit guid behind it would be read from the
    // wrong bits.
    m_stream.WriteAngles(m_orientation, 8);
    m_stream.WriteSigned(m_mode, 8);
    m_stream.WriteFlag(m_hit);
    // Written whether or not m_hit is set, so Unpack can read it without testing the flag. A
    // projectile built with the default arguments sends false and then guid 0.
    m_stream.WriteGuid(m_hitGuid);
}

void ProjectileStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_PROJECTILESTATE))
        return;
    m_projectileGuid = m_stream.ReadGuid();
    m_position = m_stream.ReadPosition();
    m_velocity = m_stream.ReadFloatVector("velocity");
    m_orientation = m_stream.ReadAngles(8);
    m_mode = m_stream.ReadU8();
    m_hit = m_stream.ReadFlag();
    m_hitGuid = m_stream.ReadGuid();
}

// The parameter has no name because no text is added. The call still packs the message if needed,
// as the other dumps do.
void ProjectileStateMessage::Dump(std::string&)
{
    PackIfNeeded();
}

// ---- AIDamageMessage

AIDamageMessage::AIDamageMessage() = default;

// substr with start 0 accepts an empty name and returns a shorter one whole; a name of 70
// characters keeps its first 63. The result is stored in a std::string, so the caller's buffer is
// not needed later.
AIDamageMessage::AIDamageMessage(uint16_t targetGuid, uint16_t attackerGuid, std::string_view projectileClass,
                                 uint32_t time)
    : GameMessage(PPT_AI_DAMAGE), m_targetGuid(targetGuid), m_attackerGuid(attackerGuid),
      m_projectileClass(projectileClass.substr(0, kMaxProjectileClass)), m_time(time)
{
    SetValid(true);
}

void AIDamageMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_targetGuid);
    m_stream.WriteGuid(m_attackerGuid);
    // The time goes before the class name, the reverse of the constructor's argument order. Unpack
    // follows the stream order, not the constructor's.
    m_stream.WriteU32(m_time);
    m_stream.WriteString(m_projectileClass);
}

void AIDamageMessage::Unpack()
{
    if (!BeginUnpack(PPT_AI_DAMAGE))
        return;
    m_targetGuid = m_stream.ReadGuid();
    m_attackerGuid = m_stream.ReadGuid();
    m_time = m_stream.ReadU32();
    // The limit is the one the constructor cuts to, so a name built there is never longer than
    // what the reader allows.
    m_stream.ReadStringLimited(m_projectileClass, kMaxProjectileClass);
}

// ---- ObjectDetectedMessage

ObjectDetectedMessage::ObjectDetectedMessage() = default;

ObjectDetectedMessage::ObjectDetectedMessage(const MessageObject& detector, const MessageObject& sender,
                                             int32_t type)
    : GameMessage(PPT_OBJECTDETECTED), m_detectorGuid(detector.GetGuid()), m_senderGuid(sender.GetGuid()),
      m_detectionType(type)
{
    SetValid(true);
}

// Delegates to the constructor without a detected object, which leaves the list empty and sets the
// message valid, then adds the first guid. The size check of AddDetected is not needed for a first
// entry.
ObjectDetectedMessage::ObjectDetectedMessage(const MessageObject& detected, const MessageObject& detector,
                                             const MessageObject& sender, int32_t type)
    : ObjectDetectedMessage(detector, sender, type)
{
    m_detected.push_back(detected.GetGuid());
}

void ObjectDetectedMessage::AddDetected(const MessageObject& object)
{
    // With 49 guids stored, one more is accepted; with 50, the call returns without a sign to the
    // caller and the message is not marked as changed. Callers that must know can compare
    // GetDetectedCount before and after.
    if (m_detected.size() < kMaxDetected) {
        m_detected.push_back(object.GetGuid());
        MarkChanged();
    }
}

void ObjectDetectedMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_detectorGuid);
    m_stream.WriteGuid(m_senderGuid);
    m_stream.WriteSigned(m_detectionType, 8);
    // Six bits can hold 0 to 63, so a full list of 50 still fits. The count has to come before the
    // guids, since Unpack has no other way to know how many follow.
    m_stream.WriteBitsMasked(static_cast<uint32_t>(m_detected.size()), 6);
    for (uint16_t guid : m_detected)
        m_stream.WriteGuid(guid);
}

void ObjectDetectedMessage::Unpack()
{
    if (!BeginUnpack(PPT_OBJECTDETECTED))
        return;
    m_detectorGuid = m_stream.ReadGuid();
    m_senderGuid = m_stream.ReadGuid();
    m_detectionType = m_stream.ReadU8();
    const uint32_t count = m_stream.ReadUnsigned(6);
    // Unpack may run on an object that already holds guids. Without this, the new ones would be
    // appended behind the old ones.
    m_detected.clear();
    for (uint32_t i = 0; i < count; ++i)
        m_detected.push_back(m_stream.ReadGuid());
}

void ObjectDetectedMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpText(text, " Detector: %d\n", m_detectorGuid);
    DumpText(text, " Sender: %d\n", m_senderGuid);
    DumpText(text, " Object Count: %u\n", static_cast<unsigned>(m_detected.size()));
    // Type 0 selects "Standard" and type 1 "Missile Lock!", so the order of kDetectionTypes
    // matters. The temporary string from TableName lives until the whole call ends, which keeps
    // the c_str pointer usable inside DumpText.
    DumpText(text, " Type: %s\n", TableName(kDetectionTypes, m_detectionType).c_str());
    for (size_t i = 0; i < m_detected.size(); ++i)
        DumpText(text, " Detected Object[%d]: %d\n", static_cast<int>(i), m_detected[i]);
}

// ---- VehicleImpactMessage

VehicleImpactMessage::VehicleImpactMessage(int type) : m_expectedType(type)
{
}

// The type goes both to the base and to m_expectedType. The constructor for an empty message sets
// only m_expectedType, so Unpack compares against that member and works for either constructor.
VehicleImpactMessage::VehicleImpactMessage(int type, const VehicleImpact& impact)
    : GameMessage(type), m_expectedType(type), m_impact(impact)
{
    SetValid(true);
}

void VehicleImpactMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_impact.guid1);
    m_stream.WriteGuid(m_impact.guid2);
    // Health is held in 32 bits but travels in 16 and is read back signed, so only values from
    // -32768 to 32767 can survive the trip.
    m_stream.WriteSigned(m_impact.health1, 16);
    m_stream.WriteSigned(m_impact.health2, 16);
    m_stream.WriteFloatVector(m_impact.velocity1);
    m_stream.WriteFloatVector(m_impact.velocity2);
    m_stream.WritePosition(m_impact.position1);
    m_stream.WritePosition(m_impact.position2);
    m_stream.WriteFloatVector(m_impact.impactForce);
}

void VehicleImpactMessage::Unpack()
{
    // One body serves both derived classes: an air impact expects type 57 and a ground impact type
    // 58, so neither accepts the other's stream although the layouts are equal.
    if (!BeginUnpack(m_expectedType))
        return;
    m_impact.guid1 = m_stream.ReadGuid();
    m_impact.guid2 = m_stream.ReadGuid();
    m_impact.health1 = m_stream.ReadS16();
    m_impact.health2 = m_stream.ReadS16();
    m_impact.velocity1 = m_stream.ReadFloatVector("velocity1");
    m_impact.velocity2 = m_stream.ReadFloatVector("velocity2");
    m_impact.position1 = m_stream.ReadPosition();
    m_impact.position2 = m_stream.ReadPosition();
    m_impact.impactForce = m_stream.ReadFloatVector("impactForce");
}

void VehicleImpactMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    const VehicleImpact& i = m_impact;
    DumpLine(text, "Guid1: %d", i.guid1);
    DumpLine(text, "Guid2: %d", i.guid2);
    DumpLine(text, "Health1: %d", i.health1);
    DumpLine(text, "Health2: %d", i.health2);
    DumpLine(text, "Velocity1: %.2f, %.2f, %.2f", i.velocity1.x, i.velocity1.y, i.velocity1.z);
    DumpLine(text, "Velocity2: %.2f, %.2f, %.2f", i.velocity2.x, i.velocity2.y, i.velocity2.z);
    DumpLine(text, "Position1: %.2f, %.2f, %.2f", i.position1.x, i.position1.y, i.position1.z);
    DumpLine(text, "Position2: %.2f, %.2f, %.2f", i.position2.x, i.position2.y, i.position2.z);
    DumpLine(text, "ImpactForce: %.2f, %.2f, %.2f", i.impactForce.x, i.impactForce.y, i.impactForce.z);
}

// ---- VehicleSubStateMessage

VehicleSubStateMessage::VehicleSubStateMessage() : GameMessage(PPT_VEHICLESUBSTATE)
{
}

VehicleSubStateMessage::VehicleSubStateMessage(uint16_t guid, uint16_t avatarGuid,
                                               const MessageVector& position, const MessageVector& velocity,
                                               const MessageAngles& orientation, bool lastPacket)
    : GameMessage(PPT_VEHICLESUBSTATE), m_guid(guid), m_avatarGuid(avatarGuid), m_position(position),
      m_velocity(velocity), m_orientation(orientation), m_lastPacket(lastPacket)
{
    SetValid(true);
}

// Only adds flags and never clears one. Calling it with 5 sets flags 0 and 2; a later call with 2
// adds flag 1, and GetDamageMask then returns 7. Bits above 3 are ignored, and a mask without any
// of the low four bits leaves m_hasDamageInfo as it was.
void VehicleSubStateMessage::SetDamageInfo(uint32_t mask)
{
    for (int i = 0; i < 4; ++i) {
        if ((mask & (1u << i)) != 0) {
            m_damage[i] = true;
            m_hasDamageInfo = true;
        }
    }
    MarkChanged();
}

// Rebuilds the mask from the flags: flags 0 and 2 give 1 + 4 = 5. The result is 0 to 15, and 0
// when no damage was set.
uint32_t VehicleSubStateMessage::GetDamageMask() const
{
    uint32_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_damage[i])
            mask |= 1u << i;
    }
    return mask;
}

void VehicleSubStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteFloatVector(m_position);
    m_stream.WriteAngles(m_orientation, 10);
    m_stream.WriteVelocity(m_velocity);
    m_stream.WriteFlag(m_lastPacket);
    m_stream.WriteFlag(m_hasDamageInfo);
    // The four flags take up space only when there is damage to report. The flag written just
    // before tells Unpack whether to read them.
    if (m_hasDamageInfo) {
        for (bool flag : m_damage)
            m_stream.WriteFlag(flag);
    }
}

void VehicleSubStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_VEHICLESUBSTATE))
        return;
    m_hasDamageInfo = false;
    // A stream without damage info carries no damage flags, so old ones must be cleared here.
    // Otherwise a reused object would still return the previous mask from GetDamageMask.
    std::fill(std::begin(m_damage), std::end(m_damage), false);
    m_guid = m_stream.ReadGuid();
    m_avatarGuid = m_stream.ReadGuid();
    m_position = m_stream.ReadFloatVector("position");
    m_orientation = m_stream.ReadAngles(10);
    m_velocity = m_stream.ReadVelocity();
    m_lastPacket = m_stream.ReadFlag();
    m_hasDamageInfo = m_stream.ReadFlag();
    if (m_hasDamageInfo) {
        for (bool& flag : m_damage)
            flag = m_stream.ReadFlag();
    }
}

void VehicleSubStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
    DumpLine(text, "Position: %.2f, %.2f, %.2f", m_position.x, m_position.y, m_position.z);
    // Converted for the text only; m_orientation keeps its own unit, which is what Pack writes.
    DumpLine(text, "Orientation: %.2f, %.2f, %.2f", AngleToDegrees(m_orientation[0]),
             AngleToDegrees(m_orientation[1]), AngleToDegrees(m_orientation[2]));
    DumpLine(text, "Velocity: %.2f %.2f %.2f", m_velocity.x, m_velocity.y, m_velocity.z);
    DumpText(text, "\t   Last Packet: %s\n", BoolText(m_lastPacket));
    DumpText(text, " Has Damage Info: %d (%d %d %d %d)", m_hasDamageInfo ? 1 : 0, m_damage[0] ? 1 : 0,
             m_damage[1] ? 1 : 0, m_damage[2] ? 1 : 0, m_damage[3] ? 1 : 0);
}
