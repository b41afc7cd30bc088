// The map overlay messages.
#include "messages/MapOverlayMessages.h"

#include "messages/SocialNames.h"
#include "utils/LogSink.h"

// ---- BattlePlanMessage

namespace {

// Pen value (action 1) and point value (action 5): both ranges run downward.
constexpr double kValueAMin = 16.0, kValueAMax = 0.0;
// Five bits can express 32 different values across the whole range, so the value read back is
// generally an approximation of the one written.
constexpr unsigned kValueABits = 5;
// The bound named minimum is the larger number. WriteAction and ReadAction pass the bounds in the
// same order, which is what makes the values come back right.
constexpr double kValueBMin = 1024.0, kValueBMax = 0.0;
constexpr unsigned kValueBBits = 11;
// The range is 16384 wide and 11 bits give 2048 codes, so neighbouring coordinates lie about 8
// units apart. Points closer together than that can become the same point after a round trip.
constexpr double kPointMin = -4096.0, kPointMax = 12288.0;
constexpr unsigned kPointBits = 11;

} // namespace

// A new plan is marked valid before it holds any action: an empty plan can be packed, with a count
// of 0.
BattlePlanMessage::BattlePlanMessage() : GameMessage(PPT_BATTLEPLANMESSAGE)
{
    SetValid(true);
}

// Copies the fields whatever the action is, including those that the action does not send. A field
// missing from this list would be lost silently in both AddAction and SetAction.
void BattlePlanMessage::CopyAction(const BattlePlanElement& from, BattlePlanElement& to)
{
    to.action = from.action;
    to.x = from.x;
    to.y = from.y;
    to.valueA = from.valueA;
    to.valueB = from.valueB;
    to.text = from.text;
    to.label = from.label;
    to.colour = from.colour;
}

// The slots below m_actionCount are the ones in use. The new element goes into the first slot past
// them, and the count grows afterwards. A full plan returns false and stays unchanged.
bool BattlePlanMessage::AddAction(const BattlePlanElement& element)
{
    if (m_actionCount >= kMaxActions)
        return false;
    CopyAction(element, m_actions[m_actionCount]);
    ++m_actionCount;
    MarkChanged();
    return true;
}

// Replaces an action that already exists and cannot append: with 3 actions, index 2 is accepted
// and index 3 is refused.
bool BattlePlanMessage::SetAction(uint32_t index, const BattlePlanElement& element)
{
    if (index >= m_actionCount)
        return false;
    CopyAction(element, m_actions[index]);
    MarkChanged();
    return true;
}

// The pointer leads into the message's own storage, so a later SetAction or Unpack can change what
// the caller sees through it. Callers must test for null, which is the answer for an index past
// the last action.
const BattlePlanElement* BattlePlanMessage::GetAction(uint32_t index) const
{
    return index < m_actionCount ? &m_actions[index] : nullptr;
}

// Resetting the count is enough: the old slot contents remain, but GetAction no longer reaches
// them, and AddAction copies over them.
void BattlePlanMessage::Clear()
{
    m_actionCount = 0;
    MarkChanged();
}

// The name is taken by value and moved, so a caller that passes a temporary pays for no second
// copy.
void BattlePlanMessage::SetSender(int32_t senderId, std::u16string senderName)
{
    m_senderId = senderId;
    m_senderName = std::move(senderName);
    MarkChanged();
}

void BattlePlanMessage::SetPlanId(uint16_t planId)
{
    m_planId = planId;
    MarkChanged();
}

// Shares its bounds and bit count with ReadPoint, and both handle x before y, so the two must be
// changed together.
void BattlePlanMessage::WritePoint(MessageBitStream& stream, float x, float y)
{
    stream.WriteQuantizedFloat(x, kPointMin, kPointMax, kPointBits);
    stream.WriteQuantizedFloat(y, kPointMin, kPointMax, kPointBits);
}

