// The effect system's instances: creation, pools and storage, the per-frame update, sounds and releases.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectCollisionSet.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectRound.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/effects/ForceFieldShells.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"

#include <algorithm>

namespace {

// Gives null for no parent or for a bone outside the sequence. Callers take null as "the position
// is already final" and skip the transform.
const Matrix* BoneMatrixOf(MeshSequence* parent, int32_t bone)
{
    if (!parent || bone < 0 || bone >= parent->GetBoneCount())
        return nullptr;
    // The result is dropped: the call is made for what it does to the sequence before the matrix
    // is read, so it has to stay ahead of the next line.
    parent->GetBoneTransform();
    return parent->GetBoneMatrix(bone);
}

float EngineTime()
{
    const RenderCore* core = RenderCore::Get();
    // Without a renderer the clock stays at 0, which the purge test in TakeReference then sees as
    // no time passing.
    return core ? core->GetEngineTime() : 0.0f;
}

} // namespace

Effect* EffectFactory::ExecuteEffector(Effector* definition, const Vector3d& position,
                                       const int32_t angles[3], MeshSequence* parent, int32_t bone,
                                       RaytraceTask* surface, bool spooled)
{
    return Create(definition, position, angles, parent, bone, surface, spooled, nullptr);
}

Effect* EffectFactory::CreateEffect(InternedName name, const Vector3d& position, const int32_t angles[3],
                                    MeshSequence* parent, int32_t bone, RaytraceTask* surface, bool spooled,
                                    int mode)
{
    // Tested before the lookup, so a disabled system does not replay definition sections for
    // effects it would not create.
    if (!m_enabled)
        return nullptr;
    Effector* definition = FindEffector(name, mode, &position);
    return definition ? ExecuteEffector(definition, position, angles, parent, bone, surface, spooled)
                      : nullptr;
}

Effect* EffectFactory::CreateEffectByName(InternedName name, RaytraceTask* surface, const Vector3d& position,
                                          const int32_t angles[3], int mode)
{
    return CreateEffect(name, position, angles, nullptr, 0, surface, false, mode);
}

Effect* EffectFactory::CreateEffectWithTarget(InternedName name, const Vector3d& position,
                                              const Vector3d& target, const int32_t angles[3],
                                              MeshSequence* parent, int32_t bone, RaytraceTask* surface,
                                              bool spooled, int mode)
{
    if (!m_enabled)
        return nullptr;
    Effector* definition = FindEffector(name, mode, &position);
    // The target's address is what tells Create to use the one-instance form; ExecuteEffector
    // passes null there.
    return definition ? Create(definition, position, angles, parent, bone, surface, spooled, &target)
                      : nullptr;
}

// Applies the zone rule first and the distance rule second. The point must be in world space, so
// Create moves it through the bone matrix before calling.
bool EffectFactory::PassesPlacementTests(const Effector& definition, const Vector3d& point) const
{
    if (m_zoneCount > 0) {
        // A viewer inside a zone sees only new effects within that same zone. A viewer outside
        // refuses points inside an enabled zone; disabled zones are passed over.
        if (m_viewerZone) {
            if (!m_viewerZone->Holds(point))
                return false;
        } else {
            for (int i = 0; i < m_zoneCount; ++i)
                if (m_zones[i].enabled && m_zones[i].Holds(point))
                    return false;
        }
    }
    if (definition.flags & Effector::kFadeDistance) {
        const RenderCore* core = RenderCore::Get();
        const Vector3d camera = core ? core->GetCameraOrigin() : Vector3d{};
        // A point exactly at the far distance still passes. With a far value of 100 the limit is
        // 10000, so a point 101 units away, at 10201, is refused.
        if (camera.DistanceSquared(point) > definition.fadeFarSquared)
            return false;
    }
    return true;
}

