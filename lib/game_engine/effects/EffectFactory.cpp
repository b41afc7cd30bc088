// The effect system's life, its keyword lines, the lookup of definitions and the effect zones.
#include "game_engine/effects/EffectFactory.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectCollisionSet.h"
#include "game_engine/effects/EffectKeyword.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/Rand.h"
#include "utils/LeadingNumber.h"
#include "utils/LogSink.h"

// Owns the effect definitions, the storage blocks of the instances, the collision set and the
// effect zones. Keyword lines arrive through Execute: a begin line opens a definition, other lines
// are compiled into it, and an end line finishes it. FindEffector replays a section from the list
// file when a name is not known yet, which leads back into Execute and can nest. The zones decide,
// from the last viewer position, which points are culled.
EffectFactory::EffectFactory()
{
    for (int i = 0; i < kEffectKeywordCount; ++i)
        AddToken(kEffectKeywordNames[i].keyword, kEffectKeywordNames[i].id);
    if (MyMem::Get()) {
        for (int pool = 0; pool < kPools; ++pool)
            m_pools[pool].Init(kPoolCapacities[pool]);
        m_collisionSet = new EffectCollisionSet();
    }
    for (int sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass)
        for (EffectBlock& block : m_blocks[sizeClass])
            block.opBufferSize = kOpBufferSizes[sizeClass];
    m_sounds.reserve(kMaxSoundRequests);
}

EffectFactory::~EffectFactory()
{
    // Running instances are released first, while the collision set, their op buffers and their
    // definitions still exist; each later step removes something they refer to.
    if (MyMem::Get())
        ReleaseAll();
    delete m_collisionSet;
    m_collisionSet = nullptr;
    FreeBlocks();
    MyMem* memory = MyMem::Get();
    for (auto& [name, definition] : m_definitions)
        if (memory)
            memory->Delete(definition);
    m_definitions.clear();
    if (memory)
        memory->Delete(m_list);
    m_list = nullptr;
}

void EffectFactory::FreeBlocks()
{
    MyMem* memory = MyMem::Get();
    for (auto& blocks : m_blocks)
        for (EffectBlock& block : blocks) {
            if (block.unallocated)
                continue;
            // Goes over the whole capacity, not just the instances in use, since each has its own
            // op buffer. The buffers must go before the pool, as they are reached only through its
            // instances.
            for (int32_t i = 0; i < block.pool.GetCapacity(); ++i) {
                Effect* instance = block.pool.GetStorageItem(i);
                if (memory)
                    memory->Delete(instance->GetOpBuffer());
                instance->SetOpBuffer(nullptr, 0);
            }
            // Without the memory manager nothing can be handed back, so the pool is only cleared.
            if (memory)
                block.pool.Destroy();
            else
                block.pool.Clear();
            block.unallocated = true;
        }
}

bool EffectFactory::Execute(int id, int argc, const char* const* argv)
{
    switch (id) {
    case EF_BEGIN:
        // The keyword itself is argv[0], so a begin line has two entries and an execute line five:
        // keyword, name and three coordinates. Lines with another count are ignored but still
        // reported as handled.
        if (argc == 2)
            Begin(InternedName(argv[1]));
        return true;
    case EF_END:
        // The pointer is held in a local because m_open can change while Finish runs.
        if (Effector* definition = m_open) {
            // A child compiled by the trial build opens and closes its own definition; no definition is open
            // once the closing one is done.
            definition->Finish();
            m_open = nullptr;
        }
        return true;
    case EF_EXECUTE:
        if (argc == 5 && m_enabled) {
            const Vector3d point{static_cast<float>(ParseLeadingDouble(argv[2])),
                                 static_cast<float>(ParseLeadingDouble(argv[3])),
                                 static_cast<float>(ParseLeadingDouble(argv[4]))};
            if (Effector* definition = FindEffector(InternedName(argv[1]), kFiniteOnly, &point)) {
                const int32_t zero[3] = {0, 0, 0};
                ExecuteEffector(definition, point, zero, nullptr, 0, nullptr, false);
            }
        }
        return true;
    default:
        Compile(id, argc, argv);
        return true;
    }
}

void EffectFactory::Begin(InternedName name)
{
    const auto found = m_definitions.find(name);
    if (found != m_definitions.end() && found->second) {
        Effector* definition = found->second;
        if (definition->finishing) {
            // A section replayed while this definition is being closed may not pull its code away.
            LogWrite(LOG_ERROR, "EffectFactory", "Begin", "Effect %s is reopened while it is being closed",
                     name.Text());
            m_open = nullptr;
            return;
        }
        // A known name is reopened in the same object, so pointers to the definition stay valid;
        // the raised count lets their holders notice the change.
        definition->Open();
        ++definition->redefinitionCount;
        m_open = definition;
        return;
    }
    MyMem* memory = MyMem::Get();
    Effector* definition = memory ? memory->New<Effector>(name) : nullptr;
    if (!definition) {
        m_open = nullptr;
        return;
    }
    m_definitions[name] = definition;
    m_open = definition;
}

