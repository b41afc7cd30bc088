// The friends, squad, squad waypoint, uplink and warpgate requests and the voice host announcement.
#include "messages/SocialCommandMessages.h"

#include <iterator>
#include <utility>

// ---- FriendsRequestMessage

FriendsRequestMessage::FriendsRequestMessage() : GameMessage(PPT_FRIENDSREQUEST)
{
}

const char* FriendsRequestMessage::ActionName(int32_t action)
{
    // The action number is the index, so the order must follow the Action enum.
    static const char* const kNames[] = {"friends list", "add friend", "remove friend", "update friend"};
    // Unpack reads three bits, so 0 to 7 can arrive, while the table names 0 to 3: 3 gives "update
    // friend" and 4 gives "unknown action". Negative values, which SetAction accepts, are caught
    // as well.
    if (action >= 0 && action < static_cast<int32_t>(std::size(kNames)))
        return kNames[action];
    return "unknown action";
}

void FriendsRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteWideString(m_name);
}

void FriendsRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_FRIENDSREQUEST))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_stream.ReadWideString(m_name);
}

void FriendsRequestMessage::Dump(std::string& text)
{
    // Has to come before GetByteLength, so that the length printed is that of the current fields.
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "      action: %s\n", ActionName(m_action));
}

// ---- SquadMembershipRequestMessage

SquadMembershipRequestMessage::SquadMembershipRequestMessage() : GameMessage(PPT_SQUADMEMBERSHIPREQUEST)
{
}

namespace {

// Pack and Unpack both ask this, so writer and reader agree on whether a target id is present. It
// is true for any value but the three listed, kValueAction included.
bool SquadRequestHasTarget(int32_t action)
{
    return action != SquadMembershipRequestMessage::kAccept &&
           action != SquadMembershipRequestMessage::kReject &&
           action != SquadMembershipRequestMessage::kDisband;
}

} // namespace

void SquadMembershipRequestMessage::Pack()
{
    BeginPack();
    // The action goes first because it decides which fields follow. Before the name, kDisband
    // takes 3 + 32 bits, kInvite 3 + 32 + 32, and action 7 another 2 for the value.
    m_stream.WriteSigned(m_action, 3);
    m_stream.WriteU32(m_requesterId);
    if (SquadRequestHasTarget(m_action))
        m_stream.WriteU32(m_targetId);
    if (m_action == kValueAction)
        m_stream.WriteSigned(m_value, 2);
    m_stream.WriteWideString(m_playerName);
}

void SquadMembershipRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_SQUADMEMBERSHIPREQUEST))
        return;
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(3));
    m_requesterId = m_stream.ReadU32();
    // When this is skipped m_targetId keeps its earlier value, and so does m_value below. In a
    // reused message, check the action before relying on either.
    if (SquadRequestHasTarget(m_action))
        m_targetId = m_stream.ReadU32();
    if (m_action == kValueAction)
        m_value = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_stream.ReadWideString(m_playerName);
}

void SquadMembershipRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- SquadWaypointRequestMessage

SquadWaypointRequestMessage::SquadWaypointRequestMessage() : GameMessage(PPT_SQUADWAYPOINTREQUEST)
{
}

void SquadWaypointRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, 2);
    m_stream.WriteU32(m_requesterId);
    m_stream.WriteSigned(m_index, 8);
    // A removal ends after the index, with 2 + 32 + 8 = 42 bits of fields. Any other action adds
    // the value and position, and Unpack must keep the same condition.
    if (m_action != kRemove) {
        m_stream.WriteSigned(m_value, 16);
        m_stream.WritePosition(m_position);
    }
}

void SquadWaypointRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_SQUADWAYPOINTREQUEST))
        return;
    // Two bits can also yield 2 and 3, which Action does not name. Like kSet, they are followed by
    // a value and a position.
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(2));
    m_requesterId = m_stream.ReadU32();
    m_index = m_stream.ReadU8();
    if (m_action != kRemove) {
        m_value = m_stream.ReadU16();
        m_position = m_stream.ReadPosition();
    }
}

void SquadWaypointRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type:   %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- UplinkRequestMessage

UplinkRequestMessage::UplinkRequestMessage() : GameMessage(PPT_UPLINKREQUEST)
{
}

void UplinkRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_kind, 3);
}

void UplinkRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_UPLINKREQUEST))
        return;
    // Values 0 to 7 can arrive, but Kind names only 0 to 4. The rest are stored as they come, so
    // code that uses the kind must expect them.
    m_kind = static_cast<int32_t>(m_stream.ReadUnsigned(3));
}

void UplinkRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
}

// ---- WarpgateRequestMessage

WarpgateRequestMessage::WarpgateRequestMessage() : GameMessage(PPT_WARPGATEREQUEST)
{
}

void WarpgateRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_warpgateGuid);
    m_stream.WriteSigned(m_remoteZoneId, 16);
    m_stream.WriteString(m_remoteWarpgateName);
}

void WarpgateRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_WARPGATEREQUEST))
        return;
    m_warpgateGuid = m_stream.ReadGuid();
    // Read as unsigned, so a received zone id is 0 to 65535 although the member is a signed 32-bit
    // number.
    m_remoteZoneId = m_stream.ReadU16();
    m_stream.ReadString(m_remoteWarpgateName);
}

void WarpgateRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "         warpgate GUID: %d\n", m_warpgateGuid);
    DumpText(text, "        remote zone ID: %u\n", static_cast<unsigned>(m_remoteZoneId));
    DumpText(text, "  remote warpgate name: %s\n", m_remoteWarpgateName.c_str());
}

// ---- VoiceHostInfoMessage

VoiceHostInfoMessage::VoiceHostInfoMessage(int32_t memberId)
    : GameMessage(PPT_VOICEHOSTINFO), m_memberId(memberId)
{
}

void VoiceHostInfoMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_memberId, 16);
    m_stream.WriteString(m_address);
    m_stream.WriteSigned(m_port, 16);
}

void VoiceHostInfoMessage::Unpack()
{
    if (!BeginUnpack(PPT_VOICEHOSTINFO))
        return;
    // Signed, unlike the port below: kNoHost is -1, whose 16 bits are all set and would come out
    // of ReadU16 as 65535.
    m_memberId = m_stream.ReadS16();
    m_stream.ReadString(m_address);
    // Unsigned, so that ports above 32767 stay positive: the 16 bits of 40000 read as signed would
    // give -25536.
    m_port = m_stream.ReadU16();
}

void VoiceHostInfoMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      Length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "   Member ID: %d\n", m_memberId);
    DumpText(text, "     Address: %s\n", m_address.c_str());
    DumpText(text, "        Port: %u\n", static_cast<unsigned>(m_port));
}
