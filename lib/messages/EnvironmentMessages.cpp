// The sound, environment, vehicle override, link-dead and first-time event messages.
#include "messages/EnvironmentMessages.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The name a dump shows for a value past a name table.
const char* NameOrUnknown(const InternedName* name)
{
    // The lookups return null for a value without a row, and a null pointer must not reach the %s
    // of a dump line.
    return name != nullptr ? name->Text() : "Unknown";
}

} // namespace

// ---- TriggerSoundMessage

TriggerSoundMessage::TriggerSoundMessage() = default;

// Sets the type and marks the message valid, which the defaulted constructor does not do itself.
TriggerSoundMessage::TriggerSoundMessage(int32_t sound, const MessageVector& position, uint32_t range,
                                         float volume)
    : GameMessage(PPT_TRIGGERSOUND), m_sound(sound), m_position(position), m_range(range), m_volume(volume)
{
    SetValid(true);
}

const InternedName* TriggerSoundMessage::FindSoundName(int64_t sound)
{
    // The table is built on the first call and then kept, so the returned pointer does not dangle
    // once the function returns. The position of a name is its sound number; inserting a row in
    // the middle would rename the sounds after it.
    static const std::array<InternedName, 5> kNames = {
        InternedName("respawn_use.wav"), InternedName("equipment_rek_successful.wav"),
        InternedName("equipment_jack_successful.wav"), InternedName("facility_door_hacked.wav"),
        InternedName("facility_door_locked_feedback.wav")};
    // The sign is tested first, so the cast to an unsigned type sees no negative value and the
    // comparison with size() is between unsigned numbers.
    if (sound < 0 || static_cast<uint64_t>(sound) >= kNames.size())
        return nullptr;
    return &kNames[static_cast<size_t>(sound)];
}

void TriggerSoundMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_sound, 3);
    m_stream.WritePosition(m_position);
    // Nine bits carry ranges from 0 to 511.
    m_stream.WriteBitsMasked(m_range, 9);
    // Rounded to nearest with ties to even (the default rounding mode), then cut to 8 bits.
    const long scaled = std::lrint(static_cast<double>(m_volume) * 255.0);
    // A volume of 0.5 gives 127.5, which rounds to the even 128, and 1.0 gives 255. Volumes are
    // expected between 0 and 1: 2.0 would give 510, whose low 8 bits are 254.
    m_stream.WriteByteBits(static_cast<uint8_t>(static_cast<unsigned long>(scaled) & 0xFFu), 8);
}

void TriggerSoundMessage::Unpack()
{
    if (!BeginUnpack(PPT_TRIGGERSOUND))
        return;
    m_sound = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_position = m_stream.ReadPosition();
    m_range = m_stream.ReadUnsigned(9);
    // The way back is not exact: 0.5 was sent as 128 and returns as about 0.502. The ends 0 and 1
    // survive.
    m_volume = static_cast<float>(m_stream.ReadU8()) * (1.0f / 255.0f);
}

void TriggerSoundMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Sound: %u (%s)", static_cast<unsigned>(m_sound), NameOrUnknown(FindSoundName(m_sound)));
    DumpLine(text, "Position: %.2f, %.2f, %.2f", m_position.x, m_position.y, m_position.z);
    DumpLine(text, "Range: %u", m_range);
    DumpLine(text, "Volume: %.2f", m_volume);
}

// ---- TriggerEnvironmentalDamageMessage

TriggerEnvironmentalDamageMessage::TriggerEnvironmentalDamageMessage() = default;

TriggerEnvironmentalDamageMessage::TriggerEnvironmentalDamageMessage(int32_t environmentType, uint16_t guid,
                                                                     uint32_t damageAmount)
    : GameMessage(PPT_TRIGGERENVIRONMENTALDAMAGE), m_environmentType(environmentType), m_guid(guid),
      m_damageAmount(damageAmount)
{
    SetValid(true);
}

const InternedName* TriggerEnvironmentalDamageMessage::FindEnvironmentName(int64_t environmentType)
{
    // The field has one bit, so a received type is 0 or 1 and has a name here. Null is left for
    // values that come from elsewhere, such as a constructor argument.
    static const std::array<InternedName, 2> kNames = {InternedName("lava_damage"),
                                                       InternedName("water_damage")};
    if (environmentType < 0 || static_cast<uint64_t>(environmentType) >= kNames.size())
        return nullptr;
    return &kNames[static_cast<size_t>(environmentType)];
}

void TriggerEnvironmentalDamageMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_environmentType, 1);
    m_stream.WriteGuid(m_guid);
    m_stream.WriteU32(m_damageAmount);
}

void TriggerEnvironmentalDamageMessage::Unpack()
{
    if (!BeginUnpack(PPT_TRIGGERENVIRONMENTALDAMAGE))
        return;
    m_environmentType = static_cast<int32_t>(m_stream.ReadUnsigned(1));
    m_guid = m_stream.ReadGuid();
    m_damageAmount = m_stream.ReadU32();
}

void TriggerEnvironmentalDamageMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Environment Type: %u (%s)", static_cast<unsigned>(m_environmentType),
             NameOrUnknown(FindEnvironmentName(m_environmentType)));
    DumpLine(text, "Guid: %d", m_guid);
    DumpLine(text, "Damage Amount: %u", m_damageAmount);
}

// ---- VehicleOverrideMessage

