// The outfit member records: outfit link, name lookups, invitation deadline and the rank rules as actor.
#include "vlclient/social/OutfitMember.h"

#include "utils/AsciiCase.h"
#include "utils/Timer.h"
#include "vlclient/social/Outfit.h"
#include "vlclient/social/OutfitRankRules.h"

namespace {

uint32_t Now()
{
    return Timer::Instance()->GetMilliseconds();
}

} // namespace

// The invitation time runs from construction, so the deadline is set before any other call.
OutfitMember::OutfitMember() : m_invitationDeadline(Now() + kInvitationMilliseconds)
{
}

// A member still linked takes itself out first, so the outfit is not left holding a pointer to a
// destroyed record.
OutfitMember::~OutfitMember()
{
    if (m_outfit != nullptr)
        m_outfit->RemoveMember(this);
}

void OutfitMember::SetOutfit(Outfit* outfit)
{
    // Setting the present outfit again changes nothing, not even the slot. This method does not
    // assign m_outfit itself; SetOutfitLink writes outfit and slot together.
    if (outfit == m_outfit)
        return;
    if (m_outfit != nullptr)
        m_outfit->RemoveMember(this);
    if (outfit != nullptr)
        outfit->AddMember(this);
}

void OutfitMember::SetOutfitLink(Outfit* outfit, int32_t slot)
{
    m_outfit = outfit;
    m_slot = slot;
}

void OutfitMember::MoveToSlot(int32_t slot)
{
    if (m_outfit != nullptr)
        m_outfit->MoveMember(this, slot);
    else
        m_slot = slot;
}

int32_t OutfitMember::GetOutfitId() const
{
    return m_outfit != nullptr ? m_outfit->GetId() : 0;
}

void OutfitMember::SetName(const UIString& name)
{
    m_name = name;
    // Folded once here so that NameEquals folds only the text it is given. Both must use the same
    // folding; letters outside ASCII have to match exactly.
    m_upperName = name;
    for (char16_t& unit : m_upperName)
        unit = AsciiToUpper(unit);
}

bool OutfitMember::NameEquals(std::u16string_view text) const
{
    if (text.size() != m_upperName.size())
        return false;
    for (size_t at = 0; at < text.size(); ++at) {
        if (AsciiToUpper(text[at]) != m_upperName[at])
            return false;
    }
    return true;
}

uint32_t OutfitMember::GetSecondsOffline() const
{
    if (m_lastOnline == 0)
        return 0;
    // The signed 64-bit difference makes a last-online time ahead of the clock negative, which is
    // reported as 0 rather than a huge count.
    const int64_t seconds = Timer::Instance()->GetCalendarTime() - int64_t(m_lastOnline);
    return seconds > 0 ? static_cast<uint32_t>(seconds) : 0;
}

void OutfitMember::SetAccepted(bool accepted)
{
    if (accepted == m_accepted)
        return;
    m_accepted = accepted;
    // Falling back to pending starts a full new period, while repeating the present state leaves
    // the deadline alone.
    if (!accepted)
        RestartInvitationTimer();
}

void OutfitMember::RestartInvitationTimer()
{
    m_invitationDeadline = Now() + kInvitationMilliseconds;
}

void OutfitMember::SetInvitationRemaining(uint32_t milliseconds)
{
    m_invitationDeadline = Now() + milliseconds;
}

bool OutfitMember::IsInvitationExpired() const
{
    // The signed difference stays right when the millisecond counter wraps: a deadline of 100 at
    // time 4294967290 is 106 ms away. This holds for spans below 2^31 ms, about 24 days.
    return !m_accepted && static_cast<int32_t>(m_invitationDeadline - Now()) <= 0;
}

uint32_t OutfitMember::GetInvitationRemaining() const
{
    if (m_accepted)
        return 0;
    const int32_t remaining = static_cast<int32_t>(m_invitationDeadline - Now());
    return remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
}

bool OutfitMember::CanInvite() const
{
    return CanInviteToOutfit(m_id, m_rank);
}

bool OutfitMember::CanKick(const OutfitMember* other) const
{
    return other != nullptr && CanKickMember(m_id, m_rank, other->m_id, other->m_rank);
}

bool OutfitMember::CanLeave() const
{
    return CanLeaveOutfit(m_id, m_rank);
}

bool OutfitMember::CanSetRank(const OutfitMember* other, int32_t rank) const
{
    // The leading :: reaches the free rule function, which this method's own name would otherwise
    // hide.
    return other != nullptr && ::CanSetRank(m_id, m_rank, other->m_id, other->m_rank, rank);
}

bool OutfitMember::CanSetDecal() const
{
    // The rule needs the outfit's points, so a member without an outfit is refused.
    return m_outfit != nullptr && CanSetOutfitDecal(m_id, m_rank, m_outfit->GetPoints());
}

bool OutfitMember::CanEditTitles() const
{
    return CanEditOutfitTitles(m_id, m_rank);
}

bool OutfitMember::CanEditMessage() const
{
    return CanEditOutfitMessage(m_id, m_rank);
}

bool OutfitMember::IsLeader() const
{
    return m_outfit != nullptr && IsLeaderRank(m_rank);
}

bool OutfitMember::IsOfficer() const
{
    return m_outfit != nullptr && IsOfficerRank(m_rank);
}

PlayerOutfitMember::PlayerOutfitMember(Outfit* outfit)
{
    SetOutfit(outfit);
}
