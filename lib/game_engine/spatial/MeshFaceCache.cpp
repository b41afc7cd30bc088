// The shared face ring and query stamp.
#include "game_engine/spatial/MeshFaceCache.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/MeshFace.h"
#include "game_engine/spatial/MeshSystemAABB.h"

namespace {

// Hands out face records in turn from one array, allocated on demand, and keeps the counter that
// tells one query from the next. A tree's slot and its record's owner and faceIndex refer to each
// other, so Take and Release both have the owner forget the face before a record is reused or
// freed. The stamp doesn't depend on the ring and carries on across a Release.
MeshFace* g_ring = nullptr;
int32_t g_next = 0;
int32_t g_queryStamp = 0;

} // namespace

MeshFace* MeshFaceCache::Take()
{
    if (!g_ring) {
        MyMem* memory = MyMem::Get();
        g_ring = memory ? memory->NewArray<MeshFace>(kCapacity) : nullptr;
        g_next = 0;
        if (!g_ring)
            return nullptr;
    }
    MeshFace* face = &g_ring[g_next];
    g_next = g_next + 1 < kCapacity ? g_next + 1 : 0;
    // Without this the previous tree's slot would go on pointing at a record that now holds
    // another face.
    if (face->owner)
        face->owner->ForgetFace(face->faceIndex);
    face->owner = nullptr;
    face->faceIndex = -1;
    return face;
}

void MeshFaceCache::Release()
{
    if (!g_ring)
        return;
    for (int32_t i = 0; i < kCapacity; ++i)
        if (g_ring[i].owner)
            g_ring[i].owner->ForgetFace(g_ring[i].faceIndex);
    MyMem::Get()->Delete(g_ring);
    g_ring = nullptr;
    g_next = 0;
}

int32_t MeshFaceCache::BeginQuery()
{
    // Wraps without ever reaching -1, the stamp of a freshly filled record.
    g_queryStamp = g_queryStamp == INT32_MAX ? 0 : g_queryStamp + 1;
    return g_queryStamp;
}

int32_t MeshFaceCache::CurrentQuery()
{
    return g_queryStamp;
}

int32_t MeshFaceCache::NextPosition()
{
    return g_next;
}

bool MeshFaceCache::IsAllocated()
{
    return g_ring != nullptr;
}
