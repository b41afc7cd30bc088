// The effects of live effect packages: their instances, switching, fades and the per-frame step.
#include "game_engine/effects/EffectPackageEffect.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/Effector.h"

namespace {

// Runs one effect slot of a live package, from binding its effector to stepping its instance each
// frame. Bind comes first: it finds the effector and, for an infinite one, makes the instance the
// slot keeps. A null instance sends Switch and the fades to FireOneShot instead. kSwitchedOn
// remembers the wanted visibility, and Adopt copies it to each new effect, so it outlives a
// rebuilt instance. Update compares effector revisions to decide on a rebuild and steps the
// instance only while it is shown.
constexpr float kSwitchFadeSeconds = 0.5f;

} // namespace

void EffectPackageEffect::Release()
{
    // The slot's pointer is cleared before the effect is handed over, so a second Release, such as
    // the destructor's, finds nothing to let go of.
    Effect* held = instance;
    instance = nullptr;
    EffectFactory* effects = EffectFactory::Get();
    // Without the effect system its instances are gone with it.
    if (!held || !effects)
        return;
    if (held->flags & Effect::kSpooled) {
        effects->ReleaseSpooled(held);
    } else {
        held->flags &= ~Effect::kInfinite;
        held->flags |= Effect::kExpired;
    }
}

void EffectPackageEffect::Adopt(Effect& made) const
{
    if (flags & kSwitchedOn)
        made.flags &= ~Effect::kHidden;
    else
        made.flags |= Effect::kHidden;
    made.eventReceiver = eventReceiver;
    made.keyName = key;
}

void EffectPackageEffect::Bind()
{
    EffectFactory* effects = EffectFactory::Get();
    effector = effects ? effects->FindEffector(effectorName, EffectFactory::kAny, nullptr) : nullptr;
    if (!effector) {
        EngineLogPrintf(GetEngineLog(), "ERROR: Couldn't find effector %s for %s\n", effectorName.Text(),
                        key.Text());
        return;
    }
    // A finite effector leaves the instance null, which later requests read as a call for a
    // one-shot.
    if (!effector->IsInfinite())
        return;
    instance = CreatePersistent(EffectFactory::kAny);
    flags |= kInfinite;
    // Recording the revision here keeps the first Update from rebuilding the instance just made.
    seenRevision = effects->GetEffectorVersion(effector);
}

Effect* EffectPackageEffect::CreatePersistent(int mode)
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects)
        return nullptr;
    Effect* made = nullptr;
    // Both flags are needed for the two-point form; a slot with just one of them is created at its
    // position on its parent and bone.
    if ((flags & (kEmbedded | kBetweenEnds)) == (kEmbedded | kBetweenEnds))
        made = effects->CreateEffectWithTarget(effectorName, endA, position, angles, nullptr, 0, nullptr,
                                               true, mode);
    else
        made = effects->CreateEffect(effectorName, position, angles, parent, boneIndex, nullptr, true, mode);
    // Only a spooled instance stays the slot's: any other belongs to the effect system's own update.
    if (made && !(made->flags & Effect::kSpooled))
        return nullptr;
    if (made)
        Adopt(*made);
    return made;
}

Effect* EffectPackageEffect::FireOneShot()
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects || !effector)
        return nullptr;
    Effect* made = effects->ExecuteEffector(effector, position, angles, parent, boneIndex, nullptr, false);
    if (made)
        Adopt(*made);
    return made;
}

bool EffectPackageEffect::Switch()
{
    if (!instance) {
        Effect* shot = FireOneShot();
        if (!shot)
            return false;
        // kSwitchedOn may still be clear when the shot is fired, in which case Adopt has hidden
        // it; the shot has to be shown by hand.
        shot->flags &= ~Effect::kHidden;
        flags |= kSwitchedOn;
        return true;
    }
    // The instance's own hidden flag picks the direction here, not the slot's kSwitchedOn.
    if (!(instance->flags & Effect::kHidden)) {
        instance->FadeOut(kSwitchFadeSeconds);
        flags &= ~kSwitchedOn;
        return false;
    }
    instance->FadeIn(kSwitchFadeSeconds);
    flags |= kSwitchedOn;
    return true;
}

void EffectPackageEffect::FadeIn(float seconds)
{
    // Set before the effect is fetched, so that a one-shot fired by InstanceOrOneShot is already
    // adopted as shown.
    flags |= kSwitchedOn;
    if (Effect* target = InstanceOrOneShot()) {
        target->flags &= ~Effect::kHidden;
        target->FadeIn(seconds);
    }
}

void EffectPackageEffect::FadeOut(float seconds)
{
    flags &= ~kSwitchedOn;
    if (Effect* target = InstanceOrOneShot())
        target->FadeOut(seconds);
}

void EffectPackageEffect::Toggle(float seconds)
{
    if (!instance || (instance->flags & Effect::kHidden)) {
        FadeIn(seconds);
        return;
    }
    flags &= ~kSwitchedOn;
    instance->FadeOut(seconds);
}

void EffectPackageEffect::Update(const Vector3d& camera, float frameTime)
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effector || !effects)
        return;
    const int32_t revision = effects->GetEffectorVersion(effector);
    // The new revision is stored before the rebuild, so one recompilation leads to one rebuild and
    // not one each frame.
    if (instance && revision != seenRevision) {
        seenRevision = revision;
        Release();
        // A definition compiled again as a finite effect has no lasting instance any more.
        if (effector->IsInfinite())
            instance = CreatePersistent(EffectFactory::kAny);
        else
            flags &= ~kInfinite;
    }
    if (instance && !(instance->flags & Effect::kHidden) &&
        !effects->RunUpdate(*instance, camera, frameTime)) {
        // The instance ended on its own: the slot lets it go and fires or rebuilds on the next request.
        effects->ReleaseSpooled(instance);
        instance = nullptr;
    }
}
