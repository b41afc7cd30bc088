// The squad membership answers, member events, squad state and squad waypoint events.
#include "messages/SquadMessages.h"

#include "utils/TextConversion.h"

#include <utility>

namespace {

// Health and armour travel in 64 steps over 0 to 100 per cent.
constexpr unsigned kPercentBits = 7;
// One step is 100 / 64 = 1.5625 per cent, so 50 per cent is step 32 and 100 per cent is step 64.
// That last step is why seven bits are used: six bits end at 63. Pack and Unpack must share both
// constants.
constexpr uint32_t kPercentSteps = 64;

} // namespace

// ---- SquadMembershipResponseMessage

SquadMembershipResponseMessage::SquadMembershipResponseMessage() : GameMessage(PPT_SQUADMEMBERSHIPRESPONSE)
{
}

// The name is taken by value and moved into place, so a caller that hands over a temporary pays
// for no copy.
SquadMembershipResponseMessage::SquadMembershipResponseMessage(int32_t action, int32_t error, int32_t reason,
                                                               uint32_t actor, uint32_t target,
                                                               std::u16string name)
    : GameMessage(PPT_SQUADMEMBERSHIPRESPONSE), m_action(action), m_error(error), m_reason(reason),
      m_actor(actor), m_target(target), m_name(std::move(name))
{
}

void SquadMembershipResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteSigned(m_error, 4);
    // Two bits reach 3, which is the largest named reason, kReasonDisconnected. A larger reason
    // would need a wider field here and in Unpack.
    m_stream.WriteSigned(m_reason, 2);
    m_stream.WriteU32(m_actor);
    // The action is already on the wire at this point, so the reader can make the same choice. If
    // only one side skipped the target, the name would be read 32 bits out of place.
    if (m_action != kDisband)
        m_stream.WriteU32(m_target);
    m_stream.WriteWideString(m_name);
}

void SquadMembershipResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_SQUADMEMBERSHIPRESPONSE))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_error = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_reason = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_actor = m_stream.ReadU32();
    // The target is assigned only when it was sent, so look at the action before using GetTarget.
    if (m_action != kDisband)
        m_target = m_stream.ReadU32();
    m_stream.ReadWideString(m_name);
}

void SquadMembershipResponseMessage::Dump(std::string& text)
{
    // Packing comes first because the length printed below is that of the packed message.
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- SquadMemberEventMessage

SquadMemberEventMessage::SquadMemberEventMessage() : GameMessage(PPT_SQUADMEMBEREVENT)
{
}

// Every field is stored whatever the event is. Pack later picks the ones that the event carries.
SquadMemberEventMessage::SquadMemberEventMessage(int32_t event, uint16_t squad, uint32_t character,
                                                 std::u16string name, int32_t id, int32_t wing, int32_t zone,
                                                 uint32_t outfitId)
    : GameMessage(PPT_SQUADMEMBEREVENT), m_event(event), m_squad(squad), m_character(character),
      m_name(std::move(name)), m_id(id), m_wing(wing), m_zone(zone), m_outfitId(outfitId)
{
}

std::string SquadMemberEventMessage::EventName(int32_t event)
{
    // The position in this table is the event value, so the order must follow the Event
    // enumerators: 3 gives "SQUAD EVENT Change Wing".
    static const char* const kNames[] = {
        "SQUAD EVENT Add",         "SQUAD EVENT Delete",      "SQUAD EVENT Promote",
        "SQUAD EVENT Change Wing", "SQUAD EVENT Change Zone", "SQUAD EVENT Change Outfit ID",
    };
    return TableName(kNames, event);
}

// Event, squad, character and id always travel, 3 + 16 + 32 + 4 = 55 bits after whatever BeginPack
// writes. kDelete and kPromote end there, kChangeWing adds 2 bits, kChangeZone 16 and
// kChangeOutfitId 32, while kAdd carries the name and all three values.
void SquadMemberEventMessage::Pack()
{
    BeginPack();
    // The event has to come before the optional fields, because the reader chooses from it which
    // of them to expect.
    m_stream.WriteSigned(m_event, 3);
    m_stream.WriteU16(m_squad);
    m_stream.WriteU32(m_character);
    m_stream.WriteSigned(m_id, 4);
    if (m_event == kAdd)
        m_stream.WriteWideString(m_name);
    if (m_event == kAdd || m_event == kChangeWing)
        m_stream.WriteSigned(m_wing, 2);
    if (m_event == kAdd || m_event == kChangeZone)
        m_stream.WriteSigned(m_zone, 16);
    if (m_event == kAdd || m_event == kChangeOutfitId)
        m_stream.WriteU32(m_outfitId);
}

void SquadMemberEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_SQUADMEMBEREVENT))
        return;
    m_event = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_squad = m_stream.ReadU16();
    m_character = m_stream.ReadU32();
    m_id = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    // The conditions from here on mirror those in Pack, in the same order. The name is emptied for
    // events without one, so the name of an earlier add does not linger. Wing, zone and outfit ID
    // are assigned only for the events that carry them, so check the event before using them.
    if (m_event == kAdd)
        m_stream.ReadWideString(m_name);
    else
        m_name.clear();
    if (m_event == kAdd || m_event == kChangeWing)
        m_wing = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    if (m_event == kAdd || m_event == kChangeZone)
        m_zone = m_stream.ReadU16();
    if (m_event == kAdd || m_event == kChangeOutfitId)
        m_outfitId = m_stream.ReadU32();
}

