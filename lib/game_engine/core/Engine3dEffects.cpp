// The engine's effect members: effect definitions run as effects, the running effects steered, the
// effect system's settings, and the per-frame effects step.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/mesh/AddendumFactory.h"

namespace {

// Turns the factory's result into what the game keeps. No effect becomes a default EffectHandle,
// so a failed start needs no separate branch in the callers.
EffectHandle HandleOf(Effect* effect)
{
    return effect ? effect->GetEffectHandle() : EffectHandle{};
}

// The effect a kept handle names, checked as every member checks its handles; a handle kept past its
// effect's end names nothing, also once a later effect has taken the slot.
Effect* CheckEffect(const EffectHandle& kept, const char* label)
{
    // The engine handle alone is not enough, since it leads to whatever effect holds the slot now.
    // The generation settles it: a handle kept with generation 4 is refused once the slot's effect
    // carries generation 5.
    Effect* effect = CheckHandle<Effect>(kept.GetEngineHandle(), label);
    return effect && effect->generation == kept.GetGeneration() ? effect : nullptr;
}

// The effect classes take angles as three integers in x, y, z order. The target must have room for
// all three.
void CopyAngles(const EngineAngles& from, int32_t to[3])
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

} // namespace

EngineHandle* Engine3d::FindEffector(InternedName name)
{
    EffectFactory* effects = EffectFactory::Get();
    Effector* definition = effects ? effects->FindEffector(name) : nullptr;
    // This handle is what ExecuteEffector expects. It is null when the name is unknown or there is
    // no effect factory.
    return definition ? definition->GetHandle() : nullptr;
}

EffectHandle Engine3d::ExecuteEffector(EngineHandle* effector, const Vector3d& position,
                                       const EngineAngles& orientation, EngineHandle* sequence, int32_t bone)
{
    // Two handles are checked in this member, so each label also names the type, which tells the
    // two checks apart.
    Effector* definition = CheckHandle<Effector>(effector, "ExecuteEffector:Effector");
    EffectFactory* effects = EffectFactory::Get();
    if (!definition || !effects)
        return nullptr;
    // A bad sequence is only dropped: the effect runs free.
    MeshSequence* parent =
        sequence ? CheckHandle<MeshSequence>(sequence, "ExecuteEffector:MeshSequence") : nullptr;
    int32_t angles[3];
    CopyAngles(orientation, angles);
    // A bone index means something only on a sequence, so it is replaced by 0 when there is no
    // parent. A bad sequence given with bone 7 ends as a free effect with bone 0.
    return HandleOf(
        effects->ExecuteEffector(definition, position, angles, parent, parent ? bone : 0, nullptr, false));
}

// Starts an effect from a name in one call, without a definition handle. Position, orientation and
// sequence may each be null.
EffectHandle Engine3d::CreateEffect(InternedName name, const Vector3d* position,
                                    const EngineAngles* orientation, EngineHandle* sequence, int32_t bone,
                                    int32_t mode)
{
    MeshSequence* parent = nullptr;
    if (sequence) {
        // Stricter than ExecuteEffector: a sequence that is given but fails its check stops the
        // creation, while a null one simply means no parent.
        parent = CheckHandle<MeshSequence>(sequence, "CreateEffect");
        if (!parent)
            return nullptr;
    }
    EffectFactory* effects = EffectFactory::Get();
    if (!effects)
        return nullptr;
    // The zeros stand when no orientation is given. In the same way a missing position is replaced
    // by a default Vector3d in the call below.
    int32_t angles[3] = {0, 0, 0};
    if (orientation)
        CopyAngles(*orientation, angles);
    return HandleOf(effects->CreateEffect(name, position ? *position : Vector3d{}, angles, parent,
                                          parent ? bone : 0, nullptr, false, mode));
}

bool Engine3d::IsEffectAlive(const EffectHandle& handle)
{
    // The question goes through Effect::Resolve and not through CheckEffect, so no member label is
    // involved. A handle that resolves to nothing just gives false.
    return Effect::Resolve(handle) != nullptr;
}

bool Engine3d::TerminateEffect(const EffectHandle& handle)
{
    Effect* effect = CheckEffect(handle, "TerminateEffect");
    if (!effect)
        return false;
    // True means the effect was found and told to end.
    effect->TerminateEffect();
    return true;
}

bool Engine3d::SetEffectPosition(const EffectHandle& handle, const Vector3d& point)
{
    Effect* effect = CheckEffect(handle, "SetEffectPosition");
    if (!effect)
        return false;
    // The point goes to the effect unchanged; a handle whose effect has ended gives false and
    // moves nothing.
    effect->SetEffectPosition(point);
    return true;
}

bool Engine3d::SetEffectOrientation(const EffectHandle& handle, const EngineAngles& orientation)
{
    Effect* effect = CheckEffect(handle, "SetEffectOrientation");
    if (!effect)
        return false;
    int32_t angles[3];
    CopyAngles(orientation, angles);
    effect->SetEffectOrientation(angles);
    return true;
}

// Runs one step in a fixed order: animations, addenda, queued packages, then the effects. Packages
// queued with RenderEffectPackage are thus handled before the effects are updated in the same
// step. A factory that does not exist is skipped, and the result is true either way.
bool Engine3d::UpdateEffects(const Vector3d& point, float seconds)
{
    if (AnimationFactory* animations = AnimationFactory::Get())
        animations->Update(0);
    if (AddendumFactory* addendum = AddendumFactory::Get())
        addendum->Update(0);
    // The queue is filled by RenderEffectPackage. The point and the time given here are the same
    // ones the effects get next.
    if (EffectPackageFactory* packages = EffectPackageFactory::Get())
        packages->UpdateQueuedPackages(point, seconds);
    if (EffectFactory* effects = EffectFactory::Get())
        effects->UpdateAll(point, seconds);
    return true;
}

