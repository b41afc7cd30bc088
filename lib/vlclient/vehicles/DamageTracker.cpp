// The damage tracker: the damage level from lost health, its keyed effects on placed objects, and the decal
// fade while the object is not being hurt.
#include "vlclient/vehicles/DamageTracker.h"

#include "game_objects/model/GameObject.h"
#include "platform/sys/Rand.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ImpactDecals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kRepairedDecalFade = 100.0f;
// Strength units a second: a decal at full strength is gone after 20 s without a hit.
constexpr float kDecalFadePerSecond = 5.0f;
constexpr int32_t kMaxLevel = 4;
constexpr int kEffectVariants = 10;
constexpr int kMaxDraws = 100;
constexpr float kKeyFadeSeconds = 0.1f;
// The keyed effects of the placed object's own mesh state.
constexpr int32_t kKeyScopeState = 9;

InternedName DamageKey(int32_t number)
{
    char name[16];
    std::snprintf(name, sizeof name, "damage%d", static_cast<int>(number));
    return InternedName(name);
}

} // namespace

DamageTracker::DamageTracker(ClientGameObject& owner) : m_owner(owner)
{
    if (GameObject* generic = owner.GetGameObject())
        m_previousHealth = generic->mHealth;
}

int32_t DamageTracker::LevelFor(float health, float maxHealth)
{
    if (!(maxHealth > 0.0f))
        return 0;
    const float level = std::nearbyint((maxHealth - health) / maxHealth * 4.0f + 0.5f);
    if (!(level > 0.0f))
        return 0;
    return level >= kMaxLevel ? kMaxLevel : static_cast<int32_t>(level);
}

bool DamageTracker::Update(float seconds)
{
    GameObject* generic = m_owner.GetGameObject();
    if (generic == nullptr)
        return false;
    const float health = generic->mHealth;
    if (health >= generic->mMaxHealth) {
        ImpactDecals::Fade(m_owner, kRepairedDecalFade);
        SetDamageLevel(0);
        return false;
    }
    SetDamageLevel(LevelFor(health, generic->mMaxHealth));
    if (health >= m_previousHealth)
        ImpactDecals::Fade(m_owner, seconds * kDecalFadePerSecond);
    m_previousHealth = health;
    return true;
}

void DamageTracker::SetDamageLevel(int32_t level)
{
    if (level == m_activeCount)
        return;
    EngineHandle* meshState = m_owner.GetEngineMeshState();
    if (meshState == nullptr) {
        m_activeCount = level;
        return;
    }
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    while (m_activeCount < level) {
        const int32_t* shown = m_activeEffects.data();
        int32_t number = 0;
        for (int draw = 0; draw < kMaxDraws; ++draw) {
            number = platform::Rand() % kEffectVariants + 1;
            if (std::find(shown, shown + m_activeCount, number) == shown + m_activeCount)
                break;
        }
        m_activeEffects[static_cast<size_t>(m_activeCount++)] = number;
        engine.FadeInKey(meshState, DamageKey(number), kKeyFadeSeconds, kKeyScopeState);
    }
    // The newest go first, so the oldest stay.
    while (m_activeCount > level) {
        const int32_t number = m_activeEffects[static_cast<size_t>(--m_activeCount)];
        engine.FadeOutKey(meshState, DamageKey(number), kKeyFadeSeconds, kKeyScopeState);
    }
}
