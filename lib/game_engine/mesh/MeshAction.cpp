// Mesh actions: doors, deferred animation requests, spin, effect keys and the action's material overrides.
#include "game_engine/mesh/MeshAction.h"

#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Runs the doors, animations, effects and material overrides of one mesh item against the engine
// clock, which reads 0 without a render core. Open, Close and Trigger do not play anything
// themselves: they note a key and a time, and the next Update starts the animation and lets Poll
// end a door movement that is due. Script events either change the spin kept here or are passed on
// to the owning mesh state. The sequence is made lazily by GetSequence, and whether it exists
// decides how doors, surface effects and named effects behave.
float Now()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTime() : 0.0f;
}

// Takes the pointer by reference and clears it, so the members passed in cannot be queued or
// released again.
void ReleasePackage(EffectPackage*& package)
{
    if (EffectPackageFactory* packages = EffectPackageFactory::Get())
        packages->ReleaseEffectPackage(package);
    package = nullptr;
}

void ReleaseSequence(MeshSequence*& sequence)
{
    if (!sequence)
        return;
    if (MeshSequenceFactory* factory = MeshSequenceFactory::Get())
        factory->ReleaseMeshSequence(sequence);
    sequence = nullptr;
}

} // namespace

MeshAction::MeshAction(MeshState& state) : meshState(&state)
{
    MyMem* memory = MyMem::Get();
    // Stays null when there is no memory manager or it yields no record, so the methods that use
    // it test it first.
    customMaterial = memory ? memory->Take<CustomMaterial>() : nullptr;
    if (customMaterial && state.item && state.item->customMaterial)
        customMaterial->CopyFrom(*state.item->customMaterial);
}

MeshAction::~MeshAction()
{
    // Packages go before the sequence because the named one may have been created on it.
    ReleasePackage(markerPackage);
    ReleasePackage(namedPackage);
    // The animation system came from the sequence and is handed back through it, so this must
    // precede the sequence's own release.
    if (animationSystem && sequence)
        sequence->ReleaseAnimationSystem(animationSystem);
    animationSystem = nullptr;
    ReleaseSequence(sequence);
    ReleaseSequence(destroyedSequence);
    if (customMaterial)
        if (MyMem* memory = MyMem::Get())
            memory->Return(customMaterial);
    customMaterial = nullptr;
}

void MeshAction::CreateSequence(MeshSystem& system)
{
    MeshSequenceFactory* factory = MeshSequenceFactory::Get();
    // A failure leaves the sequence null, so GetSequence tries again on its next call.
    sequence = factory ? factory->CreateMeshSequence(0, system.name) : nullptr;
    if (!sequence)
        return;
    animationSystem = sequence->CreateAnimationSystem(system.name, &m_animationHandle);
    const InternedName idle("idle");
    // Only a request: the idle animation starts at the next Update, unless another request
    // replaces it before then.
    if (animationSystem && animationSystem->HasTrigger(idle))
        Request(idle);
    // One system name, compared without regard to case, has a destroyed variant. The factory needs
    // no test here, since a sequence exists only when the factory did.
    if (strcasecmp(system.name.Text(), "manned_turret") == 0)
        destroyedSequence = factory->CreateMeshSequence(0, InternedName("manned_turret_destroyed"));
}

MeshSequence* MeshAction::GetSequence(MeshSystem* system, bool destroyed)
{
    if (!sequence && system && (system->flags & MeshSystem::kHasSkeletons))
        CreateSequence(*system);
    // Asking for the destroyed variant falls back to the ordinary sequence when there is none.
    return destroyed && destroyedSequence ? destroyedSequence : sequence;
}

// There is a single pending slot, so a later request replaces an earlier one that has not started:
// "idle" followed by "open" before the next Update plays only "open". The key is kept after the
// start because StopAnimation compares against it.
void MeshAction::Request(InternedName key)
{
    pendingKey = key;
    pendingTime = Now();
    flags |= kAnimationPending;
}

void MeshAction::Update()
{
    if (EffectPackageFactory* packages = EffectPackageFactory::Get()) {
        if (markerPackage)
            packages->QueueEffectPackage(markerPackage);
        if (namedPackage)
            packages->QueueEffectPackage(namedPackage);
    }
    // Without an animation system the flag stays set and the request keeps waiting.
    if ((flags & kAnimationPending) && animationSystem) {
        flags &= ~kAnimationPending;
        const float duration = animationSystem->GetAnimationDuration(pendingKey);
        const float elapsed = Now() - pendingTime;
        // Skips the time that passed before drawing. Requested at 10.0 and drawn at 10.4, a 2
        // second animation starts at 0.4; drawn at 15.0 it starts at its end, 2.0. Above
        // kLongestCatchUp it starts from 0.
        const float start = duration <= kLongestCatchUp ? std::min(elapsed, duration) : 0.0f;
        animationSystem->Restart(pendingKey, 1.0f, nullptr, start);
    }
    Poll();
}

