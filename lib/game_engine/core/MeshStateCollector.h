// The receiver that keeps the mesh states of the objects quadtree placing one mesh system.
#pragma once

#include "game_engine/spatial/QuadTree.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;
class MeshState;

// Keeps the handle of each offered state whose item places the wanted mesh system (the interned names
// compared as pointers), up to kCapacity; the rest are dropped.
class MeshStateCollector final : public MeshStateReceiver {
public:
    static constexpr int32_t kCapacity = 2048;

    // The one collector the engine's look-up shares, made wanting "null" on first use.
    static MeshStateCollector& Get();

    // Wants the name from now on and forgets what was kept.
    void Reset(InternedName wanted);
    void OnMeshState(MeshState* state) override;

    InternedName GetWanted() const { return m_wanted; }
    int32_t GetCount() const { return m_count; }
    // The kept handles; null when there are none.
    EngineHandle* const* GetStates() const { return m_count > 0 ? m_states : nullptr; }

private:
    MeshStateCollector() = default;

    InternedName m_wanted{"null"};
    int32_t m_count = 0;
    EngineHandle* m_states[kCapacity] = {};
};
