// The registered mesh draw queue.
#include "game_engine/render/MeshRender.h"

namespace {

MeshRender* g_queue = nullptr;

} // namespace

MeshRender* MeshRender::Get()
{
    return g_queue;
}

MeshRender* MeshRender::Install(MeshRender* queue)
{
    MeshRender* previous = g_queue;
    g_queue = queue;
    return previous;
}
