// The effect hardpoints: the kind table, the resolution of the member names and the kind switches.
#include "vlclient/vehicles/EffectHardpointSet.h"

#include "utils/InternedName.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <string>

namespace {

constexpr float kStopAllFadeSeconds = 0.2f;

// The four-member kinds with the names of their members, in the order of their index slots.
struct KindNames {
    // Each code here needs a row in FindKind's table, because Resolve uses the entry without a
    // null check.
    uint32_t code;
    const char* names[4];
};
// A name's place in its row is the member number callers use, so reordering names changes which
// effect a number reaches.
constexpr KindNames kMemberNames[] = {
    {0x1, {"headlight1", "headlight2", "headlight3", "headlight4"}},
    {0x2, {"tail1", "tail2", "tail3", "tail4"}},
    {0x4, {"exhaust1", "exhaust2", "exhaust3", "exhaust4"}},
    {0x8, {"glow1", "glow2", "glow3", "glow4"}},
    {0x10, {"smoke1", "smoke2", "smoke3", "smoke4"}},
    {0x20, {"contrail1", "contrail2", "contrail3", "contrail4"}},
    {0x40, {"wake1", "wake2", "wake3", "wake4"}},
    {0x80, {"spray_dirt1", "spray_dirt2", "spray_dirt3", "spray_dirt4"}},
    {0x100, {"spray_grass1", "spray_grass2", "spray_grass3", "spray_grass4"}},
    {0x200, {"spray_snow1", "spray_snow2", "spray_snow3", "spray_snow4"}},
    {0x400, {"spray_water1", "spray_water2", "spray_water3", "spray_water4"}},
    {0x800, {"spray_dirt_r1", "spray_dirt_r2", "spray_dirt_r3", "spray_dirt_r4"}},
    {0x1000, {"spray_grass_r1", "spray_grass_r2", "spray_grass_r3", "spray_grass_r4"}},
    {0x2000, {"spray_snow_r1", "spray_snow_r2", "spray_snow_r3", "spray_snow_r4"}},
    {0x4000, {"spray_water_r1", "spray_water_r2", "spray_water_r3", "spray_water_r4"}},
    {0x8000, {"idle1", "idle2", "idle3", "idle4"}},
    {0x10000, {"warmup1", "warmup2", "warmup3", "warmup4"}},
    {0x20000, {"thrust1a", "thrust1b", "thrust1c", "thrust1d"}},
    {0x40000, {"thrust2a", "thrust2b", "thrust2c", "thrust2d"}},
    {0x80000, {"thrust3a", "thrust3b", "thrust3c", "thrust3d"}},
    {0x100000, {"afterburn1", "afterburn2", "afterburn3", "afterburn4"}},
};

// The one-shot effects' names, interned once when the program starts.
const InternedName kExplosionName("explosion");
const InternedName kSplashDownName("water_splashdown");
const InternedName kCloakName("cloak");

// The order in which StopAllEffects stops the active kinds.
constexpr uint32_t kStopOrder[] = {0x800000, 0x2,     0x1,     0x4,     0x8,     0x10,    0x20,   0x40,
                                   0x80,     0x100,   0x200,   0x400,   0x800,   0x1000,  0x2000, 0x4000,
                                   0x8000,   0x10000, 0x20000, 0x40000, 0x80000, 0x100000};

ClientObjectEngine& Engine()
{
    return ClientObjectHost::Get().GetEngine();
}

} // namespace

