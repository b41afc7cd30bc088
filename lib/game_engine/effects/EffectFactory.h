// The effect system: the ef_ keyword compiler and its definitions, the running effect instances with their
// pools and storage, and the per-frame update.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/ObjectPool.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectBlock.h"
#include "game_engine/effects/EffectReference.h"
#include "game_engine/effects/EffectSoundRequest.h"
#include "game_engine/effects/EffectZone.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <vector>

class AsciiDatabase;
class Effect;
class EffectCollisionSet;
struct EffectFrameContext;
struct EffectLayerState;
struct EffectRenderItem;
struct Matrix;
class Effector;
class MeshSequence;
struct RaytraceTask;

// Made once at engine start-up. Definitions are compiled lazily: the first lookup of an unknown name replays
// that name's section of the "effects" list. Instances come from fixed storage: a reference from one of four
// pools (by the definition's pool class, or the spool pool) and an instance record from blocks of 256 of the
// definition's size class, allocated once on first need and reused.
//
// A few operations are virtual so that a test of another family can stand in for the effect system.
class EffectFactory : public EngineCommandHandler, public EngineSingleton<EffectFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectfactory;
    static constexpr const char* kListName = "effects";

    // Reference pools: classes 0 to 2, then the spool pool.
    static constexpr int kPools = 4;
    static constexpr int kSpoolPool = 3;
    static constexpr int32_t kPoolCapacities[kPools] = {200, 1000, 200, 10000};
    // Instance storage.
    static constexpr int kSizeClasses = 5;
    static constexpr int kBlocksPerClass = 128;
    static constexpr int32_t kInstancesPerBlock = 256;
    static constexpr int32_t kOpBufferSizes[kSizeClasses] = {64, 128, 258, 512, 1024};
    static constexpr int32_t kMaxEmitCount = 1024;
    static constexpr int kMaxZones = 8;
    static constexpr float kPurgeInterval = 0.1f;
    // Sound requests kept between two updates; later ones are dropped.
    static constexpr size_t kMaxSoundRequests = 256;
    // Sections replayed inside the replay of another (a child named by a definition being closed).
    static constexpr int kMaxNestedReplays = 16;
    static constexpr int kRunningLists = 3;

    // Lookup modes of FindEffector.
    enum LookupMode : int { kFiniteOnScreen = 0, kFiniteOnly = 1, kInfiniteOnly = 2, kAny = 3 };

    // Registers the keywords, and builds the reference pools and the collision set when the memory manager
    // exists.
    EffectFactory();
    ~EffectFactory() override;

    // Keyword lines.

    // ef_begin opens a definition, ef_end closes it, ef_execute places an effect; any other line compiles
    // into the open definition.
    bool Execute(int id, int argc, const char* const* argv) override;
    // Compiles one line into the open definition; a line that does not match its keyword's form, or that
    // does not fit, is dropped silently.
    void Compile(int id, int argc, const char* const* argv);

    // Definitions.

    // The definition of the name in a lookup mode, replaying its section on a miss; null when there is none
    // or the mode refuses it. In kFiniteOnScreen a given position must be on screen.
    Effector* FindEffector(InternedName name, int mode, const Vector3d* position);
    // Any definition of the name.
    virtual Effector* FindEffector(InternedName name) { return FindEffector(name, kAny, nullptr); }
    // Replays the name's section of the list, opening the list first when needed.
    void ReplayDefinition(InternedName name);
    // The definition's redefinition count, which changes whenever the definition is compiled again.
    virtual int32_t GetEffectorVersion(const Effector* definition);
    Effector* GetOpenDefinition() const { return m_open; }
    size_t GetDefinitionCount() const { return m_definitions.size(); }

    // Creating instances; each returns the first instance created, or null.

    Effect* ExecuteEffector(Effector* definition, const Vector3d& position, const int32_t angles[3],
                            MeshSequence* parent, int32_t bone, RaytraceTask* surface, bool spooled);
    virtual Effect* ExecuteEffector(Effector* definition, const Vector3d& position, const int32_t angles[3])
    {
        return ExecuteEffector(definition, position, angles, nullptr, 0, nullptr, false);
    }
    Effect* CreateEffect(InternedName name, const Vector3d& position, const int32_t angles[3],
                         MeshSequence* parent, int32_t bone, RaytraceTask* surface, bool spooled, int mode);
    Effect* CreateEffectByName(InternedName name, RaytraceTask* surface, const Vector3d& position,
                               const int32_t angles[3], int mode);
    // One instance without emit count, every-other, zone or distance tests and without collision set, whose
    // point pairs take the target point.
    Effect* CreateEffectWithTarget(InternedName name, const Vector3d& position, const Vector3d& target,
                                   const int32_t angles[3], MeshSequence* parent, int32_t bone,
                                   RaytraceTask* surface, bool spooled, int mode);
    // A reference and instance storage for a creation; kBuildSpooled is added to options for a spooled one.
    // Null when the pool chain or the class limit refuses (silently) or storage runs out (logged).
    Effect* AllocateEffect(bool spooled, int32_t poolClass, int32_t sizeClass, uint32_t& options);
    // Instance storage of a size class, from the first block with room; null for class 5 and above or when
    // all blocks are full.
    Effect* AllocateInstance(int32_t sizeClass);
    virtual void TerminateEffect(Effect* instance);
    // The instance itself while its definition has not been compiled again since it was made; otherwise it
    // is expired and a new infinite instance of the same name takes its place (null when none could be made).
    Effect* GetReprogrammedEffect(Effect* instance);

    // Per frame.

    // Steps the collision world and runs every instance of pools 0 to 2, releasing those that finished, then
    // plays the sounds they asked for.
    void UpdateAll(const Vector3d& camera, float frameTime);
    // One update of an instance (Effect::Update).
    bool RunUpdate(Effect& instance, const Vector3d& camera, float frameTime);
    // Draws one layer of an instance: prepares the instance once per update (motion, body settings), applies
    // the colour modulation and fades, brings the world position up to date and, unless the instance is
    // culled by its zone, draws the render item in the bone's frame or the instance's rotation. The render
    // item starts again for the next layer.
    virtual void RenderLayer(Effect& instance, EffectRenderItem& item, const Matrix* boneMatrix,
                             EffectFrameContext& context, EffectLayerState& layer, float frameTime);
    // Queues a sound for the end of the update.
    void QueueSound(const EffectSoundRequest& request);
    size_t GetQueuedSoundCount() const { return m_sounds.size(); }
    // The renderer's effect state around effect drawing, immediate or not.
    void BeginEffectDrawing(bool immediate);
    void EndEffectDrawing(bool immediate);

    // Releases.

    void ReleaseSpooled(Effect* instance);
    void ReleaseByParent(MeshSequence* parent);
    void ReleaseAll();

    // Settings.

    void SetPoolLimits(int32_t class2, int32_t class1, int32_t class0);
    void SetTimeScale(float scale) { m_timeScale = scale; }
    float GetTimeScale() const { return m_timeScale; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }

    // Effect zones: at most kMaxZones; false when full. Removing a key that is not there does nothing.
    bool AddZone(int32_t key, const Vector3d& centre, float radius);
    void RemoveZone(int32_t key);
    void ClearZones();
    int GetZoneCount() const { return m_zoneCount; }
    // The zone of the key, or null.
    EffectZone* FindZone(int32_t key);
    const EffectZone& GetZone(int index) const { return m_zones[index]; }
    // The zone that holds the viewer, or null.
    const EffectZone* GetViewerZone() const { return m_viewerZone; }
    // The viewer's zone becomes the first enabled zone that holds the point, or none.
    void SetViewerPosition(const Vector3d& point);
    // With a viewer zone: a point outside it; without one: a point inside any enabled zone.
    bool IsCulledByZone(const Vector3d& point) const;

    // Counts and statistics.

    // Instances in use in pools 0 to 2.
    virtual int GetLiveEffectCount() const;
    virtual int32_t GetRunningEffectCount(int list) const;
    // The first statistics word.
    virtual int32_t GetEffectBytes() const { return m_statistics[0]; }
    int32_t GetStatistic(int index) const { return index >= 0 && index < 2 ? m_statistics[index] : 0; }
    // Counters any code may add to during a frame; UpdateAll moves them into the statistics words.
    static inline int32_t s_frameCounters[2] = {0, 0};

    const ObjectPool<EffectReference>& GetPool(int index) const { return m_pools[index]; }
    int32_t GetPoolLimit(int poolClass) const { return m_limits[poolClass]; }
    EffectCollisionSet* GetCollisionSet() const { return m_collisionSet; }
    // The build generator's next value, 0..32767.
    int NextBuildRandom();