bool Engine3d::SetEffectTimeScale(float scale)
{
    // Without a factory the scale is dropped, not kept for later, and the call still returns true.
    if (EffectFactory* effects = EffectFactory::Get())
        effects->SetTimeScale(scale);
    return true;
}

float Engine3d::GetEffectTimeScale()
{
    EffectFactory* effects = EffectFactory::Get();
    // With no factory the answer is 1.0, the scale that changes nothing.
    return effects ? effects->GetTimeScale() : 1.0f;
}

int32_t Engine3d::GetEffectCount()
{
    EffectFactory* effects = EffectFactory::Get();
    return effects ? effects->GetLiveEffectCount() : 0;
}

bool Engine3d::SetScriptEventInterface(const EffectHandle& handle, ScriptEventReceiver* receiver)
{
    Effect* effect = CheckEffect(handle, "SetScriptEventInterface");
    if (!effect)
        return false;
    // The receiver is stored without a null test, so passing null leaves the effect with none.
    effect->eventReceiver = receiver;
    return true;
}

bool Engine3d::SetModulateColor(const EffectHandle& handle, uint32_t colour)
{
    Effect* effect = CheckEffect(handle, "SetModulateColor");
    if (!effect)
        return false;
    effect->modulationColour = colour;
    // The flag is raised together with the colour, and the OR keeps the effect's other flags.
    // Nothing in this member lowers it again.
    effect->flags |= Effect::kModulate;
    return true;
}

// This overload moves the effect to the point, as SetEffectPosition does, and touches no colour.
// The type of the second argument chooses between the two.
bool Engine3d::SetModulateColor(const EffectHandle& handle, const Vector3d& point)
{
    Effect* effect = CheckEffect(handle, "SetModulateColor");
    if (!effect)
        return false;
    effect->SetEffectPosition(point);
    return true;
}

void Engine3d::SetGlobalAlpha(const EffectHandle& handle, int32_t alpha)
{
    if (Effect* effect = CheckEffect(handle, "SetGlobalAlpha")) {
        effect->alpha = alpha;
        // The state bit goes with the stored alpha; set both together. The other state bits are
        // kept.
        effect->state |= Effect::kAlphaFixed;
    }
}

EffectHandle Engine3d::GetReprogrammedEffect(const EffectHandle& handle)
{
    Effect* effect = CheckEffect(handle, "GetReprogrammedEffect");
    EffectFactory* effects = EffectFactory::Get();
    if (!effect || !effects)
        return nullptr;
    // The handle returned belongs to the effect the factory answers with, so the caller should go
    // on with that one. If the factory gives none, the result is a default handle.
    return HandleOf(effects->GetReprogrammedEffect(effect));
}

int32_t Engine3d::ExecuteRenderImmediate(const EffectHandle& handle, float seconds)
{
    Effect* effect = CheckEffect(handle, "ExecuteRenderImmediate");
    if (!effect)
        return 0;
    // A static call that takes the effect as an argument. The member reports 1 when it was made
    // and 0 when the handle was refused.
    Effect::ExecuteRenderImmediate(effect, seconds);
    return 1;
}

bool Engine3d::DisableEffect(const EffectHandle& handle)
{
    Effect* effect = CheckEffect(handle, "DisableEffect");
    if (!effect)
        return false;
    // Only the off bit is added; the effect is not terminated by this call.
    effect->state |= Effect::kOff;
    return true;
}

// Fades one running effect. The overload with an index does the same for an effect inside a
// package and returns bool.
int32_t Engine3d::FadeOut(const EffectHandle& handle, float seconds)
{
    Effect* effect = CheckEffect(handle, "FadeOut");
    if (!effect)
        return 0;
    effect->FadeOut(seconds);
    return 1;
}

int32_t Engine3d::FadeIn(const EffectHandle& handle, float seconds)
{
    Effect* effect = CheckEffect(handle, "FadeIn");
    if (!effect)
        return 0;
    effect->FadeIn(seconds);
    return 1;
}

bool Engine3d::SetEffectPosSpool(const EffectHandle& handle, const Vector3d& position,
                                 const EngineAngles& orientation)
{
    Effect* effect = CheckEffect(handle, "SetEffectPosSpool");
    if (!effect)
        return false;
    int32_t angles[3];
    CopyAngles(orientation, angles);
    // Each call adds one position with its angles to the effect's spool, where SetEffectPosition
    // sets a single one.
    effect->AddSpoolPosition(position, angles);
    return true;
}

int32_t Engine3d::TerminateEffectDeSpool(const EffectHandle& handle, const Vector3d& position,
                                         const EngineAngles& orientation)
{
    Effect* effect = CheckEffect(handle, "TerminateEffectDeSpool");
    if (!effect)
        return 0;
    int32_t angles[3];
    CopyAngles(orientation, angles);
    // Ends the effect with a last position and angles, handed over in the same form
    // AddSpoolPosition takes.
    effect->TerminateEffectDeSpool(position, angles);
    return 1;
}

bool Engine3d::ReleaseAllEffects()
{
    // With no factory there is nothing to release, and the call still reports true.
    if (EffectFactory* effects = EffectFactory::Get())
        effects->ReleaseAll();
    return true;
}

// The limits run from class 2 down to class 0 and are passed on in that order. All three are plain
// integers, so swapped arguments would compile unnoticed.
void Engine3d::SetEffectDetail(int32_t class2Limit, int32_t class1Limit, int32_t class0Limit)
{
    if (EffectFactory* effects = EffectFactory::Get())
        effects->SetPoolLimits(class2Limit, class1Limit, class0Limit);
}
