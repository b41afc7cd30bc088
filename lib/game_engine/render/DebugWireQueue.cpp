// The installed debug wire queue.
#include "game_engine/render/DebugWireQueue.h"

namespace {

DebugWireQueue* g_queue = nullptr;

} // namespace

DebugWireQueue* DebugWireQueue::Get()
{
    return g_queue;
}

DebugWireQueue* DebugWireQueue::Install(DebugWireQueue* queue)
{
    DebugWireQueue* previous = g_queue;
    g_queue = queue;
    return previous;
}