private:
    void Begin(InternedName name);
    // The creation behind ExecuteEffector; with a target, the one-instance form of CreateEffectWithTarget.
    Effect* Create(Effector* definition, const Vector3d& position, const int32_t angles[3],
                   MeshSequence* parent, int32_t bone, RaytraceTask* surface, bool spooled,
                   const Vector3d* target);
    // Zone and distance tests of a finite creation; false refuses it.
    bool PassesPlacementTests(const Effector& definition, const Vector3d& point) const;
    // Takes a reference from the class's pool chain, or null.
    EffectReference* TakeReference(bool spooled, int32_t poolClass, int& pool);
    void PurgeClassZero();
    // Releases the instance and gives its reference back.
    void ReleaseReferenced(int pool, EffectReference* reference);
    void PlaySounds(const Vector3d& camera);
    void FreeBlocks();

    uint8_t m_enabled = 1;
    Effector* m_open = nullptr;
    std::map<InternedName, Effector*> m_definitions;
    AsciiDatabase* m_list = nullptr;
    int m_replayDepth = 0;

    ObjectPool<EffectReference> m_pools[kPools];
    int32_t m_limits[3] = {200, 1000, 200}; // by class
    float m_lastPurge = -1.0e9f;
    EffectBlock m_blocks[kSizeClasses][kBlocksPerClass];
    EffectCollisionSet* m_collisionSet = nullptr;

    int m_zoneCount = 0;
    EffectZone m_zones[kMaxZones];
    const EffectZone* m_viewerZone = nullptr;
    Vector3d m_viewerPoint;

    std::vector<EffectSoundRequest> m_sounds;
    int32_t m_statistics[2] = {0, 0};
    float m_timeScale = 1.0f;
    uint32_t m_buildRandom = 0;
};
