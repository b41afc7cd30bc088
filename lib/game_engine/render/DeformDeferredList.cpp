// The list of batches with deferred translucent deformed instances.
#include "game_engine/render/DeformDeferredList.h"

#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/RenderCore.h"

namespace {

// Gathers batches with deferred work and replays them together under one pushed render state. Add
// compares a batch's stamp with the list's to skip duplicates without searching; the list holds
// plain pointers, so a batch must stay alive until Flush.
struct DeferredBatches {
    int32_t stamp = 1;
    int32_t count = 0;
    DynamicMeshUnlitVertex* batches[DeformDeferredList::kMaxBatches] = {};
} g_list;

} // namespace

void DeformDeferredList::Add(DynamicMeshUnlitVertex& batch)
{
    if (batch.deferredStamp == g_list.stamp)
        return;
    batch.deferredStamp = g_list.stamp;
    if (g_list.count < kMaxBatches)
        g_list.batches[g_list.count++] = &batch;
}

void DeformDeferredList::Flush()
{
    if (g_list.count == 0)
        return;
    RenderCore* core = RenderCore::Get();
    if (core)
        core->PushRenderState(RS_ALPHA, RS_ZWRITE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    for (int32_t i = 0; i < g_list.count; ++i)
        g_list.batches[i]->FlushDeferred();
    if (core)
        core->PopRenderState();
    // Raising the stamp makes every listed batch's mark out of date at once, so each can be added
    // again without being touched here.
    g_list.count = 0;
    ++g_list.stamp;
}

int32_t DeformDeferredList::GetCount()
{
    return g_list.count;
}

int32_t DeformDeferredList::GetStamp()
{
    return g_list.stamp;
}
