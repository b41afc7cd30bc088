// One running occurrence of an effect definition: its op stream, clocks, fades, placement and links.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/ObjectPool.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectLayerState.h"
#include "game_engine/effects/EffectScriptEvent.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/InternedName.h"

#include <cstdint>

class DynamicLight;
class EffectCollisionSet;
class Effector;
class FastPhysicsObject;
class MeshSequence;
struct EffectFrameContext;
struct EffectReference;
struct EffectSpool;

// Instances live in the effect system's blocks, built in place from their definition's byte code: every
// random range is drawn once into the op stream, which the interpreter then runs each frame. Angles are
// engine angle units (16384 a turn) unless named radians.
class Effect : public RaytraceCallback {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effect;
    static constexpr int kLayers = 8;

    enum Flags : uint32_t {
        kInfinite = 0x1,
        kExpireOnAnimation = 0x2,
        kCollision = 0x4,
        kDieOnContact = 0x8,
        kFirstRun = 0x20,
        kRotationBuilt = 0x40,
        kHidden = 0x100,
        kFadingOut = 0x200,
        kFadingIn = 0x400,
        kOffsetInBoneFrame = 0x800,
        kIntervalOverride = 0x1000,
        kAlwaysEmit = 0x4000,
        kSpooled = 0x8000,
        kExpired = 0x10000,
        kRotated = 0x20000,
        kOwnsLight = 0x40000,
        kTouched = 0x100000,
        kDieAtRest = 0x200000,
        kAtRest = 0x400000,
        kOneShot = 0x1000000,
        kRawColour = 0x2000000,
        kModulate = 0x4000000,
        kLayerOncePending = 0x8000000,
        kStartDelayPending = 0x10000000,
        kHasPointTrail = 0x20000000,
        kTrailDecayStarted = 0x40000000,
    };
    enum State : uint32_t {
        kIntervalScale = 0x1,
        kPositionStale = 0x2,
        kDistanceFade = 0x4,
        kGravityWell = 0x8,
        kAlphaFixed = 0x10,
        kOff = 0x20,
        kZoneCulled = 0x40,
        kCloaked = 0x80,
        kFadeFinished = 0x100,
    };
    // Options of a build.
    enum BuildOptions : uint32_t {
        kNoDecal = 0x1,
        kBuildSpooled = 0x2,
        kUseOverride = 0x4, // point pairs take the definition's position override
    };
    // Bits of events.
    enum Events : uint32_t {
        kHitPending = 0x1, // the body touched something; the next ef_hit_effect runs
    };
    // What a step of the spool did.
    enum class SpoolStep { kWaiting, kMoved, kEnded };

    Effect() = default;
    ~Effect() override;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Builds this storage into an instance of the definition: draws the orientation offsets, places the
    // definition's decal (unless kNoDecal), resets every field, registers with the collision set when one is
    // given, and writes the op stream from the code, resolving the code's names on the definition's first
    // build. False when the stream did not fit the op buffer (it is then cut short and ended).
    bool Build(Effector& definition, const Vector3d& position, const int32_t angles[3], MeshSequence* parent,
               int32_t bone, RaytraceTask* surface, uint32_t options, EffectCollisionSet* collisionSet);
    // Gives the storage back: frees the spool, returns the record to its block, leaves the collision set,
    // lets an attached light fade out and empties the handle. Point trails stay until the next build.
    void Release();

    // Control.
    void TerminateEffect() { flags |= kExpired; }
    void FadeOut(float seconds);
    void FadeIn(float seconds);
    // Stores the angles when any differs; the rotation is then built again.
    void SetEffectOrientation(const int32_t newAngles[3]);
    void SetParent(MeshSequence* newParent, int32_t newBone);
    // Moves the instance as a recorded position does: a bound instance takes the point as its offset on the
    // bone; a free one the point plus its turned offset, with the move as its motion. A free instance that
    // would not move keeps its motion.
    void SetEffectPosition(const Vector3d& position);

    // Spooled instances. Records a position (the spool is made on the first one).
    void AddSpoolPosition(const Vector3d& position, const int32_t newAngles[3]);
    // Ends the path at a position; without a spool the instance simply expires.
    void TerminateEffectDeSpool(const Vector3d& position, const int32_t endAngles[3]);
    // One step along the recorded path, first thing in an update.
    SpoolStep StepSpool(float frameTime);

