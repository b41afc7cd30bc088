// The outfit records: registry links, texts, points, member slots and the creation deadline.
#include "vlclient/social/Outfit.h"

#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/social/OutfitMember.h"
#include "vlclient/social/OutfitRegistry.h"

namespace {

// Keeps an outfit's members in a table of slots, with each member's own link naming its outfit and
// slot; adding, removing and moving change table and link together. A freed slot stays as a null
// hole until it is reused, so the other members keep their slot numbers and searches must skip
// holes. Registration goes through the registry, while the link fields are set by SetRegistryLink.
// The creation deadline is a millisecond tick judged by its signed distance from the current time.
uint32_t Now()
{
    return Timer::Instance()->GetMilliseconds();
}

// GetTitle returns a reference, so the empty title needs static storage to outlive the call.
const UIString& EmptyTitle()
{
    static const UIString empty;
    return empty;
}

} // namespace

Outfit::Outfit() : m_creationDeadline(Now() + kCreationMilliseconds)
{
}

Outfit::~Outfit()
{
    // Each member empties its own slot as it is deleted.
    for (size_t slot = 0; slot < m_members.size(); ++slot)
        delete m_members[slot];
    // Releasing a slot only nulls its entry and leaves the vector's length alone, which lets the
    // loop above walk by index while members are deleted.
    m_members.clear();
    m_memberCount = 0;
    m_selectedMember = nullptr;
    if (m_registry != nullptr)
        m_registry->Unregister(this);
    m_name.clear();
    m_messageOfTheDay.clear();
    m_id = 0;
}

void Outfit::SetRegistry(OutfitRegistry* registry, int32_t id)
{
    if (registry == m_registry && id == m_id)
        return;
    // The old registry is left before the new one is joined. A null registry therefore just
    // unregisters the outfit, and the id passed with it is not used.
    if (m_registry != nullptr)
        m_registry->Unregister(this);
    if (registry != nullptr)
        registry->Register(this, id);
}

void Outfit::ChangeId(int32_t id)
{
    if (id == m_id || m_registry == nullptr)
        return;
    // The local copy keeps the second call independent of what unregistering does to m_registry.
    OutfitRegistry* registry = m_registry;
    registry->Unregister(this);
    registry->Register(this, id);
}

// Only stores the pair; unlike SetRegistry and ChangeId, it does not tell the registry.
void Outfit::SetRegistryLink(OutfitRegistry* registry, int32_t id)
{
    m_registry = registry;
    m_id = id;
}

void Outfit::SetTitle(int32_t rank, const UIString& title)
{
    if (rank >= 0 && rank < kRankCount)
        m_titles[static_cast<size_t>(rank)] = title;
}

const UIString& Outfit::GetTitle(int32_t rank) const
{
    return rank >= 0 && rank < kRankCount ? m_titles[static_cast<size_t>(rank)] : EmptyTitle();
}

void Outfit::SetPoints(uint32_t points)
{
    m_points = points > kMaxPoints ? kMaxPoints : points;
}

void Outfit::AddPoints(uint32_t points)
{
    // The sum is taken in 64 bits because 32 would wrap: 10 + 4294967290 would become 4 and slip
    // under the cap.
    const uint64_t sum = uint64_t(m_points) + points;
    m_points = sum > kMaxPoints ? kMaxPoints : static_cast<uint32_t>(sum);
}

// The member's slot must be valid and hold this member, which callers check first. The member's
// own link is left as it was, so the caller must reset or replace it.
void Outfit::ReleaseSlot(OutfitMember* member)
{
    if (m_selectedMember == member)
        m_selectedMember = nullptr;
    m_members[static_cast<size_t>(member->GetSlot())] = nullptr;
    --m_memberCount;
}

bool Outfit::AddMember(OutfitMember* member)
{
    if (member == nullptr)
        return false;
    if (member->GetOutfit() == this)
        return true;
    // Takes the lowest hole, or the end of the table if there is none: with A, null, C the new
    // member gets slot 1, with three filled slots it gets 3.
    size_t slot = 0;
    while (slot < m_members.size() && m_members[slot] != nullptr)
        ++slot;
    // The limit applies only when the table would have to grow. Refusing before the old outfit is
    // touched leaves the member where it was.
    if (slot == m_members.size() && m_members.size() >= kMaxMemberSlots) {
        LogWrite(LOG_ERROR, "Outfit", "AddMember", "Dropped a member beyond %zu of outfit %d",
                 kMaxMemberSlots, m_id);
        return false;
    }
    // The old outfit's slot is released only if it really holds this member; otherwise another
    // member's entry would be emptied and the count would be off.
    if (Outfit* other = member->GetOutfit()) {
        if (other->IsValidSlot(member->GetSlot()) && other->GetMember(member->GetSlot()) == member)
            other->ReleaseSlot(member);
        member->SetOutfitLink(nullptr, 0);
    }
    if (slot == m_members.size())
        m_members.push_back(member);
    else
        m_members[slot] = member;
    ++m_memberCount;
    member->SetOutfitLink(this, static_cast<int32_t>(slot));
    return true;
}