// The steps run in a fixed order: tests that can refuse, the number of instances, the final
// placement, then one allocation and build per instance. A target skips the tests and the count
// altogether. Null means that nothing was created.
Effect* EffectFactory::Create(Effector* definition, const Vector3d& position, const int32_t angles[3],
                              MeshSequence* parent, int32_t bone, RaytraceTask* surface, bool spooled,
                              const Vector3d* target)
{
    // A definition still being compiled has no end marker yet.
    if (!m_enabled || !definition || definition->IsOpen())
        return nullptr;
    int32_t count = 1;
    if (!target) {
        // Only finite definitions are refused by place. An infinite one is created wherever it is,
        // since the viewer may reach it later.
        if (!definition->IsInfinite() && (m_zoneCount > 0 || (definition->flags & Effector::kFadeDistance))) {
            Vector3d point = position;
            if (const Matrix* matrix = BoneMatrixOf(parent, bone))
                matrix->TransformPoint(position, point);
            if (!PassesPlacementTests(*definition, point))
                return nullptr;
        }
        if (definition->flags & Effector::kEveryOther) {
            const int32_t every = EffectRoundToInt(definition->everyOther.Evaluate());
            // With a value of 3, one creation in three goes through on average; with 1 each one
            // does. Zero is caught first because it would divide by zero.
            if (every == 0 || platform::Rand() % every != 0)
                return nullptr;
        }
        if (definition->flags & Effector::kEmitCount) {
            // A count that rounds to zero or less creates nothing, and a larger one is cut to
            // kMaxEmitCount.
            count = EffectRoundToInt(definition->emitCount.Evaluate());
            if (count <= 0)
                return nullptr;
            count = std::min(count, kMaxEmitCount);
        }
    }

    Vector3d where = position;
    // The angles are copied because the bone's turn may be added below. The array is read without
    // a check, so callers must pass three valid angles.
    int32_t placed[3] = {angles[0], angles[1], angles[2]};
    if (definition->flags & Effector::kWorldSpace) {
        // Placed at the parent's point once and then left free.
        if (const Matrix* matrix = BoneMatrixOf(parent, bone)) {
            matrix->TransformPoint(position, where);
            int32_t turn[3];
            matrix->GetAngles(turn[0], turn[1], turn[2]);
            for (int i = 0; i < 3; ++i)
                placed[i] += turn[i];
        }
        // The parent is dropped even when no bone matrix was found; in that case the given
        // position and angles are used unchanged.
        parent = nullptr;
    }
    EffectCollisionSet* set =
        !target && (definition->flags & Effector::kCollision) ? m_collisionSet : nullptr;
    // Spooling is honoured for infinite definitions only. A finite one asked for as spooled comes
    // from its ordinary pool class.
    const bool spool = spooled && definition->IsInfinite();
    if (target)
        definition->positionOverride = *target;

    Effect* first = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // Of several instances emitted together, only the first is built without kNoDecal, so one
        // creation does not ask for a decal per instance.
        uint32_t options = i > 0 ? uint32_t{Effect::kNoDecal} : 0u;
        if (target)
            options |= Effect::kUseOverride;
        Effect* instance = AllocateEffect(spool, definition->poolClass, definition->sizeClass, options);
        // Running out part way keeps the instances already built, and the first of them is still
        // returned.
        if (!instance)
            break;
        instance->Build(*definition, where, placed, parent, bone, surface, options, set);
        if (!first)
            first = instance;
    }
    return first;
}

// The pool that really supplied the reference is reported through the last parameter. Release must
// go to that pool, which can differ from the class asked for.
EffectReference* EffectFactory::TakeReference(bool spooled, int32_t poolClass, int& pool)
{
    if (spooled) {
        pool = kSpoolPool;
        return m_pools[kSpoolPool].Acquire();
    }
    // Limits are compared with the number in use and can be set below the pool's capacity, so a
    // class can refuse while its pool still has room.
    const auto full = [this](int index) { return m_pools[index].GetInUse() > m_limits[index]; };
    switch (poolClass) {
    case 0: {
        const float now = EngineTime();
        // Class 0 is thinned out early: with a limit of 200 the purge starts once more than 100
        // are in use, at most once per kPurgeInterval. The very low starting value of m_lastPurge
        // lets the first one through.
        if (m_pools[0].GetInUse() > m_limits[0] / 2 && now - m_lastPurge > kPurgeInterval) {
            m_lastPurge = now;
            PurgeClassZero();
        }
        if (full(0))
            return nullptr;
        pool = 0;
        return m_pools[0].Acquire();
    }
    case 1:
    case 2:
        if (full(poolClass))
            return nullptr;
        // An empty pool falls back to the lower ones, so class 2 tries pools 2, 1 and 0. Only the
        // limit of the class itself is checked, not those of the pools it falls back to.
        for (pool = poolClass; pool >= 0; --pool)
            if (EffectReference* reference = m_pools[pool].Acquire())
                return reference;
        return nullptr;
    default:
        return nullptr;
    }
}

void EffectFactory::PurgeClassZero()
{
    // Read over the storage, so that a walk of the pool in progress keeps its place.
    ObjectPool<EffectReference>& pool = m_pools[0];
    for (int32_t i = 0; i < pool.GetCapacity(); ++i)
        if (Effect* instance = pool.GetStorageItem(i)->instance)
            if (!(instance->flags & Effect::kInfinite))
                instance->flags |= Effect::kExpired;
}