VehicleOverrideMessage::VehicleOverrideMessage() : GameMessage(PPT_VEHICLEOVERRIDE)
{
    SetValid(true);
}

void VehicleOverrideMessage::SetSpeed(int32_t speed)
{
    // The magnitude is worked out in 64 bits because the lowest 32-bit number, -2147483648, has no
    // positive counterpart in 32 bits and negating it there would overflow.
    int64_t magnitude = speed;
    if (magnitude < 0) {
        m_speedNegative = true;
        magnitude = -magnitude;
    }
    // A speed of -300 ends up as magnitude 256 with the negative flag set. The limit of 256 fits
    // the 9 bits that Pack gives the speed.
    m_speed = static_cast<int32_t>(std::min<int64_t>(magnitude, kMaxSpeed));
}

void VehicleOverrideMessage::Pack()
{
    BeginPack();
    // The three flags travel in every message, ahead of the values, since the reader needs the
    // first two to know which values follow. The sign flag is sent even when there is no speed.
    m_stream.WriteFlag(m_hasSpeed);
    m_stream.WriteFlag(m_hasTurn);
    m_stream.WriteFlag(m_speedNegative);
    if (m_hasSpeed)
        m_stream.WriteSigned(m_speed, 9);
    // The turn is sent as a thousand times its value, and Unpack multiplies by 0.001 to undo it.
    if (m_hasTurn)
        m_stream.WriteFloat(m_turn * 1000.0f);
}

void VehicleOverrideMessage::Unpack()
{
    if (!BeginUnpack(PPT_VEHICLEOVERRIDE))
        return;
    m_hasSpeed = m_stream.ReadFlag();
    m_hasTurn = m_stream.ReadFlag();
    m_speedNegative = m_stream.ReadFlag();
    // A value that was not sent becomes zero, so an object that is unpacked again does not show
    // the speed or turn of the message before.
    m_speed = m_hasSpeed ? static_cast<int32_t>(m_stream.ReadUnsigned(9)) : 0;
    m_turn = m_hasTurn ? static_cast<float>(m_stream.ReadFloat("turn") * 0.001) : 0.0f;
}

// ---- LinkDeadAwarenessMessage

LinkDeadAwarenessMessage::LinkDeadAwarenessMessage() : GameMessage(PPT_LINKDEADAWARENESS)
{
    SetValid(true);
}

LinkDeadAwarenessMessage::LinkDeadAwarenessMessage(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t event)
    : LinkDeadAwarenessMessage()
{
    m_avatarGuid = avatarGuid;
    m_vehicleGuid = vehicleGuid;
    m_event = event;
}

void LinkDeadAwarenessMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteGuid(m_vehicleGuid);
    m_stream.WriteSigned(m_event, 4);
}

void LinkDeadAwarenessMessage::Unpack()
{
    if (!BeginUnpack(PPT_LINKDEADAWARENESS))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_vehicleGuid = m_stream.ReadGuid();
    // Four unsigned bits give an event from 0 to 15.
    m_event = static_cast<int32_t>(m_stream.ReadUnsigned(4));
}

// ---- AvatarFirstTimeEventMessage

AvatarFirstTimeEventMessage::AvatarFirstTimeEventMessage() = default;

// Wraps the single event in a list of one and leaves the rest to the list constructor, so both
// forms are set up in the same way.
AvatarFirstTimeEventMessage::AvatarFirstTimeEventMessage(uint16_t avatarGuid, InternedName event,
                                                         uint16_t subject)
    : AvatarFirstTimeEventMessage(avatarGuid, std::vector<InternedName>{event}, subject)
{
}

AvatarFirstTimeEventMessage::AvatarFirstTimeEventMessage(uint16_t avatarGuid,
                                                         const std::vector<InternedName>& events,
                                                         uint16_t subject)
    : GameMessage(PPT_AVATARFIRSTTIMEEVENTMESSAGE), m_events(events), m_avatarGuid(avatarGuid),
      m_subject(subject)
{
    SetValid(true);
}

void AvatarFirstTimeEventMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteU16(m_subject);
    // The count takes a full 32 bits and stands directly before the names, as Unpack expects.
    m_stream.WriteU32(static_cast<uint32_t>(m_events.size()));
    for (InternedName name : m_events)
        m_stream.WriteString(name.Text());
}

void AvatarFirstTimeEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARFIRSTTIMEEVENTMESSAGE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_subject = m_stream.ReadU16();
    const uint32_t count = m_stream.ReadU32();
    // The announced count is not used to reserve room, because it comes from the bytes and may be
    // far larger than the names that follow. The list grows with each name read.
    m_events.clear();
    // Every name takes at least its one-byte prefix, so the loop ends with the bytes at the latest.
    for (uint32_t i = 0; i < count; ++i) {
        // A new string for each pass matters: a limited read can leave its target as it was, and a
        // shared string would then repeat the previous name.
        std::string name;
        m_stream.ReadStringLimited(name, kMaxEventName);
        // The name is passed as a C string, so it ends at its first zero character even if more
        // were read.
        m_events.emplace_back(name.c_str());
    }
}

void AvatarFirstTimeEventMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    // The cast matches the %d of the format; a size_t passed through variable arguments may have
    // another width.
    DumpLine(text, "Total Events: %d", static_cast<int>(m_events.size()));
    for (InternedName name : m_events)
        DumpLine(text, "Event Name: %s", name.Text());
}
