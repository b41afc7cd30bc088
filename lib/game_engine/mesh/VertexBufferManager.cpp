// The registered vertex buffer manager and the manager the engine starts with.
#include "game_engine/mesh/VertexBufferManager.h"

#include "game_engine/core/MyMem.h"

namespace {

VertexBufferManager* g_manager = nullptr;

// The manager the engine runs with until vertex pools are built: it keeps no blocks, so its sweep finds
// nothing to release.
class EmptyVertexBufferManager final : public VertexBufferManager {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Vertexbuffermanager;

    void Sweep() override {}
};

} // namespace

VertexBufferManager* VertexBufferManager::Get()
{
    return g_manager;
}

VertexBufferManager* VertexBufferManager::Install(VertexBufferManager* manager)
{
    VertexBufferManager* previous = g_manager;
    g_manager = manager;
    return previous;
}

VertexBufferManager* VertexBufferManager::Create()
{
    MyMem* memory = MyMem::Get();
    VertexBufferManager* manager = memory ? memory->New<EmptyVertexBufferManager>() : nullptr;
    if (manager)
        Install(manager);
    return manager;
}
