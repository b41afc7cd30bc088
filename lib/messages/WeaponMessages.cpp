// The weapon messages.
#include "messages/WeaponMessages.h"

#include <cmath>

namespace {

// Orientations of this family travel as three whole 16-bit angle values.
void WriteOrientation16(MessageBitStream& stream, const MessageAngles& angles)
{
    // The cast keeps the low 16 bits, so an angle of -16384 is written as 49152. Angles that
    // differ by a multiple of 65536 are the same on the wire.
    for (int32_t angle : angles)
        stream.WriteU16(static_cast<uint16_t>(angle));
}

MessageAngles ReadOrientation16(MessageBitStream& stream)
{
    MessageAngles angles{};
    // The values come back unsigned, 0 to 65535, so an angle that was negative before packing
    // returns as its positive equivalent: -1 becomes 65535.
    for (int32_t& angle : angles)
        angle = stream.ReadU16();
    return angles;
}

// round(value), kept to the low 16 bits as the field carries it; 0 for a value that is not a number.
uint16_t RoundToField16(double value)
{
    // Infinities and magnitudes above 1e15 also give 0. The bound keeps llround well inside the
    // 64-bit range, where its result is defined.
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return 0;
    // llround takes halves away from zero, and the narrowing then wraps modulo 65536 instead of
    // clamping. 70000.4 rounds to 70000 and is stored as 4464; -1.5 rounds to -2 and is stored as
    // 65534.
    return static_cast<uint16_t>(static_cast<int64_t>(std::llround(value)));
}

} // namespace

// ---- WeaponFireMessage

WeaponFireMessage::WeaponFireMessage() = default;

// Everything is read from the weapon and projectile here, so neither object is needed when the
// message is packed later. Both reach factors are widened to double before the multiplication, and
// RoundToField16 turns the product into the 16-bit field.
WeaponFireMessage::WeaponFireMessage(uint32_t timeStamp, const MessageObject& weapon,
                                     const MessageProjectile& projectile)
    : GameMessage(PPT_WEAPONFIRE), m_timeStamp(timeStamp), m_weaponGuid(weapon.GetGuid()),
      m_projectileGuid(projectile.GetGuid()), m_projectilePosition(projectile.GetPosition()),
      m_projectileOrientation(projectile.GetAngles()),
      m_projectileReach(RoundToField16(static_cast<double>(projectile.GetInitialVelocity()) *
                                       static_cast<double>(projectile.GetReachFactor()))),
      m_launchKind(ChooseLaunchKind(weapon, projectile)), m_projectileVelocity(projectile.GetVelocity())
{
    SetValid(true);
}

// The order of the tests is the priority. A throwing weapon gives 3 whatever the definition holds,
// and the flag in word 32 hides word 5: with word 32 equal to 0x81 and word 5 equal to 9 the
// result is 2, not 1.
uint32_t WeaponFireMessage::ChooseLaunchKind(const MessageObject& weapon, const MessageProjectile& projectile)
{
    if (weapon.IsKindOf(kThrowingWeaponKind))
        return kLaunchKindThrown;
    if ((projectile.GetDefinitionWord(32) & 0x80u) != 0)
        return 2;
    if (projectile.GetDefinitionWord(5) != 0)
        return 1;
    return 0;
}

void WeaponFireMessage::Pack()
{
    BeginPack();
    m_stream.WriteTimestamp(m_timeStamp);
    m_stream.WriteGuid(m_weaponGuid);
    m_stream.WriteGuid(m_projectileGuid);
    m_stream.WritePosition(m_projectilePosition);
    WriteOrientation16(m_stream, m_projectileOrientation);
    m_stream.WriteU16(m_projectileReach);
    // The launch kind has to precede the velocity, because Unpack uses it to decide whether a
    // velocity follows.
    m_stream.WriteBitsMasked(m_launchKind, 3);
    if (m_launchKind == kLaunchKindThrown)
        m_stream.WriteVelocity(m_projectileVelocity);
}

void WeaponFireMessage::Unpack()
{
    if (!BeginUnpack(PPT_WEAPONFIRE))
        return;
    m_timeStamp = m_stream.ReadTimestamp();
    m_weaponGuid = m_stream.ReadGuid();
    m_projectileGuid = m_stream.ReadGuid();
    m_projectilePosition = m_stream.ReadPosition();
    m_projectileOrientation = ReadOrientation16(m_stream);
    m_projectileReach = m_stream.ReadU16();
    m_launchKind = m_stream.ReadUnsigned(3);
    // Kinds other than 3 reset the velocity, so an object that is unpacked again does not keep the
    // velocity of an earlier thrown projectile.
    m_projectileVelocity = m_launchKind == kLaunchKindThrown ? m_stream.ReadVelocity() : MessageVector{};
}

void WeaponFireMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    // The cast matches the %d format; a time stamp above 2147483647 is printed as a negative
    // number. Reach, launch kind and velocity are left out of this text.
    DumpLine(text, "Time Stamp: %d", static_cast<int>(m_timeStamp));
    DumpLine(text, "Weapon Guid: %d", m_weaponGuid);
    DumpLine(text, "Projectile Guid: %d", m_projectileGuid);
    DumpLine(text, "Projectile Position: %.2f, %.2f, %.2f", m_projectilePosition.x, m_projectilePosition.y,
             m_projectilePosition.z);
    // Angles are converted to degrees for the text only; the field and the wire keep the whole
    // 16-bit units.
    DumpText(text, "        Projectile Orientation: %.2f, %.2f, %.2f",
             AngleToDegrees(m_projectileOrientation[0]), AngleToDegrees(m_projectileOrientation[1]),
             AngleToDegrees(m_projectileOrientation[2]));
}

// ---- WeaponGuidMessage and its two types

WeaponGuidMessage::WeaponGuidMessage(int ownType) : m_ownType(ownType)
{
}

// The type goes to the base class and is also kept in m_ownType, since Unpack needs to know which
// type this object expects. The one-argument constructor stores only m_ownType and does not call
// SetValid.
WeaponGuidMessage::WeaponGuidMessage(int ownType, uint16_t weaponGuid)
    : GameMessage(ownType), m_ownType(ownType), m_weaponGuid(weaponGuid)
{
    SetValid(true);
}

void WeaponGuidMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_weaponGuid);
}

void WeaponGuidMessage::Unpack()
{
    // One body serves both derived classes, and m_ownType is what tells them apart here. When
    // BeginUnpack returns false, the guid keeps its previous value.
    if (!BeginUnpack(m_ownType))
        return;
    m_weaponGuid = m_stream.ReadGuid();
}

void WeaponGuidMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Weapon Guid: %d", m_weaponGuid);
}

// The derived classes add no fields or overrides; each only fixes the type number handed to the
// shared base.
WeaponDryFireMessage::WeaponDryFireMessage() : WeaponGuidMessage(PPT_WEAPONDRYFIRE)
{
}

WeaponDryFireMessage::WeaponDryFireMessage(const MessageObject& weapon)
    : WeaponGuidMessage(PPT_WEAPONDRYFIRE, weapon.GetGuid())
{
}

WeaponJammedMessage::WeaponJammedMessage() : WeaponGuidMessage(PPT_WEAPONJAMMED)
{
}

WeaponJammedMessage::WeaponJammedMessage(const MessageObject& weapon)
    : WeaponGuidMessage(PPT_WEAPONJAMMED, weapon.GetGuid())
{
}

// ---- WeaponDelayFireMessage

WeaponDelayFireMessage::WeaponDelayFireMessage() = default;

WeaponDelayFireMessage::WeaponDelayFireMessage(uint32_t timeStamp, const MessageObject& weapon)
    : GameMessage(PPT_WEAPONDELAYFIRE), m_timeStamp(timeStamp), m_weaponGuid(weapon.GetGuid())
{
    SetValid(true);
}

void WeaponDelayFireMessage::Pack()
{
    BeginPack();
    m_stream.WriteTimestamp(m_timeStamp);
    m_stream.WriteGuid(m_weaponGuid);
}

void WeaponDelayFireMessage::Unpack()
{
    if (!BeginUnpack(PPT_WEAPONDELAYFIRE))
        return;
    // The time stamp comes before the guid, in the order Pack wrote them. Swapping the two reads
    // would take each field from the other's bits.
    m_timeStamp = m_stream.ReadTimestamp();
    m_weaponGuid = m_stream.ReadGuid();
}

void WeaponDelayFireMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Time Stamp: %d", static_cast<int>(m_timeStamp));
    DumpLine(text, "Weapon Guid: %d", m_weaponGuid);
}

// ---- ChangeFireStateMessage

ChangeFireStateMessage::ChangeFireStateMessage() = default;

