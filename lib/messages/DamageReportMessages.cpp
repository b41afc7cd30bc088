// The damage report and effect messages.
#include "messages/DamageReportMessages.h"

#include <algorithm>
#include <cmath>

namespace {

// Packs and unpacks the messages that report damage, kills, target health and triggered effects.
// Pack writes the members to m_stream and Unpack reads them in the same order after BeginUnpack
// has accepted the type. Messages with two parties leave each party to a WriteParty and ReadParty
// pair, chosen by the party's type, so the layout of both sides stays alike. Some fields are sent
// only when an earlier flag or guid calls for them, so that deciding value must stay ahead of them
// in the stream.
void WriteParty(MessageBitStream& stream, const DamageFeedbackParty& party)
{
    stream.WriteFlag(party.isGuid);
    stream.WriteFlag(party.isName);
    // Both flags are sent, but just one identity follows. The guid is tested first, so a party
    // with both flags set sends its guid and not its name; ReadParty must test in the same order.
    if (party.isGuid)
        stream.WriteGuid(party.guid);
    else if (party.isName)
        stream.WriteWideString(party.name);
    else
        stream.WriteSigned(party.classCode, 10);
}

DamageFeedbackParty ReadParty(MessageBitStream& stream)
{
    // Starts from a fresh party, so the identity fields that were not sent keep their defaults
    // instead of values from an earlier message.
    DamageFeedbackParty party;
    party.isGuid = stream.ReadFlag();
    party.isName = stream.ReadFlag();
    if (party.isGuid)
        party.guid = stream.ReadGuid();
    else if (party.isName)
        stream.ReadWideString(party.name);
    else
        party.classCode = static_cast<int32_t>(stream.ReadUnsigned(10));
    return party;
}

void WriteParty(MessageBitStream& stream, const DestroyDisplayParty& party)
{
    stream.WriteWideString(party.name);
    stream.WriteSigned(party.characterId, 32);
    stream.WriteEmpire(party.empire);
    stream.WriteFlag(party.uncoloured);
}

// Fills the caller's party in place, unlike the feedback overload, which returns a new one. All
// four fields are always sent, so no flag decides what to read.
void ReadParty(MessageBitStream& stream, DestroyDisplayParty& party)
{
    stream.ReadWideString(party.name);
    party.characterId = stream.ReadS32();
    party.empire = stream.ReadEmpire();
    party.uncoloured = stream.ReadFlag();
}

} // namespace

// ---- AggravatedDamageMessage

AggravatedDamageMessage::AggravatedDamageMessage() : GameMessage(PPT_AGGRAVATEDDAMAGE)
{
    // An empty message of this type already counts as valid, with guid 0 and damage 0. The other
    // constructor delegates here and so needs no SetValid of its own.
    SetValid(true);
}

AggravatedDamageMessage::AggravatedDamageMessage(uint16_t guid, int32_t damage) : AggravatedDamageMessage()
{
    m_guid = guid;
    m_damage = damage;
}

void AggravatedDamageMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteSigned(m_damage, 32);
}

void AggravatedDamageMessage::Unpack()
{
    if (!BeginUnpack(PPT_AGGRAVATEDDAMAGE))
        return;
    m_guid = m_stream.ReadGuid();
    m_damage = m_stream.ReadS32();
}

// ---- DamageFeedbackMessage

DamageFeedbackMessage::DamageFeedbackMessage() : GameMessage(PPT_DAMAGEFEEDBACKMESSAGE)
{
}

DamageFeedbackMessage::DamageFeedbackMessage(int32_t kind, const DamageFeedbackParty& source,
                                             const DamageFeedbackParty& target, int32_t resource,
                                             int32_t amount, int32_t action)
    : GameMessage(PPT_DAMAGEFEEDBACKMESSAGE), m_kind(kind), m_source(source), m_target(target),
      m_resource(resource), m_amount(amount), m_action(action)
{
    SetValid(true);
}

void DamageFeedbackMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_kind, 3);
    WriteParty(m_stream, m_source);
    WriteParty(m_stream, m_target);
    m_stream.WriteSigned(m_resource, 2);
    m_stream.WriteSigned(m_amount, 32);
    m_stream.WriteSigned(m_action, 2);
}

void DamageFeedbackMessage::Unpack()
{
    if (!BeginUnpack(PPT_DAMAGEFEEDBACKMESSAGE))
        return;
    // Three bits read without a sign give 0 to 7.
    m_kind = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_source = ReadParty(m_stream);
    m_target = ReadParty(m_stream);
    m_resource = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_amount = m_stream.ReadS32();
    // Two bits cover the four action codes 0 to 3. They are read unsigned because a signed two-bit
    // field would turn 3, revived, into -1; the same holds for the resource code.
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(2));
}

// ---- DestroyDisplayMessage

DestroyDisplayMessage::DestroyDisplayMessage() : GameMessage(PPT_DESTROYDISPLAYMESSAGE)
{
}

