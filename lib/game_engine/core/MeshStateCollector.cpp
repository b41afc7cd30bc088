// The mesh-state collector of the engine's look-up by mesh-system name.
#include "game_engine/core/MeshStateCollector.h"

#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"

// Gathers the handles of offered mesh states whose item carries one wanted name; the object is
// shared, so each look-up starts with Reset.
MeshStateCollector& MeshStateCollector::Get()
{
    static MeshStateCollector collector;
    return collector;
}

void MeshStateCollector::Reset(InternedName wanted)
{
    m_wanted = wanted;
    m_count = 0;
}

void MeshStateCollector::OnMeshState(MeshState* state)
{
    // Once full, later matches are dropped silently.
    if (m_count >= kCapacity || !state || !state->item)
        return;
    if (!(state->item->baseName == m_wanted))
        return;
    m_states[m_count++] = state->GetHandle();
}
