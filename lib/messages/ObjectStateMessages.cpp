// The object state messages.
#include "messages/ObjectStateMessages.h"

#include <cmath>

// ---- PlayerStateMessage

PlayerStateMessage::PlayerStateMessage() = default;

PlayerStateMessage::PlayerStateMessage(const State& state) : GameMessage(PPT_PLAYERSTATE), m_state(state)
{
    SetValid(true);
}

// Guid, position, velocity, angles and time stamp are in every message. The posture, path and
// cloaking fields form a tail that is dropped when none of them is in use.
void PlayerStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_state.guid);
    m_stream.WritePosition(m_state.position);
    m_stream.WriteVelocity(m_state.velocity);
    m_stream.WriteAngle(m_state.heading, 8);
    m_stream.WriteAngle(m_state.look1, 8);
    m_stream.WriteAngle(m_state.look2, 8);
    m_stream.WriteTimestamp(m_state.timeStamp);

    // One set bit stands for the whole tail, which would otherwise cost at least five flags. The
    // cloak value isn't part of the test, since it has no meaning without cloaking and isn't sent
    // then.
    const bool allClear = !m_state.crouched && !m_state.jumping && !m_state.jumpThrusting &&
                          m_state.pathNum == 0 && !m_state.cloaking;
    m_stream.WriteFlag(allClear);
    if (allClear)
        return;
    m_stream.WriteFlag(m_state.crouched);
    m_stream.WriteFlag(m_state.jumping);
    m_stream.WriteFlag(m_state.jumpThrusting);
    m_stream.WriteFlag(m_state.pathNum != 0);
    // The flag before it spares the seven bits when there is no path. Path 5 arrives as 5, but 130
    // would arrive as 2, so path numbers should stay within 1 to 127.
    if (m_state.pathNum != 0)
        m_stream.WriteSigned(m_state.pathNum, 7);
    m_stream.WriteFlag(m_state.cloaking);
    if (m_state.cloaking)
        m_stream.WriteU8(m_state.cloakValue);
}

void PlayerStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_PLAYERSTATE))
        return;
    m_state.guid = m_stream.ReadGuid();
    m_state.position = m_stream.ReadPosition();
    m_state.velocity = m_stream.ReadVelocity();
    m_state.heading = m_stream.ReadAngle(8);
    m_state.look1 = m_stream.ReadAngle(8);
    m_state.look2 = m_stream.ReadAngle(8);
    m_state.timeStamp = m_stream.ReadTimestamp();

    // The tail fields are cleared before the summary flag is read, because a set flag ends the
    // method. Without this, a message object used again would keep the crouch, path or cloak of
    // the previous state.
    m_state.crouched = m_state.jumping = m_state.jumpThrusting = m_state.cloaking = false;
    m_state.pathNum = 0;
    m_state.cloakValue = 0;
    if (m_stream.ReadFlag())
        return;
    m_state.crouched = m_stream.ReadFlag();
    m_state.jumping = m_stream.ReadFlag();
    m_state.jumpThrusting = m_stream.ReadFlag();
    // The outer flag only says that a path number follows; when it is clear, the 0 set above
    // stands.
    if (m_stream.ReadFlag())
        m_state.pathNum = static_cast<int32_t>(m_stream.ReadUnsigned(7));
    m_state.cloaking = m_stream.ReadFlag();
    if (m_state.cloaking)
        m_state.cloakValue = m_stream.ReadU8();
}

void PlayerStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    const State& s = m_state;
    DumpLine(text, "Guid: %d", s.guid);
    DumpLine(text, "Time Stamp: %d", static_cast<int>(s.timeStamp));
    DumpLine(text, "Position: %.2f, %.2f, %.2f", s.position.x, s.position.y, s.position.z);
    DumpLine(text, "Heading: %.1f", AngleToDegrees(s.heading));
    DumpLine(text, "Velocity: %.2f, %.2f, %.2f", s.velocity.x, s.velocity.y, s.velocity.z);
    // The remaining fields share one line.
    DumpText(text, "        Look: %.1f, %.1f", AngleToDegrees(s.look1), AngleToDegrees(s.look2));
    DumpText(text, "        Crouched: %s", BoolText(s.crouched));
    DumpText(text, "        Jumping: %s", BoolText(s.jumping));
    DumpText(text, "        Jump Thrusting: %s", BoolText(s.jumpThrusting));
    // A cloak value left in the state while cloaking is off prints as 0, in line with what Pack
    // sends.
    DumpText(text, "        Cloaking: %d", s.cloaking ? s.cloakValue : 0);
    // The path is printed one lower than it is stored: no path (0) shows as -1 and path 1 shows as
    // 0.
    DumpText(text, "        Path Num: %d", s.pathNum - 1);
}

// ---- VehicleStateMessage

VehicleStateMessage::VehicleStateMessage() = default;

