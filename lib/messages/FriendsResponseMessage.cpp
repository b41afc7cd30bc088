// The friends response message.
#include "messages/FriendsResponseMessage.h"

#include <utility>

namespace {

// Pack and Unpack share these widths, so both sides change together. A new width changes the
// layout of the message and needs a peer that uses the same one.
constexpr unsigned kActionBits = 3;
constexpr unsigned kErrorBits = 4;
// Four bits can announce up to 15 friends, more than the ten that the list holds, so Unpack has to
// cope with a surplus.
constexpr unsigned kCountBits = 4;

} // namespace

FriendsResponseMessage::FriendsResponseMessage() : GameMessage(PPT_FRIENDSRESPONSE)
{
    // Room for the full list is taken once, so adding friends up to the limit does not move the
    // entries.
    m_friends.reserve(kMaxFriends);
}

bool FriendsResponseMessage::AddFriend(const std::u16string& name, bool online)
{
    // A full list refuses the friend before anything is altered, so the message is not marked as
    // changed either.
    if (m_friends.size() >= kMaxFriends)
        return false;
    m_friends.push_back({name, online});
    MarkChanged();
    return true;
}

bool FriendsResponseMessage::GetFriend(size_t index, std::u16string& name, bool& online) const
{
    // On a bad index both outputs keep what the caller had in them.
    if (index >= m_friends.size())
        return false;
    name = m_friends[index].name;
    online = m_friends[index].online;
    return true;
}

void FriendsResponseMessage::SetAction(int32_t action)
{
    m_action = action;
    MarkChanged();
}

void FriendsResponseMessage::SetErrorCode(int32_t errorCode)
{
    m_errorCode = errorCode;
    MarkChanged();
}

void FriendsResponseMessage::SetClearList(bool clearList)
{
    m_clearList = clearList;
    MarkChanged();
}

void FriendsResponseMessage::SetListComplete(bool listComplete)
{
    m_listComplete = listComplete;
    MarkChanged();
}

const char* FriendsResponseMessage::GetActionName(int32_t action)
{
    // The rows follow the order of the Action values and must be kept in step with them. The 3
    // bits can also deliver 4 to 7, which have no row and get the fallback text.
    static const char* const kNames[] = {"friends list", "add friend", "remove friend", "update friend"};
    if (action < 0 || action >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0]))
        return "unknown action";
    return kNames[action];
}

const char* FriendsResponseMessage::GetErrorName(int32_t errorCode)
{
    static const char* const kNames[] = {"no error",
                                         "requesting avatar invalid",
                                         "friend not found",
                                         "friend on ignore list",
                                         "friend on friend list",
                                         "friend not on friend list",
                                         "unrecognized request",
                                         "unknown error"};
    // Received codes 8 to 15 end here. Code 7 is a row of its own, so "unknown error" and
    // "unrecognized error code" tell the two cases apart.
    if (errorCode < 0 || errorCode >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0]))
        return "unrecognized error code";
    return kNames[errorCode];
}

void FriendsResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteSigned(m_action, kActionBits);
    m_stream.WriteSigned(m_errorCode, kErrorBits);
    m_stream.WriteFlag(m_clearList);
    m_stream.WriteFlag(m_listComplete);
    // AddFriend and Unpack both stop at ten entries, so the size fits the four bits.
    m_stream.WriteBitsMasked(static_cast<uint32_t>(m_friends.size()), kCountBits);
    for (const Friend& entry : m_friends) {
        m_stream.WriteWideString(entry.name);
        m_stream.WriteFlag(entry.online);
    }
}

void FriendsResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_FRIENDSRESPONSE))
        return;
    // The old list is dropped only after the message start was accepted; a refused message leaves
    // it in place.
    m_friends.clear();
    m_action = static_cast<int32_t>(m_stream.ReadUnsigned(kActionBits));
    m_errorCode = static_cast<int32_t>(m_stream.ReadUnsigned(kErrorBits));
    m_clearList = m_stream.ReadFlag();
    m_listComplete = m_stream.ReadFlag();
    // Every announced entry is read so that the stream stays in step; the first ten are kept.
    const uint32_t count = m_stream.ReadUnsigned(kCountBits);
    for (uint32_t i = 0; i < count; ++i) {
        Friend entry;
        m_stream.ReadWideString(entry.name);
        entry.online = m_stream.ReadFlag();
        // With 12 announced friends, the last two are read and then dropped. A kept entry can be
        // moved from because it is not used again in this pass.
        if (m_friends.size() < kMaxFriends)
            m_friends.push_back(std::move(entry));
    }
}

void FriendsResponseMessage::Dump(std::string& text)
{
    // Packing comes first because the length printed below is that of the packed form, which would
    // otherwise lag behind a setter call.
    PackIfNeeded();
    DumpText(text, "      Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "            Action: %s\n", GetActionName(m_action));
    DumpText(text, "        Error Code: %s\n", GetErrorName(m_errorCode));
    // The dump gives the number of friends but not their names, and it leaves out the two list
    // flags.
    DumpText(text, " Number of Friends: %d\n", static_cast<int>(m_friends.size()));
}
