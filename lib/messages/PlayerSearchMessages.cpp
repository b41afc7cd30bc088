// The player search messages.
#include "messages/PlayerSearchMessages.h"

#include <algorithm>
#include <utility>

// Packs, unpacks and dumps the messages of the player search: criteria, search state, a request
// and the response with the avatars found. Each Pack writes the avatar guid first, and the
// matching Unpack reads the fields back in the same order, giving up before it touches a field if
// BeginUnpack refuses. The response is the one message of variable length: AddAvatar fills its
// list, Pack writes it behind a count, and GetAvatar hands entries out by index. The Dump methods
// pack first if needed, then print the header and selected fields.
uint32_t SearchCriteriaMask(const SearchCriteria& criteria)
{
    // The first byte becomes the lowest one, whatever the byte order of the machine: criteria 1,
    // 2, 3, 4 give 0x04030201. Each byte is widened before the shift so that a high bit in the
    // last one is not shifted into the sign of an int.
    return static_cast<uint32_t>(criteria[0]) | static_cast<uint32_t>(criteria[1]) << 8 |
           static_cast<uint32_t>(criteria[2]) << 16 | static_cast<uint32_t>(criteria[3]) << 24;
}

// ---- AvatarSearchCriteriaMessage

AvatarSearchCriteriaMessage::AvatarSearchCriteriaMessage() : GameMessage(PPT_AVATARSEARCHCRITERIAMESSAGE)
{
}

AvatarSearchCriteriaMessage::AvatarSearchCriteriaMessage(uint16_t avatarGuid, const SearchCriteria& criteria)
    : GameMessage(PPT_AVATARSEARCHCRITERIAMESSAGE), m_avatarGuid(avatarGuid), m_criteria(criteria)
{
}

void AvatarSearchCriteriaMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    // No count is sent. The reader takes as many bytes as its own array holds, so both sides must
    // agree on the size of SearchCriteria.
    m_stream.WriteBytes(m_criteria.data(), m_criteria.size());
}

void AvatarSearchCriteriaMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARSEARCHCRITERIAMESSAGE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_stream.ReadBytes(m_criteria.data(), m_criteria.size());
}

void AvatarSearchCriteriaMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
    // The four bytes are shown as one number without leading zeros: criteria 1, 2, 3, 4 print as
    // 0X4030201.
    DumpText(text, "    Criteria: %#X\n", static_cast<unsigned>(SearchCriteriaMask(m_criteria)));
}

// ---- AvatarSearchStateMessage

AvatarSearchStateMessage::AvatarSearchStateMessage() : GameMessage(PPT_AVATARSEARCHSTATEMESSAGE)
{
}

AvatarSearchStateMessage::AvatarSearchStateMessage(uint16_t avatarGuid, bool isActive)
    : GameMessage(PPT_AVATARSEARCHSTATEMESSAGE), m_avatarGuid(avatarGuid), m_isActive(isActive)
{
}

void AvatarSearchStateMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    // The state takes a single flag after the guid, and Unpack must read it with ReadFlag to stay
    // in step.
    m_stream.WriteFlag(m_isActive);
}

void AvatarSearchStateMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARSEARCHSTATEMESSAGE))
        return;
    m_avatarGuid = m_stream.ReadGuid();
    m_isActive = m_stream.ReadFlag();
}

void AvatarSearchStateMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
    DumpText(text, "   Is Active: %d\n", m_isActive ? 1 : 0);
}

// ---- AvatarSearchRequestMessage

AvatarSearchRequestMessage::AvatarSearchRequestMessage() : GameMessage(PPT_AVATARSEARCHREQUEST)
{
}

AvatarSearchRequestMessage::AvatarSearchRequestMessage(uint16_t avatarGuid)
    : GameMessage(PPT_AVATARSEARCHREQUEST), m_avatarGuid(avatarGuid)
{
}

// The guid is the whole content; the request carries no criteria of its own.
void AvatarSearchRequestMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
}

void AvatarSearchRequestMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARSEARCHREQUEST))
        return;
    m_avatarGuid = m_stream.ReadGuid();
}

void AvatarSearchRequestMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, " Avatar Guid: %d\n", m_avatarGuid);
}

// ---- AvatarSearchResponseMessage