// Takes the reference first and the storage second, then links the two in both directions.
// ReleaseReferenced undoes that link.
Effect* EffectFactory::AllocateEffect(bool spooled, int32_t poolClass, int32_t sizeClass, uint32_t& options)
{
    int pool = 0;
    EffectReference* reference = TakeReference(spooled, poolClass, pool);
    if (!reference)
        return nullptr;
    if (spooled)
        options |= Effect::kBuildSpooled;
    Effect* instance = AllocateInstance(sizeClass);
    if (!instance) {
        // The reference has to go back here; otherwise each failed creation would cost its pool
        // one place for good.
        m_pools[pool].Release(reference);
        LogWrite(LOG_ERROR, "EffectFactory", "AllocateEffect", "Failed to allocate an effect!");
        return nullptr;
    }
    reference->instance = instance;
    instance->reference = reference;
    return instance;
}

Effect* EffectFactory::AllocateInstance(int32_t sizeClass)
{
    if (sizeClass < 0 || sizeClass >= kSizeClasses)
        return nullptr;
    MyMem* memory = MyMem::Get();
    // Blocks are filled in order, and a new one is set up only when those before it are full. The
    // 257th live instance of a class opens its second block.
    for (EffectBlock& block : m_blocks[sizeClass]) {
        if (block.unallocated) {
            if (!memory)
                return nullptr;
            block.pool.Init(kInstancesPerBlock);
            // The block is still marked as unallocated at this point, so a failed setup is tried
            // again on the next call.
            if (block.pool.GetCapacity() == 0)
                return nullptr;
            for (int32_t i = 0; i < block.pool.GetCapacity(); ++i) {
                auto* buffer = reinterpret_cast<uint8_t*>(memory->NewBuffer<MyMemKind::EffectExecuteBuffer>(
                    static_cast<size_t>(block.opBufferSize)));
                // A buffer that could not be allocated is recorded with size 0, so the size does
                // not promise memory that is not there.
                block.pool.GetStorageItem(i)->SetOpBuffer(buffer, buffer ? block.opBufferSize : 0);
            }
            block.unallocated = false;
        }
        if (Effect* instance = block.pool.Acquire()) {
            // The instance remembers the pool it came from, since its size class alone does not
            // say which of the blocks holds it.
            instance->block = &block.pool;
            return instance;
        }
    }
    return nullptr;
}

void EffectFactory::TerminateEffect(Effect* instance)
{
    if (instance)
        instance->TerminateEffect();
}

// For callers that keep an infinite effect over a long time. They must replace their pointer with
// the result, which may be null.
Effect* EffectFactory::GetReprogrammedEffect(Effect* instance)
{
    if (!instance || !instance->definition)
        return instance;
    Effector* definition = instance->definition;
    if (instance->seenRevision == definition->redefinitionCount)
        return instance;
    instance->state &= ~Effect::kOff;
    instance->TerminateEffect();
    // The replacement takes over the local position and the angles but gets no parent and no
    // surface.
    Effect* replacement = CreateEffectByName(definition->name, nullptr, instance->localPosition,
                                             instance->angles, kInfiniteOnly);
    // Recording the current count keeps the next call from replacing the new instance again.
    if (replacement)
        replacement->seenRevision = definition->redefinitionCount;
    return replacement;
}

bool EffectFactory::RunUpdate(Effect& instance, const Vector3d& camera, float frameTime)
{
    return instance.Update(camera, frameTime);
}

void EffectFactory::BeginEffectDrawing(bool immediate)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    // EndEffectDrawing clears the same bits and pops the state pushed here, so calls must come in
    // pairs with the same argument.
    core->passFlags |= RenderCore::kDrawingEffects | (immediate ? RenderCore::kImmediateEffects : 0u);
    core->SetWorldTransform(nullptr);
    core->PushRenderState(133u, 834u, 0xFFFFFFFFu, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFFu, 0, 5, 6);
}

void EffectFactory::EndEffectDrawing(bool immediate)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    // The effect quads are in the renderer's sprite and screen batches.
    core->RenderPipelines();
    core->PopRenderState();
    core->passFlags &= ~(RenderCore::kDrawingEffects | (immediate ? RenderCore::kImmediateEffects : 0u));
}

