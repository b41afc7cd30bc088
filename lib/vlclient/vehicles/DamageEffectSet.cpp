// A vehicle's damage effects: the four groups, their codes and the hiding that follows the vehicle's
// visibility.
#include "vlclient/vehicles/DamageEffectSet.h"

#include <new>

namespace {

// Prefixes and counts are matched by slot, so both tables must keep the same order.
constexpr const char* kPrefixes[4] = {"damage1", "damage2", "damage3", "damage4"};
constexpr int32_t kMemberCounts[4] = {4, 4, 4, 1};

} // namespace

DamageEffectSet::DamageEffectSet(EngineHandle* package)
{
    // Without a package the group pointer stays null and the flags 0, the state the other methods
    // test for.
    if (package == nullptr)
        return;
    // A failed allocation gives null instead of throwing, and the set then behaves as if it had no
    // package.
    m_groups.reset(new (std::nothrow) std::array<DamageEffectGroup, 4>);
    if (m_groups == nullptr)
        return;
    m_flags |= kBuilt;
    for (int i = 0; i < 4; ++i) {
        DamageEffectGroup& group = (*m_groups)[static_cast<size_t>(i)];
        // Bits 0 to 3 mark the available slots, below kBuilt and kHidden. Build alone is not
        // enough, since it succeeds even when no member was found.
        if (group.Build(package, kMemberCounts[i], kPrefixes[i]) && group.HasUsableMember())
            m_flags |= 1u << i;
    }
}

// Codes are matched whole: 4 gives slot 2, but a combination such as 3 gives -1, so one call
// reaches one group.
int DamageEffectSet::GroupSlot(uint32_t code)
{
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

bool DamageEffectSet::IsGroupAvailable(uint32_t code) const
{
    const int slot = GroupSlot(code);
    return slot >= 0 && m_groups != nullptr && (m_flags & (1u << slot)) != 0;
}

DamageEffectGroup* DamageEffectSet::AvailableGroup(uint32_t code)
{
    return IsGroupAvailable(code) ? &(*m_groups)[static_cast<size_t>(GroupSlot(code))] : nullptr;
}

// Unlike AvailableGroup, this also returns a group that has no usable member.
const DamageEffectGroup* DamageEffectSet::GetGroup(uint32_t code) const
{
    const int slot = GroupSlot(code);
    return slot >= 0 && m_groups != nullptr ? &(*m_groups)[static_cast<size_t>(slot)] : nullptr;
}

void DamageEffectSet::Update(float seconds, bool visible)
{
    if (m_groups == nullptr)
        return;
    // The early return stops the groups' clocks while hidden, so a lit member comes back with the
    // on-time it had left. The flag makes the fade-out happen once, not on every hidden step.
    if (!visible) {
        if (!IsHidden()) {
            for (DamageEffectGroup& group : *m_groups)
                group.HideLitMembers();
            m_flags |= kHidden;
        }
        return;
    }
    if (IsHidden()) {
        for (DamageEffectGroup& group : *m_groups)
            group.ShowLitMembers();
        m_flags &= ~kHidden;
    }
    for (int slot = 0; slot < 4; ++slot)
        if ((m_flags & (1u << slot)) != 0)
            (*m_groups)[static_cast<size_t>(slot)].Update(seconds);
}

void DamageEffectSet::StartFlicker(uint32_t code, float interval, float jitter)
{
    if (DamageEffectGroup* group = AvailableGroup(code))
        group->StartFlicker(interval, jitter);
}

void DamageEffectSet::StopFlicker(uint32_t code)
{
    if (DamageEffectGroup* group = AvailableGroup(code))
        group->StopFlicker();
}

bool DamageEffectSet::HoldMember(uint32_t code, int32_t member)
{
    DamageEffectGroup* group = AvailableGroup(code);
    return group != nullptr && group->HoldMember(member);
}

bool DamageEffectSet::ReleaseMember(uint32_t code, int32_t member)
{
    DamageEffectGroup* group = AvailableGroup(code);
    return group != nullptr && group->ReleaseMember(member);
}

bool DamageEffectSet::LightMember(uint32_t code, int32_t member, float onTime)
{
    DamageEffectGroup* group = AvailableGroup(code);
    return group != nullptr && group->LightMember(member, onTime);
}

// Every group is walked, available or not, because ReleaseMember passes over unusable members.
// Stopping the flicker as well keeps later updates from lighting members again.
void DamageEffectSet::StopAll()
{
    if (m_groups == nullptr)
        return;
    for (DamageEffectGroup& group : *m_groups) {
        group.StopFlicker();
        for (int32_t member = 0; member < group.GetMemberCount(); ++member)
            group.ReleaseMember(member);
    }
}
