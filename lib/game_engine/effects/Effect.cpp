// Effect instances: reset, release, fades, orientation, parents and the recorded path of spooled ones.
#include "game_engine/effects/Effect.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/EffectCollisionSet.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectSpool.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"

namespace {

// Falls back to 0 when there is no render core, so a fade begun then records a start time of 0.
float EngineTime()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTime() : 0.0f;
}

} // namespace

// Release leaves the point trails in place, so storage that is never built again still has them to
// free here.
Effect::~Effect()
{
    FreePointTrails();
    if (spool)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(spool);
    spool = nullptr;
}

void Effect::FreePointTrails()
{
    MyMem* memory = MyMem::Get();
    for (EffectLayerState& layer : layers) {
        if (layer.pointTrail && memory)
            memory->Delete(layer.pointTrail);
        layer.pointTrail = nullptr;
    }
}

// Drops the light, body and collision set pointers without releasing them, so a used instance must
// go through Release first. The op buffer, block and reference keep their values.
void Effect::ResetFor(const Effector& source)
{
    // Must come before the layers are overwritten below, which would lose the only pointers to the
    // trails held here.
    FreePointTrails();
    if (spool)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(spool);
    spool = nullptr;

    keyName = source.name;
    // Assigns rather than merges, so flags set before the reset are lost; options such as kSpooled
    // have to be set after it.
    flags = source.IsInfinite() ? (kInfinite | kFirstRun) : kFirstRun;
    state = 0;
    events = 0;
    opCursor = 0;
    opLength = 0;
    timeScale = 1.0f;
    seenRevision = 0;
    trailDecayTime = 0.2f;
    trailDecayRate = 0.0f;
    worldPosition = previousPosition = motion = localPosition = Vector3d{};
    angles[0] = angles[1] = angles[2] = 0;
    boneIndex = 0;
    parent = nullptr;
    intervalScale = 1.0f;
    lifespan = 0.0f;
    age = 0.0f;
    startDelay = 0.0f;
    force = 0.0f;
    forceDirection = Vector3d{};
    fadeStartTime = 0.0f;
    fadeRate = 255.0f;
    alpha = 255;
    fadeStartAlpha = 255.0f;
    alphaFraction = 1.0f;
    fadeNear = fadeFar = 0.0f;
    rotation.SetIdentity();
    velocity = offset = Vector3d{};
    emitterIntervalOverride = 0.0f;
    audioDistance = 32.0f;
    audioVolume = 63;
    audioPriority = 0;
    light = nullptr;
    modulationColour = 0xFFFFFFFF;
    // Borrowed, not owned: the definition must outlive the instance's use of it.
    definition = const_cast<Effector*>(&source);
    for (EffectLayerState& layer : layers)
        layer = EffectLayerState{};
    friction = 0.9f;
    radius = 0.05f;
    restitution = 0.2f;
    wellOffset = wellPoint = startPosition = madeAt = Vector3d{};
    wellSpeed = 0.0f;
    eventReceiver = nullptr;
    poolClass = source.poolClass;
    collisionSet = nullptr;
    body = nullptr;
    handle = EngineHandle{this, EHT_EFFECT};
    // Makes handles kept from an earlier build stale: one taken at generation 4 no longer resolves
    // once the slot is at 5, although its engine handle is filled again.
    ++generation;
    rayHit = false;
}

// Reads the engine handle inside the slot itself, so the slot's storage must outlive every kept
// handle. An empty object means released; a differing generation means the slot was reused.
Effect* Effect::Resolve(const EffectHandle& kept)
{
    EngineHandle* engineHandle = kept.GetEngineHandle();
    if (engineHandle == nullptr || engineHandle->type != EHT_EFFECT || engineHandle->object == nullptr)
        return nullptr;
    auto* effect = static_cast<Effect*>(engineHandle->object);
    return effect->generation == kept.GetGeneration() ? effect : nullptr;
}

void Effect::Release()
{
    MyMem* memory = MyMem::Get();
    if (spool && memory)
        memory->Delete(spool);
    spool = nullptr;
    // Clearing the block pointer keeps a second call from returning the same record twice. The
    // collision set and light are still read from this object after the record has gone back.
    if (block) {
        block->Release(this);
        block = nullptr;
    }
    if (collisionSet)
        collisionSet->Unregister(*this);
    collisionSet = nullptr;
    body = nullptr;
    // A light without kOwnsLight is only forgotten, not released.
    if ((flags & kOwnsLight) && light)
        if (DynamicLightFactory* lights = DynamicLightFactory::Get())
            lights->ReleaseDynamicLight(light, 0.1f);
    light = nullptr;
    flags &= ~kOwnsLight;
    // Makes Resolve return null at once, without waiting for the next build to change the
    // generation.
    handle.object = nullptr;
}

// Repeated calls during a fade-out are ignored, so they don't restart its clock. Zero or negative
// seconds hide the instance at once but do not expire it.
void Effect::FadeOut(float seconds)
{
    if (flags & kFadingOut)
        return;
    if (seconds > 0.0f) {
        flags = (flags & ~kFadingIn) | kFadingOut;
        fadeStartTime = EngineTime();
        // Alpha units per second over the full range: 0.5 seconds gives 510. The present alpha is
        // recorded separately, so a fade that begins at 128 keeps 128 as its start.
        fadeRate = 255.0f / seconds;
        fadeStartAlpha = static_cast<float>(alpha);
    } else {
        flags |= kHidden;
    }
}