AvatarSearchResponseMessage::AvatarSearchResponseMessage(uint16_t avatarGuid)
    : GameMessage(PPT_AVATARSEARCHRESPONSE), m_avatarGuid(avatarGuid)
{
    // AddAvatar and Unpack both stop storing at kMaxAvatars, so this one reservation covers the
    // list as it fills.
    m_avatars.reserve(kMaxAvatars);
}

// Returns false and changes nothing once the list is full. Surplus lookingFor texts are not an
// error: the first kMaxLookingFor are kept and the avatar is still added.
bool AvatarSearchResponseMessage::AddAvatar(const std::u16string& name, uint32_t criteria,
                                            const std::vector<std::u16string>& lookingFor)
{
    if (m_avatars.size() >= kMaxAvatars)
        return false;
    Avatar avatar;
    avatar.name = name;
    avatar.criteria = criteria;
    // More texts than the 4-bit count can announce would put the stream out of step.
    avatar.lookingFor.assign(lookingFor.begin(),
                             lookingFor.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(lookingFor.size(), kMaxLookingFor)));
    m_avatars.push_back(std::move(avatar));
    // The list is changed directly and not through a setter, so the change has to be marked here.
    // A refused avatar returns earlier and leaves the mark alone.
    MarkChanged();
    return true;
}

// Copies the entry into the caller's variables. For an index past the end it returns false and
// leaves all three as they were.
bool AvatarSearchResponseMessage::GetAvatar(size_t index, std::u16string& name, uint32_t& criteria,
                                            std::vector<std::u16string>& lookingFor) const
{
    if (index >= m_avatars.size())
        return false;
    const Avatar& avatar = m_avatars[index];
    name = avatar.name;
    criteria = avatar.criteria;
    lookingFor = avatar.lookingFor;
    return true;
}

void AvatarSearchResponseMessage::Pack()
{
    BeginPack();
    m_stream.WriteGuid(m_avatarGuid);
    m_stream.WriteFlag(m_clearResults);
    m_stream.WriteFlag(m_secondFlag);
    // The cast to one byte loses nothing, because the list never grows beyond kMaxAvatars.
    m_stream.WriteU8(static_cast<uint8_t>(m_avatars.size()));
    for (const Avatar& avatar : m_avatars) {
        m_stream.WriteWideString(avatar.name);
        m_stream.WriteU32(avatar.criteria);
        // The count must go out before the texts, as the reader sizes its list from it. AddAvatar
        // has already cut the texts to what four bits can announce.
        m_stream.WriteBitsMasked(static_cast<uint32_t>(avatar.lookingFor.size()), 4);
        for (const std::u16string& text : avatar.lookingFor)
            m_stream.WriteWideString(text);
    }
}

void AvatarSearchResponseMessage::Unpack()
{
    if (!BeginUnpack(PPT_AVATARSEARCHRESPONSE))
        return;
    // Entries are appended below, so a reused message would otherwise keep the avatars of the
    // previous response. This comes after the BeginUnpack check, so a refused message keeps its
    // old list.
    m_avatars.clear();
    m_avatarGuid = m_stream.ReadGuid();
    m_clearResults = m_stream.ReadFlag();
    m_secondFlag = m_stream.ReadFlag();
    // Every announced entry is read so that the stream stays in step; the first ten are kept.
    const uint32_t count = m_stream.ReadU8();
    for (uint32_t i = 0; i < count; ++i) {
        Avatar avatar;
        m_stream.ReadWideString(avatar.name);
        avatar.criteria = m_stream.ReadU32();
        const uint32_t texts = m_stream.ReadUnsigned(4);
        // Four bits limit this to 15 texts, whatever the stream contains.
        avatar.lookingFor.resize(texts);
        for (std::u16string& text : avatar.lookingFor)
            m_stream.ReadWideString(text);
        if (m_avatars.size() < kMaxAvatars)
            m_avatars.push_back(std::move(avatar));
    }
}

void AvatarSearchResponseMessage::Dump(std::string& text)
{
    PackIfNeeded();
    DumpText(text, "      Message type: %d (%s)\n      length: %d\n", GetType(), GetTypeName(),
             static_cast<int>(GetByteLength()));
    DumpText(text, "       Avatar Guid: %d\n", m_avatarGuid);
    // Prints just the number of avatars stored, not their names or criteria. After an Unpack that
    // dropped surplus entries, this is lower than the count in the stream.
    DumpText(text, " Number of Avatars: %d\n", static_cast<int>(m_avatars.size()));
}
