// The drop pod and orbital shuttle messages.
#include "messages/DropPodMessages.h"

#include "utils/SinCosTables.h"

#include <algorithm>

namespace {

// The dump's degrees: the low 14 bits of the angle as the application's radian table holds them (the table
// entry is the index times its step, in single precision), times 57.29578.
float TableDegrees(int32_t angle)
{
    // The mask also settles negative angles: in two's complement -1 keeps its low 14 bits as
    // 16383, the step just below a full turn, so the result is never below zero.
    return static_cast<float>(angle & SinCosTables::kMask) * SinCosTables::kStep * 57.29578f;
}

// Adds one full turn of 16384 to each negative angle, a single time. So -1 becomes 16383, while
// -20000 becomes -3616 and is still negative; an angle of 16384 or more passes through as it is.
// Callers should hand in angles no lower than -16384.
MessageAngles NonNegative(const MessageAngles& angles)
{
    MessageAngles result = angles;
    // The loop variable is a reference, so the additions land in the copy that is returned and the
    // caller's angles stay as they were.
    for (int32_t& angle : result) {
        if (angle < 0)
            angle += SinCosTables::kSize;
    }
    return result;
}

} // namespace

// ---- DropPodLaunchResponseMessage

DropPodLaunchResponseMessage::DropPodLaunchResponseMessage() : GameMessage(PPT_DROPPODLAUNCHRESPONSE)
{
    SetValid(true);
}

// Delegates to the default constructor, which sets the message type and marks the message valid,
// before the fields are filled.
DropPodLaunchResponseMessage::DropPodLaunchResponseMessage(int32_t error, uint16_t guid,
                                                           std::string_view zone, float dropX, float dropY)
    : DropPodLaunchResponseMessage()
{
    m_error = error;
    m_guid = guid;
    // A zone shorter than the limit, or an empty one, is taken whole. Unpack reads with the same
    // limit, so a zone kept here also fits on the receiving side.
    m_zone = zone.substr(0, kMaxZone);
    m_dropX = dropX;
    m_dropY = dropY;
}

void DropPodLaunchResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_error, 4);
    m_stream.WriteGuid(m_guid);
    m_stream.WriteString(m_zone);
    m_stream.WriteFloat(m_dropX);
    m_stream.WriteFloat(m_dropY);
}

void DropPodLaunchResponseMessage::Unpack()
{
    // When the start of the message is refused, the fields keep the values they had before the
    // call.
    if (!BeginUnpack(PPT_DROPPODLAUNCHRESPONSE))
        return;
    // The four bits are read as an unsigned number, so a received error lies between 0 and 15 and
    // is never negative.
    m_error = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_guid = m_stream.ReadGuid();
    m_stream.ReadStringLimited(m_zone, kMaxZone);
    m_dropX = m_stream.ReadFloat("dropX");
    m_dropY = m_stream.ReadFloat("dropY");
}

// ---- DropPodFreeFallingMessage

DropPodFreeFallingMessage::DropPodFreeFallingMessage() : GameMessage(PPT_DROPPODFREEFALLING)
{
    SetValid(true);
}

// Both rotations stay at zero here; they are set afterwards through their own setters, which bring
// negative angles into range.
DropPodFreeFallingMessage::DropPodFreeFallingMessage(uint16_t guid, const MessageVector& dropPosition,
                                                     const MessageVector& velocity,
                                                     const MessageVector& camPosition)
    : DropPodFreeFallingMessage()
{
    m_guid = guid;
    m_dropPosition = dropPosition;
    m_velocity = velocity;
    m_camPosition = camPosition;
}

void DropPodFreeFallingMessage::SetCamRotation(const MessageAngles& angles)
{
    // Pack writes the stored angles as they stand, so the wrapping has to happen here, before they
    // are stored.
    m_camRotation = NonNegative(angles);
    MarkChanged();
}

void DropPodFreeFallingMessage::SetFreefallRotation(const MessageAngles& angles)
{
    m_freefallRotation = NonNegative(angles);
    MarkChanged();
}

void DropPodFreeFallingMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteFloatVector(m_dropPosition);
    // Velocity travels as a thousand times the field's value, so 1.5 goes out as 1500. Unpack
    // scales it back; the two factors must be changed together.
    m_stream.WriteFloatVector({m_velocity.x * 1000.0f, m_velocity.y * 1000.0f, m_velocity.z * 1000.0f});
    m_stream.WriteFloatVector(m_camPosition);
    m_stream.WriteAngles(m_camRotation, 8);
    m_stream.WriteAngles(m_freefallRotation, 8);
}

void DropPodFreeFallingMessage::Unpack()
{
    if (!BeginUnpack(PPT_DROPPODFREEFALLING))
        return;
    m_guid = m_stream.ReadGuid();
    m_dropPosition = m_stream.ReadFloatVector("dropPosition");
    const MessageVector sent = m_stream.ReadFloatVector("velocity");
    // 0.001 is a double, so each product is formed in double precision. The casts are required
    // because a braced list does not accept a narrowing from double to float.
    m_velocity = {static_cast<float>(sent.x * 0.001), static_cast<float>(sent.y * 0.001),
                  static_cast<float>(sent.z * 0.001)};
    m_camPosition = m_stream.ReadFloatVector("camPosition");
    m_camRotation = m_stream.ReadAngles(8);
    m_freefallRotation = m_stream.ReadAngles(8);
}

void DropPodFreeFallingMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpText(text, "           Guid: %d\n", m_guid);
    DumpText(text, "  Drop Position: %.2f, %.2f, %.2f\n", m_dropPosition.x, m_dropPosition.y,
             m_dropPosition.z);
    DumpText(text, "   Cam Position: %.2f, %.2f, %.2f\n", m_camPosition.x, m_camPosition.y, m_camPosition.z);
    // The rotations are held as steps of a 16384-step turn and are turned into degrees just for
    // the text; the fields keep their steps.
    DumpText(text, "   Cam Rotation: %.2f, %.2f, %.2f\n", TableDegrees(m_camRotation[0]),
             TableDegrees(m_camRotation[1]), TableDegrees(m_camRotation[2]));
    // This prints the field itself, not the thousandfold value that travels.
    DumpText(text, "       Velocity: %.2f, %.2f, %.2f\n", m_velocity.x, m_velocity.y, m_velocity.z);
    DumpText(text, "Freefalling Rot: %.2f, %.2f, %.2f\n", TableDegrees(m_freefallRotation[0]),
             TableDegrees(m_freefallRotation[1]), TableDegrees(m_freefallRotation[2]));
}

// ---- OrbitalShuttleTimeMessage

OrbitalShuttleTimeMessage::OrbitalShuttleTimeMessage(uint32_t count) : GameMessage(PPT_ORBITALSHUTTLETIME)
{
    SetValid(true);
    // The first count goes through the same limit as later ones, so a message constructed with 9
    // entries holds 7.
    SetCount(count);
}

// Resizes the three lists together. They are parallel: GetCount looks at the pad list alone, and
// Pack uses its size to index the other two, so their lengths must stay equal. A smaller count
// drops the last entries and keeps the earlier ones.
void OrbitalShuttleTimeMessage::SetCount(uint32_t count)
{
    // More entries than the 3-bit count can announce would put the reader out of step.
    count = std::min(count, kMaxEntries);
    m_padGuids.resize(count);
    m_shuttleGuids.resize(count);
    m_offsets.resize(count);
    MarkChanged();
}

void OrbitalShuttleTimeMessage::SetEntry(size_t index, uint16_t padGuid, uint16_t shuttleGuid, int32_t offset)
{
    // SetEntry does not grow the lists, so SetCount has to make room first. An index past the end
    // is ignored and does not mark the message as changed.
    if (index >= m_padGuids.size())
        return;
    m_padGuids[index] = padGuid;
    m_shuttleGuids[index] = shuttleGuid;
    m_offsets[index] = offset;
    MarkChanged();
}

void OrbitalShuttleTimeMessage::SetTiming(int32_t state, int32_t spareState, int32_t timer, int32_t period,
                                          bool flag, int32_t syncTime)
{
    m_state = state;
    m_spareState = spareState;
    m_timer = timer;
    m_period = period;
    m_flag = flag;
    m_syncTime = syncTime;
    MarkChanged();
}

void OrbitalShuttleTimeMessage::Pack()
{
    BeginPack();
    // The count goes ahead of the timing fields, and the reader holds on to it until it reaches
    // the entries at the end.
    m_stream.WriteBitsMasked(GetCount(), 3);
    m_stream.WriteSigned(m_state, 3);
    m_stream.WriteSigned(m_spareState, 3);
    m_stream.WriteSigned(m_timer, 32);
    m_stream.WriteSigned(m_period, 32);
    m_stream.WriteFlag(m_flag);
    m_stream.WriteSigned(m_syncTime, 32);
    for (size_t i = 0; i < m_padGuids.size(); ++i) {
        m_stream.WriteGuid(m_padGuids[i]);
        m_stream.WriteGuid(m_shuttleGuids[i]);
        // The bias makes small negative offsets fit an unsigned field: -20 travels as 0, 5 as 25
        // and 43 as 63. Offsets outside -20 to 43 do not fit the 6 bits.
        m_stream.WriteSigned(m_offsets[i] + kOffsetBias, 6);
    }
}

void OrbitalShuttleTimeMessage::Unpack()
{
    if (!BeginUnpack(PPT_ORBITALSHUTTLETIME))
        return;
    const uint32_t count = m_stream.ReadUnsigned(3);
    m_state = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_spareState = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_timer = m_stream.ReadS32();
    m_period = m_stream.ReadS32();
    m_flag = m_stream.ReadFlag();
    m_syncTime = m_stream.ReadS32();
    // A message object can be unpacked more than once, so the entries of the earlier content go
    // before new ones are appended.
    m_padGuids.clear();
    m_shuttleGuids.clear();
    m_offsets.clear();
    for (uint32_t i = 0; i < count; ++i) {
        m_padGuids.push_back(m_stream.ReadGuid());
        m_shuttleGuids.push_back(m_stream.ReadGuid());
        // The cast comes before the subtraction to keep the arithmetic signed: a received 5 gives
        // -15.
        m_offsets.push_back(static_cast<int32_t>(m_stream.ReadUnsigned(6)) - kOffsetBias);
    }
}
