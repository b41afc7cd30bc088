// One captured flora mesh per mesh name, captured on first request and kept for the life of the cache.
#pragma once

#include "utils/InternedName.h"
#include "vlengine/FloraMesh.h"

#include <map>
#include <memory>

class WorldEngine;

class FloraMeshCache {
public:
    explicit FloraMeshCache(WorldEngine* engine) : m_engine(engine) {}

    // The process's cache (made and destroyed by the ground cover), or null.
    static FloraMeshCache* Instance();
    static void SetInstance(FloraMeshCache* cache);

    // The cached mesh, or one captured now and kept (also when the capture finds nothing: it is then empty).
    FloraMesh* Get(InternedName name);
    size_t Size() const { return m_meshes.size(); }

private:
    WorldEngine* m_engine;
    std::map<InternedName, std::unique_ptr<FloraMesh>> m_meshes;
};