void MeshAction::Poll()
{
    // The comparison is strict, so a door is still moving at exactly transitionEnd and settles on
    // the first poll after it.
    if (!(flags & (kOpening | kClosing)) || !(transitionEnd < Now()))
        return;
    if (flags & kOpening)
        flags = (flags & ~kOpening) | kOpen;
    else
        flags = (flags & ~kClosing) | kClosed;
}

void MeshAction::Open()
{
    if (!sequence) {
        // Open and opening are set together, and transitionEnd is left alone. The next Poll whose
        // clock is past it drops kOpening and keeps kOpen.
        if (flags & kClosed)
            flags = (flags & ~(kClosing | kClosed)) | kOpen | kOpening;
        return;
    }
    transitionEnd = 0.0f;
    // Only a fully open door is left as it is. One that is closing turns round, and one still
    // opening gets a new request and a new end time.
    if (flags & kOpen)
        return;
    const InternedName open("open");
    if (animationSystem && animationSystem->HasTrigger(open))
        Request(open);
    // The pending bit set by Request is outside this mask and survives.
    flags = (flags & ~(kClosing | kClosed | kOpen)) | kOpening;
    // The end is fixed at one second whatever the animation's length: opened at 5.0, the door
    // counts as open on the first poll after 6.0.
    transitionEnd = Now() + kTransitionSeconds;
}

void MeshAction::Close()
{
    if (!sequence) {
        // Mirrors Open: closed and closing are set at once, and a later Poll removes kClosing.
        if (flags & kOpen)
            flags = (flags & ~(kOpening | kOpen)) | kClosed | kClosing;
        return;
    }
    if (flags & kClosed)
        return;
    // Clearing kOpening matters when a door is closed while opening, because Poll tests that bit
    // first and would otherwise settle it as open.
    flags = (flags & ~(kOpening | kClosed | kOpen)) | kClosing;
    const InternedName close("close");
    if (animationSystem && animationSystem->HasTrigger(close))
        Request(close);
    transitionEnd = Now() + kTransitionSeconds;
}

bool MeshAction::Trigger(InternedName key)
{
    // Checked before the request so that an unknown key cannot displace the one already pending.
    if (!animationSystem || !animationSystem->HasTrigger(key))
        return false;
    Request(key);
    return true;
}

bool MeshAction::StopAnimation(InternedName key)
{
    if (!animationSystem)
        return false;
    // While a request waits, only that request can be cancelled; whatever is already playing goes
    // on. With nothing pending, the key must be the last one requested. Other keys change nothing,
    // yet the result is still true.
    if (flags & kAnimationPending) {
        if (key == pendingKey)
            flags &= ~kAnimationPending;
    } else if (key == pendingKey) {
        animationSystem->ReleaseAllInfluence(true);
    }
    return true;
}

bool MeshAction::FadeInKey(InternedName key, float value)
{
    // Each package is asked in its own statement. Joined in one || expression, the second would
    // miss the key whenever the first accepted it.
    const bool marker = markerPackage && markerPackage->FadeInKey(key, value);
    const bool named = namedPackage && namedPackage->FadeInKey(key, value);
    return marker || named;
}

bool MeshAction::FadeOutKey(InternedName key, float value)
{
    const bool marker = markerPackage && markerPackage->FadeOutKey(key, value);
    const bool named = namedPackage && namedPackage->FadeOutKey(key, value);
    return marker || named;
}

bool MeshAction::ToggleKey(InternedName key, float value)
{
    // Both packages must see the toggle, so neither call depends on the other's result.
    const bool marker = markerPackage && markerPackage->ToggleKey(key, value);
    const bool named = namedPackage && namedPackage->ToggleKey(key, value);
    return marker || named;
}

bool MeshAction::SetEmitterTimeScale(InternedName key, float scale)
{
    const bool marker = markerPackage && markerPackage->SetIntervalScaleKey(key, scale);
    const bool named = namedPackage && namedPackage->SetIntervalScaleKey(key, scale);
    return marker || named;
}

void MeshAction::SetTfactor(uint32_t colour)
{
    if (CustomColor* color = customMaterial ? customMaterial->EnsureColor() : nullptr) {
        color->tFactor = colour;
        // The mask bit marks the colour as an override, which GetCustomMaterial looks for.
        customMaterial->setMask |= RS_TFACTOR;
    }
}

CustomMaterial* MeshAction::GetCustomMaterial()
{
    const CustomMaterial* c = customMaterial;
    // A colour or UV record counts by merely being present, while the hide list counts only when
    // it has entries.
    const bool overrides = c && (c->options || c->setMask || c->clearMask || c->swapCount > 0 || c->color ||
                                 c->uv || (c->hide && c->hide->count > 0));
    return overrides ? customMaterial : nullptr;
}