void BattlePlanMessage::ReadPoint(MessageBitStream& stream, float& x, float& y)
{
    x = static_cast<float>(stream.ReadQuantizedFloat(kPointMin, kPointMax, kPointBits));
    y = static_cast<float>(stream.ReadQuantizedFloat(kPointMin, kPointMax, kPointBits));
}

// The action code goes first and decides which fields follow. ReadAction has the same cases with
// the same order and widths, and a new action must be added to both or the reader loses its place
// in the stream.
void BattlePlanMessage::WriteAction(const BattlePlanElement& element)
{
    // Masking before the switch makes the code written and the fields written agree. An action of
    // 17 becomes 1, so it is sent as 1 together with the fields of action 1.
    const int32_t action = element.action & 0xF;
    m_stream.WriteSigned(action, 4);
    switch (action) {
    case BattlePlanElement::kActionLineStyle:
        m_stream.WriteQuantizedFloat(element.valueA, kValueAMin, kValueAMax, kValueABits);
        m_stream.WriteByteBits(element.colour, 3);
        break;
    case BattlePlanElement::kActionLinePoint:
        WritePoint(m_stream, element.x, element.y);
        break;
    case BattlePlanElement::kActionErase:
        WritePoint(m_stream, element.x, element.y);
        m_stream.WriteQuantizedFloat(element.valueB, kValueBMin, kValueBMax, kValueBBits);
        break;
    case BattlePlanElement::kActionSetText:
        WritePoint(m_stream, element.x, element.y);
        // Three bits hold a colour from 0 to 7 and the six bits below hold a label from 0 to 63.
        m_stream.WriteByteBits(element.colour, 3);
        m_stream.WriteByteBits(element.label, 6);
        m_stream.WriteWideString(element.text);
        break;
    case BattlePlanElement::kActionRemoveText:
        m_stream.WriteByteBits(element.label, 6);
        break;
    // A code without a case sends nothing beyond its four bits. ReadAction treats it the same way,
    // so the next action still starts at the right bit.
    default:
        break;
    }
}

// Fields that the action does not carry are left as they were, and slots are reused between
// unpacks. A reader of the element must therefore go by its action before using another field.
void BattlePlanMessage::ReadAction(BattlePlanElement& element)
{
    element.action = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    switch (element.action) {
    case BattlePlanElement::kActionLineStyle:
        element.valueA = static_cast<float>(m_stream.ReadQuantizedFloat(kValueAMin, kValueAMax, kValueABits));
        element.colour = static_cast<uint8_t>(m_stream.ReadUnsigned(3));
        break;
    case BattlePlanElement::kActionLinePoint:
        ReadPoint(m_stream, element.x, element.y);
        break;
    case BattlePlanElement::kActionErase:
        ReadPoint(m_stream, element.x, element.y);
        element.valueB = static_cast<float>(m_stream.ReadQuantizedFloat(kValueBMin, kValueBMax, kValueBBits));
        break;
    case BattlePlanElement::kActionSetText:
        ReadPoint(m_stream, element.x, element.y);
        element.colour = static_cast<uint8_t>(m_stream.ReadUnsigned(3));
        element.label = static_cast<uint8_t>(m_stream.ReadUnsigned(6));
        m_stream.ReadWideString(element.text);
        break;
    case BattlePlanElement::kActionRemoveText:
        element.label = static_cast<uint8_t>(m_stream.ReadUnsigned(6));
        break;
    default:
        break;
    }
}

void BattlePlanMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_senderId, 32);
    m_stream.WriteWideString(m_senderName);
    m_stream.WriteU16(m_planId);
    // The count fits its byte easily, since AddAction and Unpack keep it at kMaxActions or below.
    m_stream.WriteU8(static_cast<uint8_t>(m_actionCount));
    for (uint32_t i = 0; i < m_actionCount; ++i)
        WriteAction(m_actions[i]);
}

