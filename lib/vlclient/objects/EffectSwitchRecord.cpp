// The mount zones' effect switch: finding the two marker effects in the owner's package and fading them.
#include "vlclient/objects/EffectSwitchRecord.h"

#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

constexpr float kFadeSeconds = 0.1f;

EngineHandle* FirstPackage(GameObject* owner)
{
    ClientGameObject* client = OwnerClientObject(owner);
    return client != nullptr ? client->GetEffectPackage(0) : nullptr;
}

} // namespace

ClientGameObject* OwnerClientObject(GameObject* owner)
{
    return owner != nullptr ? owner->mClientObject : nullptr;
}

// Clears both indices, then asks the engine for each name in the owner's current first package.
// CurrentPackage calls this again whenever that package has changed.
void EffectSwitch::Resolve(GameObject* owner)
{
    // Reset first, so that the early return below leaves both effects unknown instead of keeping
    // indices that belong to another package.
    m_indices[0] = m_indices[1] = -1;
    EngineHandle* package = FirstPackage(owner);
    // What was shown went with the package it was shown in.
    if (package != m_resolvedPackage)
        m_on[0] = m_on[1] = 0;
    // Stored only after the comparison above, which needs the old value. A null package is stored
    // too, so a later call that still finds none does not look the names up again.
    m_resolvedPackage = package;
    if (m_resolvedPackage == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (int which = 0; which < 2; ++which)
        m_indices[which] = engine.GetEffectIndex(m_resolvedPackage, m_names[which]);
}

EngineHandle* EffectSwitch::CurrentPackage(GameObject* owner)
{
    EngineHandle* package = FirstPackage(owner);
    // Only the handles are compared, so the name lookups are repeated on a change of package and
    // not on every fade.
    if (package != m_resolvedPackage)
        Resolve(owner);
    return package;
}

// Returns whether a fade was passed to the engine; Show and Hide change the shown byte only on
// true.
bool EffectSwitch::Fade(GameObject* owner, int which, bool in)
{
    // Must run before the index test below, because it may replace the indices.
    EngineHandle* package = CurrentPackage(owner);
    if (package == nullptr || m_indices[which] < 0)
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (in)
        engine.FadeIn(package, m_indices[which], kFadeSeconds);
    else
        engine.FadeOut(package, m_indices[which], kFadeSeconds);
    return true;
}

void EffectSwitch::Show(GameObject* owner, int which)
{
    if (Fade(owner, which, true))
        m_on[which] = 1;
}

void EffectSwitch::Hide(GameObject* owner, int which)
{
    if (Fade(owner, which, false))
        m_on[which] = 0;
}