void SquadMemberEventMessage::Dump(std::string& text)
{
    // Only the fields: this dump neither packs nor shows a length.
    DumpText(text, "Message type:   %d (%s)\n", m_event, EventName(m_event).c_str());
    // The name as 8-bit text, up to its first character that has no 8-bit form.
    std::string narrow;
    WideToNarrow(m_name, narrow);
    DumpText(text, "        Data:   squad(%d), id(%d), character(%d), name(\"%s\")\n", m_squad, m_id,
             static_cast<int32_t>(m_character), narrow.c_str());
}

// ---- SquadStateMessage

SquadStateMessage::SquadStateMessage() : GameMessage(PPT_SQUADSTATE)
{
}

SquadStateMessage::SquadStateMessage(uint16_t squad) : GameMessage(PPT_SQUADSTATE), m_squad(squad)
{
}

// Only the first m_count records are searched, since those after them may hold old data.
// kMaxMembers can serve as the answer for no match because the places end at kMaxMembers - 1.
int32_t SquadStateMessage::FindMember(uint32_t character) const
{
    for (int32_t place = 0; place < m_count; ++place) {
        if (m_members[place].character == character)
            return place;
    }
    return kMaxMembers;
}

int32_t SquadStateMessage::AddMember(uint32_t character)
{
    const int32_t found = FindMember(character);
    // One return serves two cases. A character already present gives its place, and a full squad
    // without it gives kMaxMembers, which is what FindMember has just returned.
    if (found != kMaxMembers || m_count == kMaxMembers)
        return found;
    // The slot may still hold a record from before an Unpack that lowered the count, so it is
    // reset before use.
    m_members[m_count] = Member{};
    m_members[m_count].character = character;
    MarkChanged();
    // The old count is the new member's place: with three members the record goes to place 3 and
    // the count becomes 4.
    return m_count++;
}

// The whole record is replaced, including its character. Nothing checks for another record with
// the same character, and FindMember would then report the first of them.
bool SquadStateMessage::SetMember(int32_t place, const Member& member)
{
    if (place < 0 || place >= m_count)
        return false;
    m_members[place] = member;
    MarkChanged();
    return true;
}

const SquadStateMessage::Member* SquadStateMessage::GetMember(int32_t place) const
{
    if (place < 0 || place >= m_count)
        return nullptr;
    // The pointer leads into the message's own array, so it must not outlive the message, and a
    // later SetMember or Unpack changes what it shows.
    return &m_members[place];
}

// The layout has two parts: a record for each member in use, then a short list of waypoints that
// names its members by place. Members without a waypoint cost nothing in the second part.
void SquadStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteU16(m_squad);
    m_stream.WriteSigned(m_count, 4);
    int32_t waypoints = 0;
    for (int32_t place = 0; place < m_count; ++place) {
        const Member& member = m_members[place];
        m_stream.WriteU32(member.character);
        m_stream.WriteQuantizedStep(member.health, 0.0, 100.0, kPercentBits, kPercentSteps);
        m_stream.WriteQuantizedStep(member.armor, 0.0, 100.0, kPercentBits, kPercentSteps);
        m_stream.WritePosition(member.position);
        // valueA decides for the pair. With valueA 0 only the cleared flag is sent, so a pair of 0
        // and 7 arrives as 0 and 0.
        const bool hasValues = member.valueA != 0;
        m_stream.WriteFlag(hasValues);
        if (hasValues) {
            m_stream.WriteSigned(member.valueA, 16);
            m_stream.WriteSigned(member.valueB, 16);
        }
        // The number of waypoints has to be known before the list starts, so it is counted during
        // the first pass. The second loop must skip by the same test, or the announced number and
        // the entries would disagree.
        if (member.waypoint != 0)
            ++waypoints;
    }
    m_stream.WriteSigned(waypoints, 4);
    for (int32_t place = 0; place < m_count; ++place) {
        const Member& member = m_members[place];
        if (member.waypoint == 0)
            continue;
        // The place ties the entry to its member: if only the third of three members has a
        // waypoint, the list is the count 1 followed by one entry with place 2.
        m_stream.WriteSigned(place, 4);
        m_stream.WriteSigned(member.waypoint, 16);
        m_stream.WritePosition(member.waypointPosition);
    }
}

void SquadStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_SQUADSTATE))
        return;
    m_squad = m_stream.ReadU16();
    const int32_t announced = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    m_count = 0;
    for (int32_t place = 0; place < announced; ++place) {
        // A fresh record for each round keeps the pair of values and the waypoint at 0 when the
        // wire does not give them, instead of leaving those of an earlier message.
        Member member;
        member.character = m_stream.ReadU32();
        member.health =
            static_cast<float>(m_stream.ReadQuantizedStep(0.0, 100.0, kPercentBits, kPercentSteps));
        member.armor =
            static_cast<float>(m_stream.ReadQuantizedStep(0.0, 100.0, kPercentBits, kPercentSteps));
        member.position = m_stream.ReadPosition();
        if (m_stream.ReadFlag()) {
            member.valueA = m_stream.ReadU16();
            member.valueB = m_stream.ReadU16();
        }
        // The test comes after the whole record has been read. With 12 announced, places 10 and 11
        // are consumed but not stored, and the count ends at 10.
        if (place < kMaxMembers) {
            m_members[place] = member;
            m_count = place + 1;
        }
    }
    const int32_t waypoints = static_cast<int32_t>(m_stream.ReadUnsigned(4));
    for (int32_t i = 0; i < waypoints; ++i) {
        const int32_t place = static_cast<int32_t>(m_stream.ReadUnsigned(4));
        const int32_t waypoint = m_stream.ReadU16();
        const MessageVector position = m_stream.ReadPosition();
        // The place comes from four unsigned bits, so it cannot be negative and the upper bound is
        // enough. The entry's other fields are read before the test so that a skipped entry does
        // not shift the next one.
        if (place < m_count) {
            m_members[place].waypoint = waypoint;
            m_members[place].waypointPosition = position;
        }
    }
}

void SquadStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpHeader(text);
    DumpText(text, "         count: %d\n", m_count);
}

// ---- SquadWaypointEventMessage

SquadWaypointEventMessage::SquadWaypointEventMessage() : GameMessage(PPT_SQUADWAYPOINTEVENT)
{
}

// The character is the last parameter here but is written third, straight after the squad.
SquadWaypointEventMessage::SquadWaypointEventMessage(int32_t action, uint16_t squad, uint8_t index,
                                                     uint16_t value, const MessageVector& position,
                                                     uint8_t kind, uint32_t character)
    : GameMessage(PPT_SQUADWAYPOINTEVENT), m_action(action), m_squad(squad), m_index(index), m_value(value),
      m_position(position), m_kind(kind), m_character(character)
{
}

void SquadWaypointEventMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 2);
    m_stream.WriteU16(m_squad);
    m_stream.WriteU32(m_character);
    m_stream.WriteU8(m_index);
    // A removal ends after action, squad, character and index, 2 + 16 + 32 + 8 = 58 bits. Any
    // other action, including the unnamed 2 and 3, takes the long form, and Unpack uses the same
    // test.
    if (m_action != kRemove) {
        m_stream.WriteU16(m_value);
        m_stream.WritePosition(m_position);
        m_stream.WriteByteBits(m_kind, 3);
    }
}

void SquadWaypointEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_SQUADWAYPOINTEVENT))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_squad = m_stream.ReadU16();
    m_character = m_stream.ReadU32();
    m_index = m_stream.ReadU8();
    if (m_action != kRemove) {
        m_value = m_stream.ReadU16();
        m_position = m_stream.ReadPosition();
        // Three bits bring back kinds 0 to 7 only.
        m_kind = static_cast<uint8_t>(m_stream.ReadUnsigned(3));
    }
}

void SquadWaypointEventMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}
