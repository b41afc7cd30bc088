// Locking one device vertex buffer, and the sections of a shared one: adding, removing and uploading them.
#include "game_engine/render/VertexBuffer.h"

#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/GfxResource.h"

#include <algorithm>
#include <cstring>

// Packs the vertices of many mesh sections into one device buffer and tracks its single
// outstanding lock. Adding or detaching a section only changes the list, the vertex counts and the
// dirty flag; device memory changes when Upload rewrites the whole buffer through Lock and Unlock.
// A failed device lock leaves the remembered pointer null, so a later call tries again.
void* VertexBuffer::Lock()
{
    if (locked || !device)
        return locked;
    void* bits = nullptr;
    if (platform::GfxSucceeded(device->Lock(0, 0, &bits, platform::kLockDiscard)))
        locked = bits;
    return locked;
}

void VertexBuffer::Unlock()
{
    if (!locked)
        return;
    locked = nullptr;
    if (device)
        device->Unlock();
}

// The count is clamped and stored even when nothing was locked: with a capacity of 100, 150
// becomes 100 and -1 becomes 0.
void VertexBuffer::Unlock(int32_t count)
{
    Unlock();
    usedVertices = std::clamp(count, 0, capacity);
}

void VertexBuffer::AddSection(MeshSection& section)
{
    sections.push_back(&section);
    section.vertexBuffer = this;
    // The count is remembered here so that DetachSection gives back exactly what was taken, even
    // if vertexCount changes meanwhile.
    section.bufferCount = section.vertexCount;
    usedVertices += section.bufferCount;
    freeVertices -= section.bufferCount;
    dirty = true;
}

void VertexBuffer::DetachSection(size_t index)
{
    // The section is fetched before the erase, which shifts later entries down. Its index buffer
    // stays with it.
    MeshSection& section = *sections[index];
    sections.erase(sections.begin() + static_cast<ptrdiff_t>(index));
    section.vertexBuffer = nullptr;
    usedVertices -= section.bufferCount;
    freeVertices += section.bufferCount;
    dirty = true;
}

void VertexBuffer::RemoveSection(MeshSection& section)
{
    const auto found = std::find(sections.begin(), sections.end(), &section);
    if (found != sections.end())
        DetachSection(static_cast<size_t>(found - sections.begin()));
}

void VertexBuffer::Upload()
{
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (monitor)
        monitor->StartTimer(PT_VB);
    // Counted afresh from the list. Sections of 100 and 50 vertices in a buffer of 1000 start at 0
    // and 100 and leave 850 free.
    usedVertices = 0;
    for (const MeshSection* section : sections)
        usedVertices += section->bufferCount;
    freeVertices = capacity - usedVertices;

    auto* bytes = static_cast<char*>(Lock());
    int32_t start = 0;
    for (MeshSection* section : sections) {
        const int32_t count = section->bufferCount;
        section->bufferStart = start;
        if (IndexBuffer* indices = section->indexBuffer) {
            indices->baseVertex = start;
            indices->vertexCount = count;
        }
        // Offsets are assigned even without a lock; only the copying depends on it and on the
        // section fitting.
        if (bytes && start + count <= capacity) {
            // Only the bytes the section's pool holds are copied; what it lacks stays zero.
            const size_t want = static_cast<size_t>(count) * stride;
            const void* vertices = section->GetVertexData();
            // Ten vertices of 32 bytes want 320 bytes; with 256 held, 256 are copied and 64
            // zeroed. A negative vertexBytes counts as none.
            const size_t have =
                vertices ? std::min(want, static_cast<size_t>(std::max(section->vertexBytes, 0))) : 0;
            char* destination = bytes + static_cast<size_t>(start) * stride;
            if (have > 0)
                std::memcpy(destination, vertices, have);
            std::memset(destination + have, 0, want - have);
        }
        start += count;
    }
    if (bytes) {
        Unlock();
        dirty = false;
        ++RenderCounters::uploads;
    }
    if (monitor)
        monitor->StopTimer(PT_VB);
}
