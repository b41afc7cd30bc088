// The vertex-data blocks: taking and returning them, materialising their data, and the sweep of idle data.
#include "game_engine/mesh/VertexBufferManager.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "utils/LogSink.h"

namespace {

// Hands out vertex-data blocks in two stages: Allocate takes a record and counts its size, and
// Materialize gets the memory when the data is first asked for. The sweep can take unpinned data
// away again while the record stays with its owner, so a pointer from Materialize must be asked
// for anew instead of kept across frames. The manager's totals count the sizes of taken blocks,
// while the process-wide byte count follows only memory really allocated and drives the sweep.
VertexBufferManager* g_manager = nullptr;
// Bytes of block data allocated now, whichever manager the blocks came from.
int64_t g_materializedBytes = 0;

} // namespace

char* VertexBufferReference::Materialize(bool& justAllocated)
{
    justAllocated = false;
    // Stamped before the data check, so asking for data already present also restarts its idle
    // time.
    lastUse = RenderCounters::frame;
    if (data)
        return data;
    MyMem* memory = MyMem::Get();
    if (!memory || size < 0)
        return nullptr;
    data = memory->NewBuffer<MyMemKind::ScratchBuildVertexBuffer>(static_cast<size_t>(size));
    if (!data)
        return nullptr;
    g_materializedBytes += size;
    justAllocated = true;
    return data;
}

VertexBufferManager::VertexBufferManager()
{
    m_references.Init(kReferenceCount);
}

VertexBufferManager::~VertexBufferManager()
{
    m_references.BeginWalk();
    for (int32_t i = 0, n = m_references.GetInUse(); i < n; ++i)
        if (VertexBufferReference* reference = m_references.GetNext())
            FreeData(*reference);
    if (g_manager == this)
        g_manager = nullptr;
}

void VertexBufferManager::FreeData(VertexBufferReference& reference)
{
    // Without data nothing was added to the byte count, so returning here keeps additions and
    // subtractions paired.
    if (!reference.data)
        return;
    g_materializedBytes -= reference.size;
    if (MyMem* memory = MyMem::Get())
        memory->Free(reference.data);
    reference.data = nullptr;
}

VertexBufferReference* VertexBufferManager::Allocate(int32_t size, bool pinned)
{
    if (size < 0) {
        LogWrite(LOG_ERROR, "VertexBufferManager", "Allocate", "refused a block of %d bytes", size);
        return nullptr;
    }
    VertexBufferReference* reference = m_references.Acquire();
    if (!reference) {
        // Reported once: every pool that finds no block after this stays empty, and says so itself.
        if (!m_exhaustionReported)
            LogWrite(LOG_ERROR, "VertexBufferManager", "Allocate", "all %d vertex-data blocks are in use",
                     kReferenceCount);
        m_exhaustionReported = true;
        return nullptr;
    }
    reference->pinned = pinned ? 1 : 0;
    // Harmless as a frame number: the sweep skips blocks without data, and Materialize stamps the
    // frame before it allocates any.
    reference->lastUse = 0;
    reference->size = size;
    reference->data = nullptr;
    m_totalBytes += size;
    if (pinned)
        m_pinnedBytes += size;
    return reference;
}

void VertexBufferManager::Release(VertexBufferReference* reference)
{
    if (!reference)
        return;
    // The totals are settled while size and pin can still be read, before the record goes back to
    // the pool.
    m_totalBytes -= reference->size;
    if (reference->pinned)
        m_pinnedBytes -= reference->size;
    FreeData(*reference);
    m_references.Release(reference);
    // A record is free again, so the next exhaustion is logged anew.
    m_exhaustionReported = false;
}

void VertexBufferManager::Sweep()
{
    const int32_t frame = RenderCounters::frame;
    if (frame - m_lastSweep <= kSweepInterval)
        return;
    m_lastSweep = frame;
    if (g_materializedBytes <= kResidentBudget)
        return;
    m_references.BeginWalk();
    for (int32_t i = 0, n = m_references.GetInUse(); i < n; ++i) {
        VertexBufferReference* reference = m_references.GetNext();
        // At frame 1500 a block last used at 1000 stays (500 is not more than 500) and one from
        // 999 loses its data. The walk does not stop once the budget is met.
        if (reference && reference->data && !reference->pinned && frame - reference->lastUse > kIdleFrames)
            FreeData(*reference);
    }
}

int64_t VertexBufferManager::GetMaterializedBytes()
{
    return g_materializedBytes;
}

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
    VertexBufferManager* manager = memory ? memory->New<VertexBufferManager>() : nullptr;
    if (manager)
        Install(manager);
    return manager;
}
