// The registered vertex buffer manager.
#include "game_engine/mesh/VertexBufferManager.h"

namespace {

VertexBufferManager* g_manager = nullptr;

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