bool Outfit::RemoveMember(OutfitMember* member)
{
    if (member == nullptr || member->GetOutfit() != this || !IsValidSlot(member->GetSlot()) ||
        m_members[static_cast<size_t>(member->GetSlot())] != member)
        return false;
    // The slot must be released while the member's link still names it.
    ReleaseSlot(member);
    member->SetOutfitLink(nullptr, 0);
    return true;
}

bool Outfit::MoveMember(OutfitMember* member, int32_t slot)
{
    if (member == nullptr || member->GetOutfit() != this || !IsValidSlot(member->GetSlot()) ||
        m_members[static_cast<size_t>(member->GetSlot())] != member || !IsValidSlot(slot))
        return false;
    const int32_t from = member->GetSlot();
    if (from == slot)
        return true;
    // Moving swaps the two slots. With A in 0 and B in 2, moving A to 2 puts B in 0; if slot 2 was
    // a hole, slot 0 becomes one. Nobody leaves, so count and selection stay.
    OutfitMember* other = m_members[static_cast<size_t>(slot)];
    m_members[static_cast<size_t>(slot)] = member;
    m_members[static_cast<size_t>(from)] = other;
    member->SetOutfitLink(this, slot);
    if (other != nullptr)
        other->SetOutfitLink(this, from);
    return true;
}

OutfitMember* Outfit::GetMember(int32_t slot) const
{
    return IsValidSlot(slot) ? m_members[static_cast<size_t>(slot)] : nullptr;
}

// A hole counts as valid, so GetMember can still return null for a valid slot.
bool Outfit::IsValidSlot(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_members.size();
}

OutfitMember* Outfit::FindMember(int32_t characterId) const
{
    for (OutfitMember* member : m_members) {
        if (member != nullptr && member->GetId() == characterId)
            return member;
    }
    return nullptr;
}

OutfitMember* Outfit::FindMemberByName(std::u16string_view name) const
{
    for (OutfitMember* member : m_members) {
        if (member != nullptr && member->NameEquals(name))
            return member;
    }
    return nullptr;
}

int32_t Outfit::CountAcceptedMembers() const
{
    int32_t count = 0;
    for (const OutfitMember* member : m_members) {
        if (member != nullptr && member->HasAccepted())
            ++count;
    }
    return count;
}

// Holes are dropped, so a position in the result is not a slot number: A, null, C puts C at 1
// although its slot is 2.
int32_t Outfit::CollectMembers(std::vector<OutfitMember*>& out) const
{
    out.clear();
    for (OutfitMember* member : m_members) {
        if (member != nullptr)
            out.push_back(member);
    }
    return static_cast<int32_t>(out.size());
}

void Outfit::SetSelectedMember(OutfitMember* member)
{
    // Null or a member of another outfit leaves the present selection in place; ReleaseSlot clears
    // it when the selected member goes.
    if (member != nullptr && member->GetOutfit() == this)
        m_selectedMember = member;
}

void Outfit::RestartCreationTimer()
{
    m_creationDeadline = Now() + kCreationMilliseconds;
}

void Outfit::SetCreationRemaining(uint32_t milliseconds)
{
    m_creationDeadline = Now() + milliseconds;
}

bool Outfit::IsCreationExpired() const
{
    // The signed difference holds across a wrap of the tick counter: deadline 500 and time
    // 4294967000 give 796 ms left. It also means a deadline more than 2147483647 ms ahead reads as
    // expired.
    return !m_created && static_cast<int32_t>(m_creationDeadline - Now()) <= 0;
}

uint32_t Outfit::GetCreationRemaining() const
{
    if (m_created)
        return 0;
    const int32_t remaining = static_cast<int32_t>(m_creationDeadline - Now());
    return remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
}

PlayerOutfit::PlayerOutfit(OutfitRegistry* registry, int32_t id)
{
    // The base constructor has already started the creation countdown by the time the outfit is
    // registered.
    SetRegistry(registry, id);
}

void PlayerOutfit::SetPlayerStanding(int32_t memberId, int32_t rank, bool member)
{
    m_playerMemberId = memberId;
    m_playerRank = rank;
    m_playerMember = member;
}
