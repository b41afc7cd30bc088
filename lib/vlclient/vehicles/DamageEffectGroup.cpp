// A damage effect group: its members, their time-out and the random flicker that lights them.
#include "vlclient/vehicles/DamageEffectGroup.h"

#include "platform/sys/Rand.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <string>

namespace {

// Damage effects switch at once.
constexpr float kFadeSeconds = 0.0f;
// Offsets come in steps of 1/1024 of the jitter, so the largest is 1023/1024 of it.
constexpr int kJitterSteps = 1024;

ClientObjectEngine& Engine()
{
    return ClientObjectHost::Get().GetEngine();
}

} // namespace

// The list gets its full size before the lookups, so member k keeps the letter 'a' + k even when
// others are missing: with only "a" and "c" found, member 2 is still "c". A true result does not
// promise a usable member; HasUsableMember answers that.
bool DamageEffectGroup::Build(EngineHandle* package, int32_t count, const char* prefix)
{
    if (package == nullptr || count <= 0 || prefix == nullptr || *prefix == '\0')
        return false;
    m_package = package;
    m_members.assign(static_cast<size_t>(count), Member{});
    ClientObjectEngine& engine = Engine();
    for (int32_t k = 0; k < count; ++k) {
        const std::string name = std::string(prefix) + static_cast<char>('a' + k);
        const int32_t index = engine.GetEffectIndex(package, InternedName(name.c_str()));
        // A one-time effect would end by itself: only effects that run until stopped are used.
        if (index >= 0 && engine.IsInfinite(package, index))
            m_members[static_cast<size_t>(k)].index = index;
    }
    return true;
}

bool DamageEffectGroup::HasUsableMember() const
{
    for (const Member& member : m_members)
        if (member.index >= 0)
            return true;
    return false;
}

// The pointer leads into m_members, so it holds only until Build assigns the list again.
DamageEffectGroup::Member* DamageEffectGroup::Usable(int32_t member)
{
    if (member < 0 || member >= GetMemberCount())
        return nullptr;
    Member& record = m_members[static_cast<size_t>(member)];
    return record.index >= 0 ? &record : nullptr;
}

// An answer of -1 covers both an out-of-range number and an unusable member.
int32_t DamageEffectGroup::GetMemberIndex(int32_t member) const
{
    return member >= 0 && member < GetMemberCount() ? m_members[static_cast<size_t>(member)].index : -1;
}

bool DamageEffectGroup::IsMemberOn(int32_t member) const
{
    return member >= 0 && member < GetMemberCount() && m_members[static_cast<size_t>(member)].on;
}

bool DamageEffectGroup::IsMemberHeld(int32_t member) const
{
    return member >= 0 && member < GetMemberCount() && m_members[static_cast<size_t>(member)].held;
}

void DamageEffectGroup::FadeIn(const Member& member)
{
    Engine().FadeIn(m_package, member.index, kFadeSeconds);
}

void DamageEffectGroup::FadeOut(const Member& member)
{
    Engine().FadeOut(m_package, member.index, kFadeSeconds);
}

// With an interval of 2 s, a jitter of 0.5 s and a draw of 512, the offset is 0.25 s and the
// result 1.75 s or 2.25 s. The second draw picks the sign.
float DamageEffectGroup::DrawFlickerTime() const
{
    const float offset = m_flickerJitter * static_cast<float>(platform::Rand() % kJitterSteps) / kJitterSteps;
    const bool minus = (platform::Rand() & 1) != 0;
    return minus ? m_flickerInterval - offset : m_flickerInterval + offset;
}

// Time-outs run before the flicker, so a member that goes out in this step can be picked and lit
// again in the same call.
void DamageEffectGroup::Update(float seconds)
{
    for (Member& member : m_members) {
        if (member.index < 0 || !member.on || member.held)
            continue;
        member.onClock += seconds;
        // The limit belongs to the group: the last hold, release or light call on a usable member
        // set it for every lit member that is not held.
        if (member.onClock >= m_onTime) {
            member.on = false;
            member.onClock = 0.0f;
            FadeOut(member);
        }
    }
    // The empty check also keeps the remainder below from dividing by zero.
    if (!m_flickering || m_members.empty())
        return;
    m_flickerClock += seconds;
    if (m_flickerClock < m_nextFlickerTime)
        return;
    // The draw covers unusable and held members too. Such a pick lights nothing but still uses up
    // the flicker time, so a group with one usable member of four lights it on about a quarter of
    // the draws.
    const int32_t picked = platform::Rand() % GetMemberCount();
    Member& member = m_members[static_cast<size_t>(picked)];
    if (member.index >= 0 && !member.held) {
        // A member that is already lit gets no second fade; only its on-clock starts again.
        if (!member.on)
            FadeIn(member);
        member.on = true;
        member.onClock = 0.0f;
    }
    // What ran past the old flicker time counts towards the next one.
    m_flickerClock -= m_nextFlickerTime;
    // One call makes at most one pick, however long the step was.
    m_nextFlickerTime = DrawFlickerTime();
}

void DamageEffectGroup::StartFlicker(float interval, float jitter)
{
    m_flickering = true;
    m_flickerInterval = interval;
    m_flickerJitter = jitter;
    // The draw reads the interval and jitter, so both must be stored first.
    m_nextFlickerTime = DrawFlickerTime();
    m_flickerClock = 0.0f;
}

// Lit members are left alone here; Update still times them out.
void DamageEffectGroup::StopFlicker()
{
    if (!m_flickering)
        return;
    m_flickering = false;
    m_flickerInterval = 0.0f;
    m_flickerJitter = 0.0f;
    m_nextFlickerTime = 0.0f;
    m_flickerClock = 0.0f;
}

bool DamageEffectGroup::HoldMember(int32_t member)
{
    Member* record = Usable(member);
    if (record == nullptr)
        return false;
    // Zero also reaches the other lit members that are not held: the next Update finds their
    // clocks at or past it and fades them out.
    m_onTime = 0.0f;
    // A member the flicker lit already is held from now on too, or it would time out at once.
    const bool faded = !record->on;
    if (faded)
        FadeIn(*record);
    record->on = true;
    record->held = true;
    record->onClock = 0.0f;
    return faded;
}

bool DamageEffectGroup::ReleaseMember(int32_t member)
{
    Member* record = Usable(member);
    if (record == nullptr)
        return false;
    m_onTime = 0.0f;
    const bool faded = record->on;
    if (faded)
        FadeOut(*record);
    record->on = false;
    record->held = false;
    record->onClock = 0.0f;
    return faded;
}

// The held flag is not touched, so a held member stays exempt from the time-out. Lighting a lit
// member again restarts its clock without a new fade.
bool DamageEffectGroup::LightMember(int32_t member, float onTime)
{
    Member* record = Usable(member);
    if (record == nullptr)
        return false;
    m_onTime = onTime;
    const bool faded = !record->on;
    if (faded)
        FadeIn(*record);
    record->on = true;
    record->onClock = 0.0f;
    return faded;
}

// The kept on flags are what ShowLitMembers goes by to choose the effects to bring back. Neither
// method remembers that it ran, so the caller has to pair them.
void DamageEffectGroup::HideLitMembers()
{
    for (const Member& member : m_members)
        if (member.index >= 0 && member.on)
            FadeOut(member);
}

void DamageEffectGroup::ShowLitMembers()
{
    for (const Member& member : m_members)
        if (member.index >= 0 && member.on)
            FadeIn(member);
}