void Effect::FadeIn(float seconds)
{
    if (flags & kFadingIn)
        return;
    state &= ~kFadeFinished;
    if (seconds > 0.0f) {
        // Unhides the instance and cancels a running fade-out, so the two fade flags are not both
        // set.
        flags = (flags & ~(kHidden | kFadingOut)) | kFadingIn;
        fadeStartTime = EngineTime();
        fadeRate = 255.0f / seconds;
        fadeStartAlpha = static_cast<float>(alpha);
    } else {
        flags &= ~kHidden;
    }
}

void Effect::SetEffectOrientation(const int32_t newAngles[3])
{
    if (angles[0] == newAngles[0] && angles[1] == newAngles[1] && angles[2] == newAngles[2])
        return;
    angles[0] = newAngles[0];
    angles[1] = newAngles[1];
    angles[2] = newAngles[2];
    flags &= ~kRotationBuilt;
}

void Effect::SetParent(MeshSequence* newParent, int32_t newBone)
{
    parent = newParent;
    boneIndex = newBone;
    state |= kPositionStale;
}

const Matrix* Effect::GetBoneMatrix() const
{
    // The index must lie in 0 to bone count minus 1; a bone outside that yields null, as having no
    // parent does.
    if (!parent || boneIndex < 0 || boneIndex >= parent->GetBoneCount())
        return nullptr;
    parent->GetBoneTransform();
    return parent->GetBoneMatrix(boneIndex);
}

void Effect::OnRaytraceDone(bool hit, RaytraceTask& task)
{
    (void)task;
    rayHit = hit;
}

void Effect::AddSpoolPosition(const Vector3d& position, const int32_t newAngles[3])
{
    if (!(flags & kSpooled))
        return;
    if (!spool) {
        MyMem* memory = MyMem::Get();
        spool = memory ? memory->New<EffectSpool>() : nullptr;
        if (!spool)
            return;
        // Later recorded positions do not update these angles; only TerminateEffectDeSpool
        // replaces them.
        for (int i = 0; i < 3; ++i)
            spool->endAngles[i] = newAngles[i];
    }
    spool->positions[spool->writeIndex] = position;
    spool->writeIndex = (spool->writeIndex + 1) % EffectSpool::kRingSize;
}

// With a spool this only marks the end; the move and the expiry happen in a later StepSpool.
void Effect::TerminateEffectDeSpool(const Vector3d& position, const int32_t endAngles[3])
{
    if (!spool) {
        flags |= kExpired;
        return;
    }
    spool->flags |= EffectSpool::kEnded;
    spool->endPosition = position;
    for (int i = 0; i < 3; ++i)
        spool->endAngles[i] = endAngles[i];
}

void Effect::MoveTo(const Vector3d& position)
{
    if (parent) {
        localPosition = position;
    } else {
        Vector3d turned;
        rotation.TransformNormal(offset, turned);
        const Vector3d target = position + turned;
        // Taken before localPosition is overwritten: going from x = 1 to a target of x = 3 gives a
        // motion of 2 along x. A bound instance leaves its motion alone.
        motion = target - localPosition;
        localPosition = target;
    }
    state |= kPositionStale;
}

void Effect::SetEffectPosition(const Vector3d& position)
{
    if (!parent) {
        Vector3d turned;
        rotation.TransformNormal(offset, turned);
        const Vector3d target = position + turned;
        // An exact comparison. Without this early return, a repeated position would make MoveTo
        // set the motion to zero.
        if (target.x == localPosition.x && target.y == localPosition.y && target.z == localPosition.z)
            return;
    }
    MoveTo(position);
}

Effect::SpoolStep Effect::StepSpool(float frameTime)
{
    if (!spool)
        return SpoolStep::kMoved;
    // Tested before the end mark, so an ended path still waits out its delay. The step that
    // completes the delay also returns kWaiting: with a delay of 0.5 and frames of 0.25, the
    // second step clears the flag and the third is the first that can move.
    if (spool->flags & EffectSpool::kStartDelayPending) {
        spool->delayTimer += frameTime;
        if (spool->delayTimer >= spool->delay) {
            spool->flags &= ~EffectSpool::kStartDelayPending;
            spool->delayTimer = 0.0f;
        }
        return SpoolStep::kWaiting;
    }
    // Goes straight to the end position, whatever the ring still holds, then frees the spool and
    // expires the instance.
    if (spool->flags & EffectSpool::kEnded) {
        MoveTo(spool->endPosition);
        if (MyMem* memory = MyMem::Get())
            memory->Delete(spool);
        spool = nullptr;
        flags |= kExpired;
        return SpoolStep::kEnded;
    }
    // Equal indices mean nothing is left to read; the instance then stays put and kMoved is still
    // returned. At most one position is used per step, whatever the frame time.
    if (spool->readIndex != spool->writeIndex) {
        MoveTo(spool->positions[spool->readIndex]);
        spool->readIndex = (spool->readIndex + 1) % EffectSpool::kRingSize;
    }
    return SpoolStep::kMoved;
}

void Effect::ExecuteRenderImmediate(Effect* instance, float frameTime)
{
    EffectFactory* effects = EffectFactory::Get();
    if (!instance || !effects)
        return;
    const RenderCore* core = RenderCore::Get();
    const Vector3d camera = core ? core->GetCameraOrigin() : Vector3d{};
    effects->BeginEffectDrawing(true);
    // kOff is lifted just for this update and set afterwards whatever its earlier value, so the
    // instance is always left off.
    instance->state &= ~kOff;
    effects->RunUpdate(*instance, camera, frameTime);
    instance->state |= kOff;
    effects->EndEffectDrawing(true);
}