    // Runs the instance for one frame: advances its clocks, fades, path and body, then executes its op
    // stream, drawing its layers. False when it is finished and must be released.
    bool Update(const Vector3d& camera, float frameTime);
    // Brings the world position up to date when it is stale (from the body, the parent's bone or the local
    // position) and, for a lasting instance that is not cloaked, its zone culling.
    void RecomputeWorldPosition(const Matrix* boneMatrix);

    // Runs one update of the instance outside the per-frame walk, between the effects' render states.
    static void ExecuteRenderImmediate(Effect* instance, float frameTime);

    // The parent's bone matrix of the instance's bone, or null.
    const Matrix* GetBoneMatrix() const;
    EngineHandle* GetHandle() { return &handle; }
    // The handle the game keeps: the engine handle with this build's generation of the slot.
    EffectHandle GetEffectHandle() { return {&handle, generation}; }
    // The effect a kept handle names, or null: a null or foreign handle, or one whose effect has ended (its
    // slot empty, or reused by a later build).
    static Effect* Resolve(const EffectHandle& kept);
    const uint8_t* GetOps() const { return ops; }
    int32_t GetOpLength() const { return opLength; }
    // Gives the storage an op buffer of capacity bytes (the block does it once).
    void SetOpBuffer(uint8_t* buffer, int32_t capacity)
    {
        ops = buffer;
        opCapacity = capacity;
    }
    uint8_t* GetOpBuffer() const { return ops; }

    void OnRaytraceDone(bool hit, RaytraceTask& task) override;

    InternedName keyName;
    EffectReference* reference = nullptr;
    uint32_t flags = 0;
    uint32_t state = 0;
    uint32_t events = 0;
    int32_t opCursor = 0;
    float timeScale = 1.0f;
    int32_t seenRevision = 0;
    float trailDecayTime = 0.2f;
    float trailDecayRate = 0.0f;
    Vector3d worldPosition;
    Vector3d previousPosition;
    Vector3d motion;
    Vector3d localPosition;
    int32_t angles[3] = {0, 0, 0};
    int32_t boneIndex = 0;
    MeshSequence* parent = nullptr;
    float intervalScale = 1.0f;
    float lifespan = 0.0f;
    float age = 0.0f;
    float startDelay = 0.0f;
    float force = 0.0f;
    Vector3d forceDirection;
    float fadeStartTime = 0.0f;
    float fadeRate = 255.0f;
    int32_t alpha = 255;
    float fadeStartAlpha = 255.0f;
    float alphaFraction = 1.0f;
    float fadeNear = 0.0f;
    float fadeFar = 0.0f;
    Matrix rotation{};
    Vector3d velocity;
    Vector3d offset;
    float emitterIntervalOverride = 0.0f;
    float audioDistance = 32.0f;
    int32_t audioVolume = 63;
    int32_t audioPriority = 0;
    DynamicLight* light = nullptr;
    uint32_t modulationColour = 0xFFFFFFFF;
    Effector* definition = nullptr;
    EffectLayerState layers[kLayers];
    float friction = 0.9f;
    float radius = 0.05f;
    float restitution = 0.2f;
    Vector3d wellOffset;
    Vector3d wellPoint;
    float wellSpeed = 0.0f;
    Vector3d startPosition;
    // Where a free instance was made, before anything moved it: its point trails start there, so that a
    // trail moved on before its first update still begins where its emitter left from.
    Vector3d madeAt;
    ScriptEventReceiver* eventReceiver = nullptr;
    int32_t poolClass = 0;
    ObjectPool<Effect>* block = nullptr;
    EffectCollisionSet* collisionSet = nullptr;
    FastPhysicsObject* body = nullptr;
    EffectSpool* spool = nullptr;
    EngineHandle handle{nullptr, EHT_EFFECT};
    // Counts the builds in this storage: each new effect in the slot has its own.
    uint32_t generation = 0;
    bool rayHit = false;

private:
    // The op loop of an update.
    void Execute(EffectFrameContext& context);
    // Sends an event to the receiver, when there is one.
    void Send(const EffectScriptEvent& event) const;
    // Every field back to its default for a new build; the op buffer and the block stay.
    void ResetFor(const Effector& source);
    void FreePointTrails();
    // Moves to a recorded position: the local position with a parent, else the position plus the offset
    // turned by the rotation, with the displacement as the motion.
    void MoveTo(const Vector3d& position);

    uint8_t* ops = nullptr;
    int32_t opCapacity = 0;
    int32_t opLength = 0;
};