void MeshAction::RemoveSurfaceEffect(CustomMaterial* itemCustom, const char* tag)
{
    if (!customMaterial)
        return;
    // With a sequence, the swaps are removed there. Without one, a null tag brings back the item's
    // own overrides, as in the constructor; a given tag, or an item without overrides, goes to
    // RemoveSwaps.
    if (sequence)
        sequence->RemoveMaterial(tag);
    else if (!tag && itemCustom)
        customMaterial->CopyFrom(*itemCustom);
    else
        customMaterial->RemoveSwaps(tag);
}

void MeshAction::SetLodCurve(LodCurve* curve)
{
    // Starts from a fresh record so that nothing from the previous curve carries over.
    m_lod = MeshLodState{};
    m_lod.curve = curve;
    lodState = &m_lod;
}

void MeshAction::AttachMarkerEffects(const Skeleton* skeleton, const Matrix& world)
{
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    if (!packages || !skeleton)
        return;
    ReleasePackage(markerPackage);
    markerPackage = packages->CreateEmbeddedPackage(this);
    bool added = false;
    // Bone 0 is skipped as the parent being looked for: only its direct children become markers,
    // not bones deeper in the tree.
    for (size_t i = 1; i < skeleton->bones.size(); ++i) {
        const SkeletonBone& bone = skeleton->bones[i];
        if (bone.parent == 0)
            added = markerPackage->AddEmbeddedEffect(bone.name.Text(), bone.key.position, bone.key.rotation,
                                                     &world) ||
                    added;
    }
    // A package without effects is dropped, so Update has nothing to queue for it.
    if (!added) {
        ReleasePackage(markerPackage);
        return;
    }
    markerPackage->FadeInAll(kMarkerFadeSeconds);
    flags |= kHasMarkerEffects;
}

void MeshAction::AttachNamedEffects(InternedName baseName, const Skeleton* skeleton, const Matrix& world)
{
    EffectPackageFactory* packages = EffectPackageFactory::Get();
    if (!packages)
        return;
    ReleasePackage(namedPackage);
    // The skeleton and world transform are used only without a sequence, so an animated item needs
    // its sequence made before this call.
    namedPackage = sequence ? packages->CreateEffectPackage(sequence, baseName, this)
                            : packages->CreateEffectPackageOnSkeleton(skeleton, baseName, &world, this);
    if (!namedPackage)
        return;
    namedPackage->TriggerEffect(InternedName("init"));
    namedPackage->TriggerEffect(InternedName("idle"));
}

bool MeshAction::HandleScriptEvent(const EffectScriptEvent& event)
{
    const InternedName key(event.name);
    const float amount = event.values[0];
    switch (event.code) {
    case EffectScriptEvent::kSpin:
        for (int i = 0; i < 3; ++i) {
            // The accumulator keeps the fractions that the whole angle loses. Three events of 0.4
            // at full spin sum to 0.4, 0.8 and 1.2, giving angles 0, 1 and 1; rounding each step
            // alone would never turn it.
            rotationAccumulators[i] += event.values[i] * spinFactor;
            rotationAngles[i] = int32_t(std::lround(rotationAccumulators[i]));
        }
        flags |= kRotating;
        return true;
    case EffectScriptEvent::kSpinUp:
        // The exact comparison works because the clamp below stores exactly 1: 0.8 plus 0.5 ends
        // at 1, and the next event reports no change.
        if (spinFactor == 1.0f)
            return false;
        spinFactor = std::min(spinFactor + amount, 1.0f);
        return true;
    case EffectScriptEvent::kSpinDown:
        // The same at the lower end: 0.3 less 0.5 stops at 0, so the spin cannot reverse.
        if (spinFactor == 0.0f)
            return false;
        spinFactor = std::max(spinFactor - amount, 0.0f);
        return true;
    case EffectScriptEvent::kEffectOn:
        // From here on events go to the mesh state with their kind, and the result is false
        // because the action's own rotation and spin have not changed.
        meshState->FadeInKey(key, amount, event.kind);
        return false;
    case EffectScriptEvent::kEffectOff:
        meshState->FadeOutKey(key, amount, event.kind);
        return false;
    case EffectScriptEvent::kToggleEffect:
        meshState->ToggleKey(key, amount, event.kind);
        return false;
    case EffectScriptEvent::kChangeLight:
        meshState->SetInteriorLighting(key, amount, event.kind);
        return false;
    case EffectScriptEvent::kSetSwapPackage:
        meshState->AddSurfaceEffect(key, event.kind, event.secondName);
        return false;
    case EffectScriptEvent::kRemoveSwapPackage:
        meshState->RemoveSurfaceEffect(event.kind, event.secondName);
        return false;
    case EffectScriptEvent::kTriggerAnimation:
        meshState->TriggerAnimation(key, event.kind);
        return false;
    case EffectScriptEvent::kStopAnimation:
        meshState->StopAnimation(key, event.kind);
        return false;
    default:
        return false;
    }
}