// Codes are compared whole, so combined codes find nothing. The one-shot kinds have no row and
// give null; m_oneShots tracks them instead. Bits are unique only within one word: 0x8000 is the
// headlights' active bit in word A and the rear water spray's in word B. The table is static, so
// returned pointers stay valid.
const EffectHardpointSet::KindEntry* EffectHardpointSet::FindKind(uint32_t kind)
{
    // code, word B, available bit, active bit, first index slot, members.
    static const KindEntry kKinds[] = {
        {kHeadlights, false, 1u << 1, 0x8000, 0, 4},
        {kTailLights, false, 1u << 0, 0x4000, 4, 4},
        {kExhaust, false, 1u << 2, 0x10000, 8, 4},
        {kGlow, false, 1u << 3, 0x20000, 12, 4},
        {kSmoke, false, 1u << 4, 0x40000, 16, 4},
        {kContrail, false, 1u << 5, 0x80000, 20, 4},
        {kWake, false, 1u << 6, 0x100000, 24, 4},
        {kDirtSpray, true, 1u << 0, 0x100, 28, 4},
        {kGrassSpray, true, 1u << 1, 0x200, 32, 4},
        {kSnowSpray, true, 1u << 2, 0x400, 36, 4},
        {kWaterSpray, true, 1u << 3, 0x800, 40, 4},
        {kDirtSprayRear, true, 1u << 4, 0x1000, 44, 4},
        {kGrassSprayRear, true, 1u << 5, 0x2000, 48, 4},
        {kSnowSprayRear, true, 1u << 6, 0x4000, 52, 4},
        {kWaterSprayRear, true, 1u << 7, 0x8000, 56, 4},
        {kIdle, false, 1u << 7, 0x200000, 60, 4},
        {kWarmUp, false, 1u << 8, 0x400000, 64, 4},
        {kThrust1, false, 1u << 9, 0x800000, 68, 4},
        {kThrust2, false, 1u << 10, 0x1000000, 72, 4},
        {kThrust3, false, 1u << 11, 0x2000000, 76, 4},
        {kAfterburner, false, 1u << 12, 0x4000000, 80, 4},
        {kCloak, false, 1u << 13, 0x8000000, kCloakSlot, 1},
    };
    for (const KindEntry& entry : kKinds)
        if (entry.code == kind)
            return &entry;
    return nullptr;
}

// The slots start at -1 so that with a null package, when Resolve does not run, every lookup reads
// as missing.
EffectHardpointSet::EffectHardpointSet(EngineHandle* package) : m_package(package)
{
    m_indices.fill(-1);
    if (m_package != nullptr)
        Resolve();
}

// Flags are only ever added here, never cleared, so this counts on starting from zeroed words.
void EffectHardpointSet::Resolve()
{
    ClientObjectEngine& engine = Engine();
    for (const KindNames& kind : kMemberNames) {
        const KindEntry* entry = FindKind(kind.code);
        bool found = false;
        // One found member that ends by itself makes the whole kind unavailable, while a missing
        // member does not. If only "smoke1" and "smoke3" exist and both loop, smoke is available
        // with slots 17 and 19 at -1.
        bool allLooping = true;
        for (int member = 0; member < 4; ++member) {
            const int32_t index = engine.GetEffectIndex(m_package, InternedName(kind.names[member]));
            // The index is stored before the looping test, so GetMemberIndex, StartMember and
            // PlaceEffect can reach a member even when its kind is unavailable.
            m_indices[entry->firstSlot + member] = index;
            if (index < 0)
                continue;
            found = true;
            // A kind that would end by itself can't be switched on and off.
            if (!engine.IsInfinite(m_package, index))
                allLooping = false;
        }
        if (found && allLooping)
            WordOf(*entry) |= entry->availableBit;
    }
    // A flag is enough for the one-shots, because StartEffect triggers them by name and not by
    // index.
    if (engine.GetEffectIndex(m_package, kExplosionName) >= 0)
        m_oneShots |= kHasExplosion;
    if (engine.GetEffectIndex(m_package, kSplashDownName) >= 0)
        m_oneShots |= kHasSplashDown;
    // The cloak has a single name and so no row in kMemberNames. Being present makes it available;
    // no looping test is made.
    const KindEntry* cloak = FindKind(kCloak);
    m_indices[kCloakSlot] = engine.GetEffectIndex(m_package, kCloakName);
    if (m_indices[kCloakSlot] >= 0)
        WordOf(*cloak) |= cloak->availableBit;
}

void EffectHardpointSet::StartEffect(uint32_t kind, float fadeSeconds)
{
    // The one-shots must be handled before FindKind, which has no row for them. They keep no
    // active state, so each call triggers the effect again.
    if (kind == kExplosion || kind == kSplashDown) {
        const bool explosion = kind == kExplosion;
        if ((m_oneShots & (explosion ? kHasExplosion : kHasSplashDown)) != 0)
            Engine().TriggerEffect(m_package, explosion ? kExplosionName : kSplashDownName);
        return;
    }
    const KindEntry* entry = FindKind(kind);
    // The active test lets callers repeat the request without starting the fades again.
    if (entry == nullptr || !IsAvailable(*entry) || IsActive(*entry))
        return;
    WordOf(*entry) |= entry->activeBit;
    ClientObjectEngine& engine = Engine();
    for (int member = 0; member < entry->memberCount; ++member) {
        const int32_t index = m_indices[entry->firstSlot + member];
        if (index >= 0)
            engine.FadeIn(m_package, index, fadeSeconds);
    }
}