void BattlePlanMessage::Unpack()
{
    if (!BeginUnpack(PPT_BATTLEPLANMESSAGE))
        return;
    m_senderId = m_stream.ReadS32();
    m_stream.ReadWideString(m_senderName);
    m_planId = m_stream.ReadU16();
    const uint32_t count = m_stream.ReadU8();
    m_actionCount = 0;
    // Two bounds apply: the announced count and the number of slots. With 40 announced, this loop
    // fills 32 slots and the second loop reads the other 8.
    for (uint32_t i = 0; i < count && i < kMaxActions; ++i) {
        ReadAction(m_actions[i]);
        // The count rises with each action read, so it covers just the slots that have been filled
        // by this call.
        m_actionCount = i + 1;
    }
    if (count > kMaxActions) {
        // Only 32 slots exist: the rest are read so that the stream stays in step, then dropped.
        LogWrite(LOG_ERROR, "BattlePlanMessage", "Unpack",
                 "Plan %u announces %u actions; dropping all past %u", static_cast<unsigned>(m_planId),
                 static_cast<unsigned>(count), static_cast<unsigned>(kMaxActions));
        // One scratch element takes each surplus action in turn. The actions differ in length, so
        // they have to be decoded to find where the next one begins.
        BattlePlanElement dropped;
        for (uint32_t i = kMaxActions; i < count; ++i)
            ReadAction(dropped);
    }
}

void BattlePlanMessage::Dump(std::string& text)
{
    // Packing comes first because the length printed below is that of the packed message. The
    // actions themselves are not listed.
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- HotspotUpdateMessage

HotspotUpdateMessage::HotspotUpdateMessage(uint32_t zoneId) : GameMessage(PPT_HOTSPOTUPDATE), m_zoneId(zoneId)
{
    // Reserves memory without adding spots, so the first ten additions need no reallocation. It
    // sets no limit; AddHotSpot does that with kMaxHotSpots.
    m_hotSpots.reserve(10);
}

bool HotspotUpdateMessage::AddHotSpot(float x, float y)
{
    // A 16th spot would travel with a count of 0 followed by 16 entries.
    if (m_hotSpots.size() >= kMaxHotSpots)
        return false;
    m_hotSpots.emplace_back(x, y);
    MarkChanged();
    return true;
}

// On an index past the end, x and y are left untouched, so the caller must check the result before
// using them.
bool HotspotUpdateMessage::GetHotSpot(size_t index, float& x, float& y) const
{
    if (index >= m_hotSpots.size())
        return false;
    x = m_hotSpots[index].first;
    y = m_hotSpots[index].second;
    return true;
}

void HotspotUpdateMessage::SetFlags(uint32_t flags)
{
    m_flags = flags;
    MarkChanged();
}

void HotspotUpdateMessage::SetZonePriority(uint32_t priority)
{
    m_zonePriority = priority;
    MarkChanged();
}

void HotspotUpdateMessage::Pack()
{
    BeginPack();
    // The zone id is held in 32 bits but just the low 16 travel: 65541 would arrive as 5.
    m_stream.WriteShortBits(static_cast<uint16_t>(m_zoneId), 16);
    m_stream.WriteU32(m_flags);
    // Priority and count get four bits each, so Unpack can return values from 0 to 15 for them.
    m_stream.WriteBitsMasked(m_zonePriority, 4);
    m_stream.WriteBitsMasked(static_cast<uint32_t>(m_hotSpots.size()), 4);
    for (const auto& [x, y] : m_hotSpots) {
        // Twenty bits over a range of 8192 give steps of about 0.008, far finer than the points of
        // a battle plan.
        m_stream.WriteQuantizedFloat(x, 0, 8192, 20);
        m_stream.WriteQuantizedFloat(y, 0, 8192, 20);
    }
}

void HotspotUpdateMessage::Unpack()
{
    if (!BeginUnpack(PPT_HOTSPOTUPDATE))
        return;
    m_zoneId = m_stream.ReadU16();
    m_flags = m_stream.ReadU32();
    m_zonePriority = m_stream.ReadUnsigned(4);
    const uint32_t count = m_stream.ReadUnsigned(4);
    // The old spots go before the new ones are read, so unpacking twice does not add them up. The
    // four-bit count keeps the loop to 15 passes at most.
    m_hotSpots.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const float x = static_cast<float>(m_stream.ReadQuantizedFloat(0, 8192, 20));
        const float y = static_cast<float>(m_stream.ReadQuantizedFloat(0, 8192, 20));
        m_hotSpots.emplace_back(x, y);
    }
}

void HotspotUpdateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n        length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpLine(text, "Zone Id: %u", m_zoneId);
    DumpLine(text, "Zone Priority: %u", m_zonePriority);
    DumpLine(text, "Flags: %u", m_flags);
    DumpLine(text, "Number Of Hot Spots: %u", static_cast<unsigned>(m_hotSpots.size()));
    for (const auto& [x, y] : m_hotSpots)
        DumpLine(text, "Hot Spot Position: %.2f, %0.2f", static_cast<double>(x), static_cast<double>(y));
}

// ---- UplinkResponseMessage

UplinkResponseMessage::UplinkResponseMessage() = default;

UplinkResponseMessage::UplinkResponseMessage(int32_t requestType, int32_t status)
    : GameMessage(PPT_UPLINKRESPONSE), m_requestType(requestType), m_status(status)
{
    SetValid(true);
}

// The returned text is a string literal with static lifetime, so the caller must not free it.
const char* UplinkResponseMessage::GetStatusName(int32_t status)
{
    static const char* const kStatuses[] = {"success", "error", "error - rank", "error - not ready",
                                            "error - not implemented"};
    // Both ends are tested because the status is signed. The table has five names, so 0 to 4 are
    // known, while the three bits on the wire can also deliver 5 to 7.
    if (status < 0 || status >= static_cast<int32_t>(sizeof kStatuses / sizeof kStatuses[0]))
        return "<unknown status>";
    return kStatuses[status];
}

void UplinkResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_requestType, 3);
    m_stream.WriteSigned(m_status, 3);
}

void UplinkResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_UPLINKRESPONSE))
        return;
    // Three bits read as unsigned give 0 to 7, so neither field is negative after unpacking.
    m_requestType = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_status = static_cast<int32_t>(m_stream.ReadUnsigned(3));
}

void UplinkResponseMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "         status: %s\n", GetStatusName(m_status));
}

// ---- UplinkPositionEventMessage

UplinkPositionEventMessage::UplinkPositionEventMessage() = default;

// Stores each argument whatever the position type is. Which of them travel is decided later, in
// Pack, by HasPlace and HasZone.
UplinkPositionEventMessage::UplinkPositionEventMessage(int32_t positionType, const MessageVector& position,
                                                       uint32_t zoneId, float jammingRadius, float distance,
                                                       uint32_t validLifespan, uint32_t validTimeRemaining)
    : GameMessage(PPT_UPLINKPOSITIONEVENT), m_positionType(positionType), m_position(position),
      m_zoneId(zoneId), m_jammingRadius(jammingRadius), m_distance(distance), m_validLifespan(validLifespan),
      m_validTimeRemaining(validTimeRemaining)
{
    SetValid(true);
}

void UplinkPositionEventMessage::Pack()
{
    BeginPack();
    // The type goes first so that Unpack has it before it asks HasPlace and HasZone which parts
    // follow.
    m_stream.WriteSigned(m_positionType, 3);
    if (HasPlace())
        m_stream.WritePosition(m_position);
    if (HasZone())
        m_stream.WriteShortBits(static_cast<uint16_t>(m_zoneId), 16);
    // HasPlace is asked a second time because the zone id sits between the position and these four
    // values. Merging the two blocks would move the zone id in the stream.
    if (HasPlace()) {
        m_stream.WriteFloat(m_jammingRadius);
        m_stream.WriteFloat(m_distance);
        m_stream.WriteU32(m_validLifespan);
        m_stream.WriteU32(m_validTimeRemaining);
    }
}

void UplinkPositionEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_UPLINKPOSITIONEVENT))
        return;
    // Must be stored before the checks below. Parts that are not in the stream leave their members
    // unchanged, so a reused object can still hold a position or zone from an earlier message.
    m_positionType = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    if (HasPlace())
        m_position = m_stream.ReadPosition();
    if (HasZone())
        m_zoneId = m_stream.ReadU16();
    if (HasPlace()) {
        m_jammingRadius = m_stream.ReadFloat("jammingRadius");
        m_distance = m_stream.ReadFloat("distance");
        m_validLifespan = m_stream.ReadU32();
        m_validTimeRemaining = m_stream.ReadU32();
    }
}

// Prints the position, zone and timing lines for each type, including the parts that Pack leaves
// out; those lines show whatever the members hold.
void UplinkPositionEventMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "         position type: %s\n", UplinkPositionTypeName(m_positionType));
    DumpText(text, "              position: ( %0.2f, %0.2f, %0.2f )\n", static_cast<double>(m_position.x),
             static_cast<double>(m_position.y), static_cast<double>(m_position.z));
    DumpText(text, "               zone ID: %u\n", m_zoneId);
    DumpText(text, "        jamming radius: %0.2f\n", static_cast<double>(m_jammingRadius));
    DumpText(text, "              distance: %0.2f\n", static_cast<double>(m_distance));
    DumpText(text, "        valid lifespan: %u\n", m_validLifespan);
    DumpText(text, "  valid time remaining: %u\n", m_validTimeRemaining);
}

// ---- DeployableObjInfoMessage

DeployableObjInfoMessage::DeployableObjInfoMessage() = default;

// One flag serves the whole message, so the entries of a message are either added together or not.
DeployableObjInfoMessage::DeployableObjInfoMessage(bool add) : GameMessage(PPT_DEPLOYABLEOBJINFO), m_add(add)
{
    SetValid(true);
}

void DeployableObjInfoMessage::AddEntry(uint16_t guid, const MessageVector& position, int32_t kind)
{
    m_entries.push_back({guid, position, kind});
    m_count = static_cast<int32_t>(m_entries.size());
    MarkChanged();
}

// Walks the list one entry per call through m_cursor: with three entries, three calls return true
// and the fourth returns false with the outputs untouched. AddEntry does not move the cursor, so
// an entry appended after the end was reached is returned by the next call.
bool DeployableObjInfoMessage::NextEntry(uint16_t& guid, MessageVector& position, int32_t& kind)
{
    if (m_cursor >= m_entries.size())
        return false;
    const Entry& entry = m_entries[m_cursor++];
    guid = entry.guid;
    position = entry.position;
    kind = entry.kind;
    return true;
}

void DeployableObjInfoMessage::Pack()
{
    BeginPack();
    m_stream.WriteFlag(m_add);
    // The count is taken from the vector and not from m_count, so it agrees with the number of
    // entries the loop writes.
    m_stream.WriteSigned(static_cast<int32_t>(m_entries.size()), 32);
    for (const Entry& entry : m_entries) {
        m_stream.WriteGuid(entry.guid);
        // The kind travels ahead of the position, although Entry holds it last. Two bits leave
        // room for four kinds, read back as 0 to 3.
        m_stream.WriteSigned(entry.kind, 2);
        m_stream.WritePosition(entry.position);
    }
}

void DeployableObjInfoMessage::Unpack()
{
    if (!BeginUnpack(PPT_DEPLOYABLEOBJINFO))
        return;
    m_add = m_stream.ReadFlag();
    m_count = m_stream.ReadS32();
    m_entries.clear();
    // The cursor must go back with the list; otherwise NextEntry would skip the first entries of
    // the new message after an earlier walk.
    m_cursor = 0;
    // The count comes from the wire: entries are read one by one until it or the bytes run out.
    for (int32_t i = 0; i < m_count; ++i) {
        Entry entry;
        entry.guid = m_stream.ReadGuid();
        entry.kind = static_cast<int32_t>(m_stream.ReadUnsigned(2));
        entry.position = m_stream.ReadPosition();
        m_entries.push_back(entry);
    }
}