DestroyDisplayMessage::DestroyDisplayMessage(const DestroyDisplayParty& killer, uint16_t killerClass,
                                             uint16_t weaponClass, const DestroyDisplayParty& victim)
    : GameMessage(PPT_DESTROYDISPLAYMESSAGE), m_killer(killer), m_victim(victim), m_killerClass(killerClass),
      m_weaponClass(weaponClass)
{
    SetValid(true);
}

void DestroyDisplayMessage::Pack()
{
    BeginPack();
    // The killer's and weapon's classes stand between the two parties. Unpack must keep that
    // order, since a party starts with a name and has no marker of its own.
    WriteParty(m_stream, m_killer);
    m_stream.WriteU16(m_killerClass);
    m_stream.WriteU16(m_weaponClass);
    WriteParty(m_stream, m_victim);
}

void DestroyDisplayMessage::Unpack()
{
    if (!BeginUnpack(PPT_DESTROYDISPLAYMESSAGE))
        return;
    ReadParty(m_stream, m_killer);
    m_killerClass = m_stream.ReadU16();
    m_weaponClass = m_stream.ReadU16();
    ReadParty(m_stream, m_victim);
}

void DestroyDisplayMessage::Dump(std::string& text)
{
    // Packs first so that GetByteLength below has the message's bytes to measure.
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- TargetingInfoMessage

TargetingInfoMessage::TargetingInfoMessage() : GameMessage(PPT_TARGETINGINFO)
{
    SetValid(true);
}

TargetingInfoMessage::TargetingInfoMessage(std::vector<TargetingEntry> targets) : TargetingInfoMessage()
{
    // The vector is taken by value and moved, so a caller that passes a temporary avoids copying
    // the entries. It may hold more than kMaxTargets; Pack applies the limit.
    m_targets = std::move(targets);
}

void TargetingInfoMessage::Pack()
{
    BeginPack();
    // Bounds both the count and the loop. With 300 targets, 255 is announced and the first 255 are
    // sent; without the limit, the 8-bit cast would announce 44 and the reader would stop far too
    // early.
    const size_t count = std::min(m_targets.size(), kMaxTargets);
    m_stream.WriteU8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        m_stream.WriteGuid(m_targets[i].guid);
        // Rounded to nearest with ties to even (the default rounding mode), then cut to 8 bits.
        const long scaled = std::lrint(static_cast<double>(m_targets[i].health) * 255.0);
        // A health of 0.5 gives 127.5, which rounds to 128 and comes back as 128 / 255, about
        // 0.502. The ends are exact: 0 stays 0 and 1 travels as 255.
        m_stream.WriteU8(static_cast<uint8_t>(static_cast<unsigned long>(scaled) & 0xFFu));
    }
}

void TargetingInfoMessage::Unpack()
{
    if (!BeginUnpack(PPT_TARGETINGINFO))
        return;
    // Makes the list exactly as long as announced, 0 to 255, dropping surplus entries of an
    // earlier message. The loop then overwrites both fields of each entry.
    m_targets.resize(m_stream.ReadU8());
    for (TargetingEntry& entry : m_targets) {
        entry.guid = m_stream.ReadGuid();
        entry.health = static_cast<float>(m_stream.ReadU8()) / 255.0f;
    }
}

// ---- TriggerEffectMessage

TriggerEffectMessage::TriggerEffectMessage() = default;

TriggerEffectMessage::TriggerEffectMessage(uint16_t guid, std::string_view effectName,
                                           const MessageVector& position, const MessageAngles& angles,
                                           bool packageEffect, bool fadeIn, uint32_t fadeTime)
    : GameMessage(PPT_TRIGGEREFFECT), m_guid(guid), m_effectName(effectName.substr(0, kMaxEffectName)),
      m_position(position), m_angles(angles), m_packageEffect(packageEffect), m_fadeIn(fadeIn),
      m_fadeTime(fadeTime)
{
    SetValid(true);
}

void TriggerEffectMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_guid);
    m_stream.WriteString(m_effectName);
    m_stream.WriteFlag(m_packageEffect);
    if (m_packageEffect) {
        m_stream.WriteFlag(m_fadeIn);
        m_stream.WriteU32(m_fadeTime);
    }
    // Guid 0 means the effect belongs to no object, so it needs a place. For any other guid, the
    // position and angles given to the constructor are not sent.
    if (m_guid == 0) {
        m_stream.WritePosition(m_position);
        m_stream.WriteAngles(m_angles, 8);
    }
}

void TriggerEffectMessage::Unpack()
{
    if (!BeginUnpack(PPT_TRIGGEREFFECT))
        return;
    m_guid = m_stream.ReadGuid();
    m_stream.ReadStringLimited(m_effectName, kMaxEffectName);
    m_packageEffect = m_stream.ReadFlag();
    // Reset before the flag is tested, so that a plain effect does not keep the fade of an earlier
    // package effect. Position and angles are reset below for the same reason.
    m_fadeIn = false;
    m_fadeTime = 0;
    if (m_packageEffect) {
        m_fadeIn = m_stream.ReadFlag();
        m_fadeTime = m_stream.ReadU32();
    }
    m_position = MessageVector{};
    m_angles = MessageAngles{};
    if (m_guid == 0) {
        m_position = m_stream.ReadPosition();
        m_angles = m_stream.ReadAngles(8);
    }
}
