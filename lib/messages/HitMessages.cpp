// The hit messages.
#include "messages/HitMessages.h"

namespace {

// True when at least one coordinate is negative; a coordinate of exactly 0 passes.
bool AnyBelowZero(const MessageVector& v)
{
    return v.x < 0.0f || v.y < 0.0f || v.z < 0.0f;
}

} // namespace

// ---- HitMessage

HitMessage::HitMessage() = default;

// Without a target the two positions passed in are dropped and the message is marked invalid, yet
// it can still be packed in its short form.
HitMessage::HitMessage(uint32_t timeStamp, const MessageObject* target, const MessageObject& weapon,
                       const MessageVector& weaponPosition, const MessageVector& hitLocation)
    : GameMessage(PPT_HIT), m_timeStamp(timeStamp), m_weaponGuid(weapon.GetGuid()),
      m_targetGuid(GuidOf(target))
{
    if (m_targetGuid != 0) {
        m_weaponPosition = weaponPosition;
        m_hitLocation = hitLocation;
    }
    SetValid(m_targetGuid != 0);
}

void HitMessage::Pack()
{
    BeginPack();
    m_stream.WriteTimestamp(m_timeStamp);
    m_stream.WriteGuid(m_weaponGuid);
    // The flag tells the reader whether the target guid and both positions follow. Unpack branches
    // on the same bit, so the two methods must change together.
    m_stream.WriteFlag(m_targetGuid != 0);
    if (m_targetGuid == 0)
        return;
    m_stream.WriteGuid(m_targetGuid);
    m_stream.WritePosition(m_weaponPosition);
    m_stream.WritePosition(m_hitLocation);
}

void HitMessage::Unpack()
{
    if (!BeginUnpack(PPT_HIT))
        return;
    m_timeStamp = m_stream.ReadTimestamp();
    m_weaponGuid = m_stream.ReadGuid();
    // Target and positions are reset before the flag is read, so that unpacking a short message
    // into a used object does not leave the previous hit in place.
    m_targetGuid = 0;
    m_weaponPosition = MessageVector{};
    m_hitLocation = MessageVector{};
    if (m_stream.ReadFlag()) {
        m_targetGuid = m_stream.ReadGuid();
        m_weaponPosition = m_stream.ReadPosition();
        m_hitLocation = m_stream.ReadPosition();
    }
    // Narrows the result of BeginUnpack, which checked the type only. A set flag with a target
    // guid of 0 fails as well, and so does a hit location with y at -0.5; the fields read stay
    // available through the getters.
    SetValid(m_targetGuid != 0 && !AnyBelowZero(m_weaponPosition) && !AnyBelowZero(m_hitLocation));
}

void HitMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    // The unsigned time stamp is printed as signed, so values from 2147483648 up appear negative
    // in the log.
    DumpLine(text, "Time Stamp: %d", static_cast<int>(m_timeStamp));
    DumpLine(text, "Target Guid: %d", m_targetGuid);
    DumpLine(text, "Weapon Guid: %d", m_weaponGuid);
    DumpLine(text, "Hit Location: %.2f, %.2f, %.2f", m_hitLocation.x, m_hitLocation.y, m_hitLocation.z);
}

// ---- HitNoticeMessage

HitNoticeMessage::HitNoticeMessage() = default;

HitNoticeMessage::HitNoticeMessage(uint16_t sourceGuid, uint16_t targetGuid)
    : GameMessage(kType), m_sourceGuid(sourceGuid), m_targetGuid(targetGuid)
{
    SetValid(true);
}

// Both guids are always written, with no flag before them. The class has no Dump of its own, so
// the base dump shows them as raw bytes.
void HitNoticeMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_sourceGuid);
    m_stream.WriteGuid(m_targetGuid);
}

// Nothing is checked beyond the type byte: a guid of 0 still leaves the message valid.
void HitNoticeMessage::Unpack()
{
    if (!BeginUnpack(kType))
        return;
    m_sourceGuid = m_stream.ReadGuid();
    m_targetGuid = m_stream.ReadGuid();
}

// ---- SplashHitMessage

SplashHitMessage::SplashHitMessage() = default;

// Copies the splash entries out of the projectile, so the message no longer depends on its list
// afterwards. Values 5, 0 and 7 give two entries and a Count of 2.
SplashHitMessage::SplashHitMessage(uint32_t timeStamp, const MessageObject* directTarget,
                                   const MessageProjectile& projectile, const MessageVector& hitLocation)
    : GameMessage(PPT_SPLASHHIT), m_timeStamp(timeStamp), m_weaponGuid(projectile.GetGuid()),
      m_hitLocation(hitLocation), m_directTargetGuid(GuidOf(directTarget))
{
    for (const SplashEntry& entry : projectile.GetSplashList()) {
        if (entry.value != 0)
            m_entries.push_back(entry);
    }
    // Count says how many entries follow, so that a reader that reads by it stays in step.
    m_count = static_cast<uint32_t>(m_entries.size());
    // Valid even without a direct target, unlike HitMessage, because a splash can hit by its
    // entries alone.
    SetValid(true);
}

void SplashHitMessage::Pack()
{
    BeginPack();
    m_stream.WriteTimestamp(m_timeStamp);
    m_stream.WriteGuid(m_weaponGuid);
    m_stream.WritePosition(m_hitLocation);
    m_stream.WriteGuid(m_directTargetGuid);
    // Written from the list itself rather than from m_count, so the number always matches the
    // entries that follow.
    m_stream.WriteU32(static_cast<uint32_t>(m_entries.size()));
    for (const SplashEntry& entry : m_entries) {
        m_stream.WriteGuid(entry.guid);
        m_stream.WritePosition(entry.position);
        m_stream.WriteU32(entry.value);
    }
}

void SplashHitMessage::Unpack()
{
    if (!BeginUnpack(PPT_SPLASHHIT))
        return;
    m_timeStamp = m_stream.ReadTimestamp();
    m_weaponGuid = m_stream.ReadGuid();
    m_hitLocation = m_stream.ReadPosition();
    m_directTargetGuid = m_stream.ReadGuid();
    // After Unpack this is the sender's number only: GetCount() may return 3 while GetEntries() is
    // empty.
    m_count = m_stream.ReadU32();
    // Drops entries left from construction, which would not belong to the message just read. The
    // received ones remain as bytes in the stream.
    m_entries.clear();
}

// For a received message the length in the header includes the splash entries, although no line is
// printed for them.
void SplashHitMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpLine(text, "Time Stamp: %d", static_cast<int>(m_timeStamp));
    DumpLine(text, "Weapon Guid: %d", m_weaponGuid);
    DumpLine(text, "Hit Location: %.2f, %.2f, %.2f", m_hitLocation.x, m_hitLocation.y, m_hitLocation.z);
}
