// The outfit membership and settings requests, membership answers, outfit, member and standing events and
// outfit list entries.
#include "messages/OutfitMessages.h"

namespace {

// Every outfit message dumps this header and no field.
void DumpOutfitHeader(std::string& text, const GameMessage& message)
{
    // The text is appended, so whatever the caller has already gathered stays in front. The length
    // is asked for here, which is why the Dump methods call PackIfNeeded before they call this
    // function.
    text += "Message type:   " + std::to_string(message.GetType()) + " (" + message.GetTypeName() +
            ")\n      length: " + std::to_string(message.GetByteLength()) + "\n";
}

// Writes the titles back to back with no count in front. The array fixes their number at eight, so
// an empty title is still written to hold its rank's place, and a change to one title sends all
// eight.
void WriteRankTitles(MessageBitStream& stream, const OutfitRankTitles& titles)
{
    for (const std::u16string& title : titles)
        stream.WriteWideString(title);
}

// Counterpart of WriteRankTitles. Both loops must cover the same number of strings, or the fields
// that follow the titles, such as the message of the day in OutfitEventMessage, would be read from
// the wrong place.
void ReadRankTitles(MessageBitStream& stream, OutfitRankTitles& titles)
{
    for (std::u16string& title : titles)
        stream.ReadWideString(title);
}

} // namespace

// ---- OutfitMembershipRequestMessage

OutfitMembershipRequestMessage::OutfitMembershipRequestMessage() : GameMessage(PPT_OUTFITMEMBERSHIPREQUEST)
{
}

namespace {

// Pack and Unpack both ask this function, so they agree on whether the target id is in the stream.
// An action added here changes the layout for writer and reader together.
bool MembershipRequestHasTarget(int32_t action)
{
    return action == OutfitMembershipRequestMessage::kInvite ||
           action == OutfitMembershipRequestMessage::kCancel ||
           action == OutfitMembershipRequestMessage::kKick ||
           action == OutfitMembershipRequestMessage::kSetRank;
}

// Decides for Pack and Unpack alike whether the outfit name closes the message.
bool MembershipRequestCreates(int32_t action)
{
    return action == OutfitMembershipRequestMessage::kCreate ||
           action == OutfitMembershipRequestMessage::kCreateFromSquad;
}

} // namespace

// The action goes first because it decides which later fields exist. With kSetRank the stream
// holds 7, requester, target, rank and player name; with kCreate it holds 0, requester, player
// name and outfit name; with kAccept just 3, requester and player name.
void OutfitMembershipRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteU32(m_requesterId);
    if (MembershipRequestHasTarget(m_action))
        m_stream.WriteU32(m_targetId);
    if (m_action == kSetRank)
        m_stream.WriteSigned(m_rank, 3);
    m_stream.WriteWideString(m_playerName);
    if (MembershipRequestCreates(m_action))
        m_stream.WriteWideString(m_outfitName);
}

// Reads in the exact order of Pack. A field the action does not carry is not assigned here, so
// check the action before using the target id, rank or outfit name.
void OutfitMembershipRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITMEMBERSHIPREQUEST))
        return;
    // Three unsigned bits give 0 to 7, so kSetRank arrives as 7 and not as a negative number. The
    // conditions below test this value, so it has to be read before them.
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_requesterId = m_stream.ReadU32();
    if (MembershipRequestHasTarget(m_action))
        m_targetId = m_stream.ReadU32();
    if (m_action == kSetRank)
        m_rank = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_stream.ReadWideString(m_playerName);
    if (MembershipRequestCreates(m_action))
        m_stream.ReadWideString(m_outfitName);
}

void OutfitMembershipRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}

// ---- OutfitMembershipResponseMessage

OutfitMembershipResponseMessage::OutfitMembershipResponseMessage() : GameMessage(PPT_OUTFITMEMBERSHIPRESPONSE)
{
}

// The layout does not depend on the action: all six fields travel each time, and an id or name
// that was not set goes out as 0 or empty.
void OutfitMembershipResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteSigned(m_result, 5);
    m_stream.WriteSigned(m_reason, 3);
    m_stream.WriteU32(m_firstId);
    m_stream.WriteU32(m_secondId);
    m_stream.WriteWideString(m_name);
}

void OutfitMembershipResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITMEMBERSHIPRESPONSE))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    // The result has five bits, so it arrives as 0 to 31, while action and reason have three and
    // arrive as 0 to 7. A width changed here must change in Pack too.
    m_result = static_cast<int32_t>(m_stream.ReadUnsigned(5));
    m_reason = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_firstId = m_stream.ReadU32();
    m_secondId = m_stream.ReadU32();
    m_stream.ReadWideString(m_name);
}

void OutfitMembershipResponseMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}

// ---- OutfitRequestMessage

OutfitRequestMessage::OutfitRequestMessage() : GameMessage(PPT_OUTFITREQUEST)
{
}

void OutfitRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteU32(m_requesterId);
    // One payload at most follows the requester id, picked by the action. The cases must match the
    // switch in Unpack, since nothing in the stream says which payload was written.
    switch (m_action) {
    case kSetMessageOfTheDay:
        m_stream.WriteWideString(m_message);
        break;
    case kSetRankTitles:
        WriteRankTitles(m_stream, m_rankTitles);
        break;
    case kSetDecal:
        m_stream.WriteSigned(m_decal, 8);
        break;
    // Both window actions share the one flag; the action alone tells which window it is about.
    case kOutfitWindowOpen:
    case kOutfitListWindowOpen:
        m_stream.WriteFlag(m_open);
        break;
    default:
        break;
    }
}

void OutfitRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITREQUEST))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_requesterId = m_stream.ReadU32();
    switch (m_action) {
    case kSetMessageOfTheDay:
        m_stream.ReadWideString(m_message);
        break;
    case kSetRankTitles:
        ReadRankTitles(m_stream, m_rankTitles);
        break;
    case kSetDecal:
        // Eight unsigned bits, so the decal arrives as 0 to 255.
        m_decal = m_stream.ReadU8();
        break;
    case kOutfitWindowOpen:
    case kOutfitListWindowOpen:
        m_open = m_stream.ReadFlag();
        break;
    // Three bits can also bring 5, 6 or 7, which have no Action name here. Such a message ends
    // after the requester id and leaves the payload fields as they were.
    default:
        break;
    }
}

void OutfitRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}

// ---- OutfitEventMessage

OutfitEventMessage::OutfitEventMessage() : GameMessage(PPT_OUTFITEVENT)
{
}

void OutfitEventMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteU32(m_outfitId);
    // The stream order differs from the order in which the class declares its fields: points and
    // the spare value come before the rank titles. Unpack follows this order, so move a line in
    // both methods or in neither.
    if (CarriesState()) {
        m_stream.WriteWideString(m_outfitName);
        m_stream.WriteU32(m_points);
        m_stream.WriteU32(m_spareValue);
        WriteRankTitles(m_stream, m_rankTitles);
        m_stream.WriteWideString(m_messageOfTheDay);
        m_stream.WriteSigned(m_decal, 8);
        m_stream.WriteFlag(m_formed);
        m_stream.WriteU32(m_formationTimeLeft);
        m_stream.WriteU32(m_outfitValue);
    }
    // kNewValue is not one of the actions that carry state, so the new value comes directly after
    // the outfit id.
    if (m_action == kNewValue)
        m_stream.WriteU32(m_newValue);
}

void OutfitEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITEVENT))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_outfitId = m_stream.ReadU32();
    // CarriesState looks at m_action, which was read just above. Tested any earlier, it would
    // judge by the action the object held before.
    if (CarriesState()) {
        m_stream.ReadWideString(m_outfitName);
        m_points = m_stream.ReadU32();
        m_spareValue = m_stream.ReadU32();
        ReadRankTitles(m_stream, m_rankTitles);
        m_stream.ReadWideString(m_messageOfTheDay);
        m_decal = m_stream.ReadU8();
        m_formed = m_stream.ReadFlag();
        m_formationTimeLeft = m_stream.ReadU32();
        m_outfitValue = m_stream.ReadU32();
    }
    if (m_action == kNewValue)
        m_newValue = m_stream.ReadU32();
}

void OutfitEventMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}

// ---- OutfitMemberEventMessage

OutfitMemberEventMessage::OutfitMemberEventMessage() : GameMessage(PPT_OUTFITMEMBEREVENT)
{
}

void OutfitMemberEventMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 2);
    m_stream.WriteU32(m_outfitId);
    m_stream.WriteU32(m_characterId);
    // A removal needs just the two ids, so the message ends here for any action but kAddOrUpdate.
    if (m_action != kAddOrUpdate)
        return;
    m_stream.WriteWideString(m_memberName);
    m_stream.WriteSigned(m_rank, 3);
    m_stream.WriteU32(m_points);
    m_stream.WriteU32(m_lastOnline);
    m_stream.WriteFlag(m_member);
    // The flag written just before tells the reader whether an inviter id follows. For a full
    // member nothing follows, even if an inviter id has been set.
    if (!m_member)
        m_stream.WriteU32(m_inviterId);
}

void OutfitMemberEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITMEMBEREVENT))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_outfitId = m_stream.ReadU32();
    m_characterId = m_stream.ReadU32();
    if (m_action != kAddOrUpdate)
        return;
    m_stream.ReadWideString(m_memberName);
    m_rank = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_points = m_stream.ReadU32();
    m_lastOnline = m_stream.ReadU32();
    m_member = m_stream.ReadFlag();
    // Clearing the id for a member keeps a reused object from showing the inviter of an earlier
    // invitation. After a removal the method has already returned, so the old value stays.
    m_inviterId = m_member ? 0 : m_stream.ReadU32();
}

void OutfitMemberEventMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}

// ---- OutfitMemberUpdateMessage

OutfitMemberUpdateMessage::OutfitMemberUpdateMessage() : GameMessage(PPT_OUTFITMEMBERUPDATE)
{
}

// There is no action here, so the four fields travel unconditionally and Unpack needs no branches.
void OutfitMemberUpdateMessage::Pack()
{
    BeginPack();
    m_stream.WriteU32(m_outfitId);
    m_stream.WriteU32(m_characterId);
    m_stream.WriteSigned(m_rank, 3);
    m_stream.WriteFlag(m_member);
}

void OutfitMemberUpdateMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITMEMBERUPDATE))
        return;
    m_outfitId = m_stream.ReadU32();
    m_characterId = m_stream.ReadU32();
    m_rank = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_member = m_stream.ReadFlag();
}

void OutfitMemberUpdateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}

// ---- OutfitListEventMessage

OutfitListEventMessage::OutfitListEventMessage() : GameMessage(PPT_OUTFITLISTEVENT)
{
}

void OutfitListEventMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    // kBeginList and kListComplete concern the list as a whole and send the action alone. kRemove
    // adds the outfit id, and kAddOrUpdate adds the id and the details below.
    if (m_action == kAddOrUpdate || m_action == kRemove)
        m_stream.WriteU32(m_outfitId);
    if (m_action != kAddOrUpdate)
        return;
    m_stream.WriteU32(m_listValue);
    m_stream.WriteU32(m_points);
    m_stream.WriteU32(m_memberCount);
    m_stream.WriteWideString(m_outfitName);
    m_stream.WriteWideString(m_leaderName);
}

// Repeats the two tests of Pack in the same order. For the list markers and removals the details
// keep their earlier values, so they describe an entry only when the action is kAddOrUpdate.
void OutfitListEventMessage::Unpack()
{
    if (!BeginUnpack(PPT_OUTFITLISTEVENT))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    if (m_action == kAddOrUpdate || m_action == kRemove)
        m_outfitId = m_stream.ReadU32();
    if (m_action != kAddOrUpdate)
        return;
    m_listValue = m_stream.ReadU32();
    m_points = m_stream.ReadU32();
    m_memberCount = m_stream.ReadU32();
    m_stream.ReadWideString(m_outfitName);
    m_stream.ReadWideString(m_leaderName);
}

void OutfitListEventMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpOutfitHeader(text, *this);
}
