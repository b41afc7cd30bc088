// The flora mesh cache.
#include "vlengine/FloraMeshCache.h"

namespace {

// Keeps the pointer to the process's cache, which it does not own, and captures meshes by name on
// demand.
FloraMeshCache* g_cache = nullptr;

} // namespace

FloraMeshCache* FloraMeshCache::Instance()
{
    return g_cache;
}

void FloraMeshCache::SetInstance(FloraMeshCache* cache)
{
    g_cache = cache;
}

FloraMesh* FloraMeshCache::Get(InternedName name)
{
    // Creates an empty entry for a new name. The mesh lives on the heap, so returned pointers stay
    // valid as the map grows.
    std::unique_ptr<FloraMesh>& entry = m_meshes[name];
    if (!entry) {
        entry = std::make_unique<FloraMesh>();
        entry->Capture(m_engine, name);
    }
    return entry.get();
}