// Only bit 0 of the flags counts: flags of 6 give false and 7 give true. The flag is sampled once,
// so a later change in the weapon needs a new message.
ChangeFireStateMessage::ChangeFireStateMessage(const MessageObject& weapon)
    : GameMessage(PPT_CHANGEFIRESTATE), m_weaponGuid(weapon.GetGuid()),
      m_fireMode((weapon.GetStateFlags() & 1u) != 0)
{
    SetValid(true);
}

void ChangeFireStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_weaponGuid);
    m_stream.WriteFlag(m_fireMode);
}

void ChangeFireStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHANGEFIRESTATE))
        return;
    m_weaponGuid = m_stream.ReadGuid();
    m_fireMode = m_stream.ReadFlag();
}

void ChangeFireStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Weapon Guid: %d", m_weaponGuid);
    DumpLine(text, "Fire Mode: %d", m_fireMode ? 1 : 0);
}

// ---- ChangeFireModeMessage

ChangeFireModeMessage::ChangeFireModeMessage() = default;

ChangeFireModeMessage::ChangeFireModeMessage(uint16_t guid, int32_t mode)
    : GameMessage(PPT_CHANGEFIREMODE), m_guid(guid), m_mode(mode)
{
    SetValid(true);
}

void ChangeFireModeMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // Only 3 bits are given to the mode, and the constructor stores its argument without a range
    // check.
    m_stream.WriteSigned(m_mode, 3);
}

void ChangeFireModeMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHANGEFIREMODE))
        return;
    m_guid = m_stream.ReadGuid();
    // Reading unsigned puts the mode in 0 to 7 after Unpack, although the field is a signed
    // integer.
    m_mode = static_cast<int32_t>(m_stream.ReadUnsigned(3));
}

void ChangeFireModeMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Mode: %d", m_mode);
}

// ---- AvatarGrenadeStateMessage

AvatarGrenadeStateMessage::AvatarGrenadeStateMessage() = default;

AvatarGrenadeStateMessage::AvatarGrenadeStateMessage(uint16_t guid, uint32_t state)
    : GameMessage(PPT_AVATARGRENADESTATE), m_guid(guid), m_state(state)
{
    SetValid(true);
}

void AvatarGrenadeStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // The state is the last field, and that matters: the reader consumes 8 of these 32 bits, so a
    // field added after it would be read from the 24 bits left over. A state of 0x102 arrives as
    // 2.
    m_stream.WriteU32(m_state);
}

void AvatarGrenadeStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARGRENADESTATE))
        return;
    m_guid = m_stream.ReadGuid();
    // Peers send 32 bits and read 8: only the low byte of the state is kept.
    m_state = m_stream.ReadU8();
}

// ---- ProjectileLaunchMessage

ProjectileLaunchMessage::ProjectileLaunchMessage() = default;

// The caller supplies the launch kind directly, whereas WeaponFireMessage derives it from the
// weapon and the projectile definition.
ProjectileLaunchMessage::ProjectileLaunchMessage(uint16_t weaponGuid, const MessageVector& position,
                                                 const MessageAngles& orientation, uint32_t launchKind,
                                                 const MessageVector& velocity)
    : GameMessage(kType), m_weaponGuid(weaponGuid), m_position(position), m_orientation(orientation),
      m_launchKind(launchKind), m_velocity(velocity)
{
    SetValid(true);
}

// From the position on, this follows the WeaponFireMessage layout without the reach: position,
// three 16-bit angles, launch kind, then a velocity for kind 3. The angle helpers are shared, so
// changing their width alters both messages.
void ProjectileLaunchMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_weaponGuid);
    m_stream.WritePosition(m_position);
    WriteOrientation16(m_stream, m_orientation);
    m_stream.WriteBitsMasked(m_launchKind, 3);
    if (m_launchKind == kLaunchKindThrown)
        m_stream.WriteVelocity(m_velocity);
}

void ProjectileLaunchMessage::Unpack()
{
    if (!BeginUnpack(kType))
        return;
    m_weaponGuid = m_stream.ReadGuid();
    m_position = m_stream.ReadPosition();
    m_orientation = ReadOrientation16(m_stream);
    m_launchKind = m_stream.ReadUnsigned(3);
    // The velocity is read only when the kind just received is 3; for the others it becomes the
    // zero vector, so nothing remains from an earlier Unpack.
    m_velocity = m_launchKind == kLaunchKindThrown ? m_stream.ReadVelocity() : MessageVector{};
}