VehicleStateMessage::VehicleStateMessage(const State& state) : GameMessage(PPT_VEHICLESTATE), m_state(state)
{
    SetValid(true);
}

uint32_t VehicleStateMessage::TurnCode(float turn)
{
    // Shifting by 1 and scaling by 15 maps -1 to 0, 0 to 15 and 1 to 30. The floor drops
    // fractions, so 0.5 gives 22.5 and is sent as 22.
    const double code = std::floor((static_cast<double>(turn) + 1.0) * 15.0);
    // Written as a negated comparison so that NaN also ends up here, as any comparison with NaN is
    // false. Converting NaN or a negative value to an unsigned integer would be undefined.
    if (!(code > 0.0))
        return 0;
    // The limit is applied before the conversion, so huge or infinite turns give 30 as well. Code
    // 31 would fit in the five bits but is never produced.
    return code >= 30.0 ? 30u : static_cast<uint32_t>(code);
}

// The inverse of TurnCode up to one step of about 1/15: a turn of 0.5 is sent as 22 and reads back
// as about 0.4667. Code 0 gives exactly -1, but the centre code 15 gives a tiny positive number,
// so don't compare a received turn with 0 for equality. The code isn't limited here; 31 would give
// about 1.0667.
float VehicleStateMessage::TurnFromCode(uint32_t code)
{
    // The product is taken in double precision and rounded to single precision once, so that code 30 reads
    // back as 1.0000001 and not as 1.
    return static_cast<float>(static_cast<double>(code) * static_cast<double>(0.06666667f) - 1.0);
}

// A mask of 0x5 sets flags 0 and 2 and clears 1 and 3. Bits above 3 are ignored, so 0x10 clears
// all four flags and the damage info with them.
void VehicleStateMessage::SetDamageBits(uint32_t mask)
{
    for (size_t i = 0; i < m_damage.size(); ++i)
        m_damage[i] = (mask >> i & 1u) != 0;
    m_hasDamageInfo = (mask & 0xFu) != 0;
    // The flags are part of the packed data, so the message is marked as changed after they are
    // altered.
    MarkChanged();
}

// Rebuilds the mask that SetDamageBits takes: flags 0 and 2 give 5. Higher bits of the mask once
// set are not kept and read as 0.
uint32_t VehicleStateMessage::GetDamageBits() const
{
    uint32_t mask = 0;
    for (size_t i = 0; i < m_damage.size(); ++i)
        mask |= m_damage[i] ? 1u << i : 0u;
    return mask;
}

// The vehicle's state in m_state is left alone: packing after this still sends the same guid,
// position and motion, only without damage info.
void VehicleStateMessage::Clear()
{
    m_stream.Reset();
    m_hasDamageInfo = false;
    m_damage.fill(false);
    MarkChanged();
}

void VehicleStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_state.guid);
    m_stream.WriteByteBits(m_state.agreementId, 3);
    m_stream.WritePosition(m_state.position);
    // Vehicle angles get 10 bits each, against 8 for those of an avatar. Unpack has to ask for the
    // same width, or every later field is read from the wrong bit.
    for (int32_t angle : m_state.orientation)
        m_stream.WriteAngle(angle, 10);
    m_stream.WriteVelocity(m_state.velocity);
    m_stream.WriteFlag(m_state.flightStatus != 0);
    // Only the low five bits travel, so a status of 33 would arrive as 1. Zero costs just the
    // flag.
    if (m_state.flightStatus != 0)
        m_stream.WriteSigned(m_state.flightStatus, 5);
    // Unlike the avatar's path, this one has no flag in front and takes its seven bits even when
    // it is 0.
    m_stream.WriteSigned(m_state.pathNumber, 7);
    m_stream.WriteFlag(m_hasDamageInfo);
    // The four damage flags are present only after a set info flag, so an undamaged vehicle spends
    // one bit here instead of five.
    if (m_hasDamageInfo) {
        for (bool damaged : m_damage)
            m_stream.WriteFlag(damaged);
    }
    // The turn travels as its code, so the receiver gets the stepped value and not the sender's
    // exact float.
    m_stream.WriteBitsMasked(TurnCode(m_state.turn), 5);
    m_stream.WriteFlag(m_state.brakes);
    m_stream.WriteFlag(m_state.cloaking);
    if (m_state.cloaking)
        m_stream.WriteU8(m_state.cloakValue);
}

void VehicleStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_VEHICLESTATE))
        return;
    m_state.guid = m_stream.ReadGuid();
    m_state.agreementId = static_cast<uint8_t>(m_stream.ReadUnsigned(3));
    m_state.position = m_stream.ReadPosition();
    for (int32_t& angle : m_state.orientation)
        angle = m_stream.ReadAngle(10);
    m_state.velocity = m_stream.ReadVelocity();
    // The five bits are read only if the flag is set; otherwise they aren't in the stream.
    m_state.flightStatus = m_stream.ReadFlag() ? static_cast<int32_t>(m_stream.ReadUnsigned(5)) : 0;
    m_state.pathNumber = static_cast<int32_t>(m_stream.ReadUnsigned(7));
    // Cleared up front because a message without damage info carries no flags, and those of an
    // earlier Unpack must not remain.
    m_damage.fill(false);
    m_hasDamageInfo = m_stream.ReadFlag();
    if (m_hasDamageInfo) {
        for (size_t i = 0; i < m_damage.size(); ++i)
            m_damage[i] = m_stream.ReadFlag();
    }
    m_state.turn = TurnFromCode(m_stream.ReadUnsigned(5));
    m_state.brakes = m_stream.ReadFlag();
    m_state.cloaking = m_stream.ReadFlag();
    // The value byte exists only while cloaking; otherwise 0 replaces any earlier value.
    m_state.cloakValue = m_state.cloaking ? m_stream.ReadU8() : 0;
}

void VehicleStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    const State& s = m_state;
    DumpLine(text, "Guid: %d", s.guid);
    DumpText(text, "Agreement Id: %d\n", s.agreementId);
    DumpLine(text, "Turn: %f", s.turn);
    DumpLine(text, "Brakes: %s", s.brakes ? "on" : "off");
    DumpLine(text, "Position: %.2f, %.2f, %.2f", s.position.x, s.position.y, s.position.z);
    DumpLine(text, "Orientation: %.2f, %.2f, %.2f", AngleToDegrees(s.orientation[0]),
             AngleToDegrees(s.orientation[1]), AngleToDegrees(s.orientation[2]));
    DumpLine(text, "Velocity: %.2f %.2f %.2f", s.velocity.x, s.velocity.y, s.velocity.z);
    DumpText(text, "   Flight Status: %d\n", s.flightStatus);
    DumpText(text, "     Path Number: %d\n", s.pathNumber);
    // The four flags are printed even without damage info, and are then 0 after an Unpack.
    DumpText(text, " Has Damage Info: %d (%d %d %d %d)\n", m_hasDamageInfo ? 1 : 0, m_damage[0] ? 1 : 0,
             m_damage[1] ? 1 : 0, m_damage[2] ? 1 : 0, m_damage[3] ? 1 : 0);
    DumpText(text, "        Cloaking: %d", s.cloaking ? s.cloakValue : 0);
}

// ---- ChildObjectStateMessage

ChildObjectStateMessage::ChildObjectStateMessage() = default;

ChildObjectStateMessage::ChildObjectStateMessage(uint16_t guid, int32_t orientation1, int32_t orientation2)
    : GameMessage(PPT_CHILDOBJECTSTATE), m_guid(guid), m_orientation1(orientation1),
      m_orientation2(orientation2)
{
    SetValid(true);
}

void ChildObjectStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // Both angles are cut to 8 bits, so a finer value given to the constructor reads back rounded
    // to that step. The width is not in the stream; Pack and Unpack must agree on it.
    m_stream.WriteAngle(m_orientation1, 8);
    m_stream.WriteAngle(m_orientation2, 8);
}

void ChildObjectStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_CHILDOBJECTSTATE))
        return;
    m_guid = m_stream.ReadGuid();
    m_orientation1 = m_stream.ReadAngle(8);
    m_orientation2 = m_stream.ReadAngle(8);
}

void ChildObjectStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Guid: %d", m_guid);
    // The stored angles are integer codes and are turned into degrees for the dump only.
    DumpLine(text, "Orientation: %.2f, %.2f", AngleToDegrees(m_orientation1), AngleToDegrees(m_orientation2));
}

// ---- GenericObjectStateMessage

GenericObjectStateMessage::GenericObjectStateMessage() = default;

GenericObjectStateMessage::GenericObjectStateMessage(uint16_t guid, uint32_t state)
    : GameMessage(PPT_GENERICOBJECTSTATE), m_guid(guid), m_state(state)
{
    SetValid(true);
}

void GenericObjectStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    // The state goes out as a raw 32-bit value; this class gives no meaning to its bits.
    m_stream.WriteU32(m_state);
}

void GenericObjectStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_GENERICOBJECTSTATE))
        return;
    m_guid = m_stream.ReadGuid();
    m_state = m_stream.ReadU32();
}

// ---- AvatarJumpMessage

AvatarJumpMessage::AvatarJumpMessage() = default;

AvatarJumpMessage::AvatarJumpMessage(bool jumpState) : GameMessage(PPT_AVATARJUMP), m_jumpState(jumpState)
{
    SetValid(true);
}

// The jump flag is the only field and no guid is sent, so the receiver has to know from elsewhere
// whose avatar is meant.
void AvatarJumpMessage::Pack()
{
    BeginPack();
    m_stream.WriteFlag(m_jumpState);
}

void AvatarJumpMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARJUMP))
        return;
    m_jumpState = m_stream.ReadFlag();
}