// Runs the name's section with this factory as the receiver of its lines. The list is created on
// first use; when that fails, nothing is replayed and the next call tries again.
void EffectFactory::ReplayDefinition(InternedName name)
{
    if (!m_list) {
        MyMem* memory = MyMem::Get();
        m_list = memory ? memory->New<AsciiDatabase>(kListName) : nullptr;
        if (!m_list)
            return;
    }
    // Stops definitions that name each other in a circle, which would otherwise replay without
    // end.
    if (m_replayDepth >= kMaxNestedReplays) {
        LogWrite(LOG_ERROR, "EffectFactory", "ReplayDefinition",
                 "Effect %s is nested more than %d definitions deep and is left out", name.Text(),
                 kMaxNestedReplays);
        return;
    }
    // The replayed section's ef_begin makes its own definition the open one; the one open before is put
    // back afterwards (a child compiled while its parent is being closed).
    Effector* const previous = m_open;
    ++m_replayDepth;
    m_list->ExecuteSection(name, this);
    --m_replayDepth;
    m_open = previous;
}

Effector* EffectFactory::FindEffector(InternedName name, int mode, const Vector3d* position)
{
    auto found = m_definitions.find(name);
    if (found == m_definitions.end()) {
        ReplayDefinition(name);
        // Looked up again, because the replay may have added the definition to the map; if it did
        // not, the name is unknown.
        found = m_definitions.find(name);
        if (found == m_definitions.end())
            return nullptr;
    }
    Effector* definition = found->second;
    if (!definition)
        return nullptr;
    switch (mode) {
    case kFiniteOnScreen: {
        if (definition->IsInfinite())
            return nullptr;
        const RenderCore* core = RenderCore::Get();
        // Without a position or a render core the screen test is left out and the definition is
        // accepted.
        if (position && core && !core->IsPointOnScreen(*position))
            return nullptr;
        return definition;
    }
    case kFiniteOnly:
        return definition->IsInfinite() ? nullptr : definition;
    case kInfiniteOnly:
        return definition->IsInfinite() ? definition : nullptr;
    default:
        return definition;
    }
}

int32_t EffectFactory::GetEffectorVersion(const Effector* definition)
{
    return definition ? definition->redefinitionCount : 0;
}

// Draws from a state of the factory's own, so other users of the shared random generator do not
// disturb the sequence of list picks.
int EffectFactory::NextBuildRandom()
{
    return platform::NextRand(m_buildRandom);
}

void EffectFactory::SetPoolLimits(int32_t class2, int32_t class1, int32_t class0)
{
    // The arguments come in descending class order.
    m_limits[2] = class2;
    m_limits[1] = class1;
    m_limits[0] = class0;
}

int EffectFactory::GetLiveEffectCount() const
{
    return m_pools[0].GetInUse() + m_pools[1].GetInUse() + m_pools[2].GetInUse();
}

int32_t EffectFactory::GetRunningEffectCount(int list) const
{
    return list >= 0 && list < kRunningLists ? m_pools[list].GetInUse() : 0;
}

bool EffectFactory::AddZone(int32_t key, const Vector3d& centre, float radius)
{
    if (m_zoneCount >= kMaxZones)
        return false;
    EffectZone& zone = m_zones[m_zoneCount++];
    zone.enabled = 1;
    zone.key = key;
    zone.centre = centre;
    zone.radius = radius;
    // Stored along with the radius, so code that changes a zone's radius has to update both.
    zone.radiusSquared = radius * radius;
    return true;
}

void EffectFactory::RemoveZone(int32_t key)
{
    for (int i = 0; i < m_zoneCount; ++i) {
        if (m_zones[i].key != key)
            continue;
        // The zones behind move down to keep the array dense and in order. Only the first zone
        // with the key goes.
        for (int j = i + 1; j < m_zoneCount; ++j)
            m_zones[j - 1] = m_zones[j];
        --m_zoneCount;
        // The viewer's zone is a pointer into this array and may now show a different zone or one
        // past the end, so it is worked out again.
        SetViewerPosition(m_viewerPoint);
        return;
    }
}

EffectZone* EffectFactory::FindZone(int32_t key)
{
    for (int i = 0; i < m_zoneCount; ++i)
        if (m_zones[i].key == key)
            return &m_zones[i];
    return nullptr;
}

void EffectFactory::ClearZones()
{
    m_zoneCount = 0;
    m_viewerZone = nullptr;
}

void EffectFactory::SetViewerPosition(const Vector3d& point)
{
    m_viewerPoint = point;
    // Where enabled zones overlap, the one added first becomes the viewer's.
    m_viewerZone = nullptr;
    for (int i = 0; i < m_zoneCount; ++i)
        if (m_zones[i].enabled && m_zones[i].Holds(point)) {
            m_viewerZone = &m_zones[i];
            return;
        }
}

// With the viewer in zone A, whatever A does not hold is culled, even a point in zone B. With the
// viewer in no zone, points inside an enabled zone are culled and the rest are kept. Without zones
// nothing is culled.
bool EffectFactory::IsCulledByZone(const Vector3d& point) const
{
    if (m_zoneCount == 0)
        return false;
    if (m_viewerZone)
        return !m_viewerZone->Holds(point);
    for (int i = 0; i < m_zoneCount; ++i)
        if (m_zones[i].enabled && m_zones[i].Holds(point))
            return true;
    return false;
}