// While the system is disabled nothing here runs, so queued sounds and frame counters wait. The
// renderer's pause flag is narrower: it stops the collision step, the drawing and the updates, but
// sounds are still played and the statistics still move.
void EffectFactory::UpdateAll(const Vector3d& camera, float frameTime)
{
    if (!m_enabled)
        return;
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (monitor)
        monitor->StartTimer(PT_EFFECTS);
    const RenderCore* core = RenderCore::Get();
    if (!core || !(core->passFlags & RenderCore::kEffectsPaused)) {
        const float scaled = frameTime * m_timeScale;
        if (m_collisionSet)
            m_collisionSet->Step(scaled);
        BeginEffectDrawing(false);
        // The force fields are drawn as the effects are, so that the effects inside show through them.
        if (RenderCore* drawing = RenderCore::Get();
            drawing != nullptr && ForceFieldSpheres::Get().Count() > 0) {
            MaterialFactory* materials = MaterialFactory::Get();
            ForceFieldShells::Draw(*drawing, ForceFieldSpheres::Get(),
                                   materials != nullptr
                                       ? materials->GetMaterial(InternedName(ForceFieldShells::kMaterialName))
                                       : nullptr);
        }
        for (int index = 0; index < kRunningLists; ++index) {
            ObjectPool<EffectReference>& pool = m_pools[index];
            pool.BeginWalk();
            // The number of steps is fixed before the walk, so effects created by a running update
            // cannot prolong it.
            const int32_t steps = pool.GetInUse();
            for (int32_t step = 0; step < steps; ++step) {
                EffectReference* reference = pool.GetNext();
                if (!reference)
                    break;
                Effect* instance = reference->instance;
                // The release happens in the middle of the walk, straight after the reference was
                // fetched. The spool pool is not among the lists walked here.
                if (instance && !RunUpdate(*instance, camera, scaled))
                    ReleaseReferenced(index, reference);
            }
        }
        EndEffectDrawing(false);
    }
    PlaySounds(camera);
    if (monitor)
        monitor->StopTimer(PT_EFFECTS);
    for (int i = 0; i < 2; ++i) {
        m_statistics[i] = s_frameCounters[i];
        s_frameCounters[i] = 0;
    }
}

void EffectFactory::QueueSound(const EffectSoundRequest& request)
{
    // The queue is emptied by PlaySounds at the end of UpdateAll, so the limit applies to the time
    // between two updates.
    if (m_sounds.size() < kMaxSoundRequests)
        m_sounds.push_back(request);
}

void EffectFactory::PlaySounds(const Vector3d& camera)
{
    if (AudioServices* audio = AudioServices::Get())
        for (const EffectSoundRequest& request : m_sounds) {
            // Sounds without a position skip the distance test and ignore the request's distance,
            // volume and priority.
            if (!request.positional) {
                audio->PlaySound2D(request.name.Text(), request.mode);
                continue;
            }
            // The audio services take a velocity, not the effect's angles: effect sounds do not move.
            if (camera.DistanceSquared(request.position) < request.distance * request.distance)
                audio->PlaySound3D(request.name.Text(), request.mode, request.position, Vector3d{},
                                   request.distance, request.volume, request.priority);
        }
    // Cleared even without audio services, so old requests do not pile up and play late.
    m_sounds.clear();
}

// Both pointers are cut before the instance is released, and the reference returns to its pool
// last. The storage scans in this file rely on a free reference having a null instance. The pool
// index must be the one the reference was taken from.
void EffectFactory::ReleaseReferenced(int pool, EffectReference* reference)
{
    Effect* instance = reference->instance;
    reference->instance = nullptr;
    if (instance) {
        instance->reference = nullptr;
        instance->Release();
    }
    m_pools[pool].Release(reference);
}

void EffectFactory::ReleaseSpooled(Effect* instance)
{
    // Instances without the spooled flag are left alone, because the reference is returned to the
    // spool pool without looking at where it came from.
    if (!instance || !(instance->flags & Effect::kSpooled))
        return;
    if (instance->reference)
        ReleaseReferenced(kSpoolPool, instance->reference);
    else
        instance->Release();
}

void EffectFactory::ReleaseByParent(MeshSequence* parent)
{
    if (!parent)
        return;
    // All four pools are searched, the spool pool included. Going by storage index keeps the scan
    // valid while references are released under it. Effects of world-space definitions are built
    // without a parent, so they are not found here.
    for (int index = 0; index < kPools; ++index) {
        ObjectPool<EffectReference>& pool = m_pools[index];
        for (int32_t i = 0; i < pool.GetCapacity(); ++i) {
            EffectReference* reference = pool.GetStorageItem(i);
            if (reference->instance && reference->instance->parent == parent)
                ReleaseReferenced(index, reference);
        }
    }
}

void EffectFactory::ReleaseAll()
{
    // Releases the instances only. Definitions, instance blocks and queued sounds stay, so effects
    // can be created again straight away.
    for (int index = 0; index < kPools; ++index) {
        ObjectPool<EffectReference>& pool = m_pools[index];
        for (int32_t i = 0; i < pool.GetCapacity(); ++i) {
            EffectReference* reference = pool.GetStorageItem(i);
            if (reference->instance)
                ReleaseReferenced(index, reference);
        }
    }
}