// The result tells a real switch-off from a call that changed nothing. One-shot kinds have no
// entry and give false.
bool EffectHardpointSet::StopEffect(uint32_t kind, float fadeSeconds)
{
    const KindEntry* entry = FindKind(kind);
    if (entry == nullptr || !IsAvailable(*entry) || !IsActive(*entry))
        return false;
    WordOf(*entry) &= ~entry->activeBit;
    ClientObjectEngine& engine = Engine();
    for (int member = 0; member < entry->memberCount; ++member) {
        const int32_t index = m_indices[entry->firstSlot + member];
        if (index >= 0)
            engine.FadeOut(m_package, index, fadeSeconds);
    }
    return true;
}

// The whole list can be walked because StopEffect passes over kinds that are not active. Members
// lit through StartMember alone set no active bit, so this does not reach them.
void EffectHardpointSet::StopAllEffects()
{
    for (uint32_t kind : kStopOrder)
        StopEffect(kind, kStopAllFadeSeconds);
}

// One-shot kinds are never reported active, even just after a trigger.
bool EffectHardpointSet::IsEffectActive(uint32_t kind) const
{
    const KindEntry* entry = FindKind(kind);
    return entry != nullptr && IsAvailable(*entry) && IsActive(*entry);
}

bool EffectHardpointSet::IsEffectAvailable(uint32_t kind) const
{
    if (kind == kExplosion)
        return (m_oneShots & kHasExplosion) != 0;
    if (kind == kSplashDown)
        return (m_oneShots & kHasSplashDown) != 0;
    const KindEntry* entry = FindKind(kind);
    return entry != nullptr && IsAvailable(*entry);
}

// Member 2 of the wake is slot 24 + 2 = 26. Availability is not checked. The cloak needs its own
// case because its slot is the last in the array, and adding a member number would read past the
// end.
int32_t EffectHardpointSet::GetMemberIndex(uint32_t kind, int32_t member) const
{
    const KindEntry* entry = FindKind(kind);
    if (entry == nullptr || member < 0 || member > 3)
        return -1;
    // The cloak's one effect answers for every member.
    if (entry->memberCount == 1)
        return m_indices[entry->firstSlot];
    return m_indices[entry->firstSlot + member];
}

// The fallback goes through StartEffect, so there the kind's availability and active bit count
// again. One-shot kinds have no member index and therefore always take that path, which triggers
// them.
void EffectHardpointSet::StartMember(uint32_t kind, int32_t member, float fadeSeconds)
{
    const int32_t index = GetMemberIndex(kind, member);
    if (index < 0 || m_package == nullptr) {
        StartEffect(kind, fadeSeconds);
        return;
    }
    Engine().FadeIn(m_package, index, fadeSeconds);
}

// When one member is faded out, the kind's active bit stays as it was. If the kind was active, a
// later StartEffect returns early and does not bring this member back.
void EffectHardpointSet::StopMember(uint32_t kind, int32_t member, float fadeSeconds)
{
    const int32_t index = GetMemberIndex(kind, member);
    if (index < 0 || m_package == nullptr) {
        StopEffect(kind, fadeSeconds);
        return;
    }
    Engine().FadeOut(m_package, index, fadeSeconds);
}

// Neither availability nor the active bit is asked, so effects can be placed before they are
// switched on. One-shot kinds have no entry and are not moved.
void EffectHardpointSet::PlaceEffect(uint32_t kind, const Vector3d& position, const EngineAngles& orientation,
                                     int32_t member)
{
    const KindEntry* entry = FindKind(kind);
    if (entry == nullptr || m_package == nullptr)
        return;
    ClientObjectEngine& engine = Engine();
    // A member that is missing or above 3 moves nothing; unlike StartMember, there is no fallback
    // to the whole kind.
    if (member >= 0) {
        const int32_t index = GetMemberIndex(kind, member);
        if (index >= 0)
            engine.SetWorldPositionAndOrientation(m_package, index, position, orientation);
        return;
    }
    // The bound comes from the entry because the cloak has just one slot.
    for (int slot = 0; slot < entry->memberCount; ++slot) {
        const int32_t index = m_indices[entry->firstSlot + slot];
        if (index >= 0)
            engine.SetWorldPositionAndOrientation(m_package, index, position, orientation);
    }
}
