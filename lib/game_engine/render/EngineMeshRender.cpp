// The engine's mesh draw queue: queueing by render class, the opaque, sorted and overlay flushes, deformed
// batch registration and the transient rings.
#include "game_engine/render/EngineMeshRender.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/render/DeformDeferredList.h"
#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include <algorithm>
#include <cmath>

// m_matrices is the pointer in use either way; m_heapMatrices is set only for the heap fallback,
// and the destructor reads it to tell who owns the array.
EngineMeshRender::EngineMeshRender()
{
    if (MyMem* memory = MyMem::Get())
        m_matrices = memory->NewArray<Matrix, MyMemKind::Matrix>(kMatrixCount);
    if (!m_matrices) {
        m_heapMatrices = std::make_unique<Matrix[]>(kMatrixCount);
        m_matrices = m_heapMatrices.get();
    }
    for (int32_t i = 0; i < kMatrixCount; ++i)
        m_matrices[i].SetIdentity();
}

EngineMeshRender::~EngineMeshRender()
{
    // A heap array is freed by its unique_ptr, so only one that came from the memory manager is
    // handed back here.
    if (!m_heapMatrices && m_matrices)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(m_matrices);
}

// For an offset of (3, 4, 0) the squared distance is 25, which gives 25 * 256 = 6400, and a
// material sort key of 2 makes it 6402. Distance decides first and the material's key separates
// sections at equal distance.
int32_t EngineMeshRender::SortKey(const Material& keyMaterial, const Matrix* transform,
                                  const Vector3d& camera)
{
    if (keyMaterial.flags & Material::kExplicitSort)
        return keyMaterial.sortKey;
    double squared = 0.0;
    if (transform) {
        const double dx = double(camera.x) - transform->m[3][0];
        const double dy = double(camera.y) - transform->m[3][1];
        const double dz = double(camera.z) - transform->m[3][2];
        squared = dx * dx + dy * dy + dz * dz;
    }
    // The comparison comes before the rounding, so a huge distance never reaches llround. The
    // limit is 8,388,607, a distance of about 2,896 units.
    int64_t r = squared < double(kMaxKeyDistance) ? std::llround(squared) : kMaxKeyDistance;
    if (r > kMaxKeyDistance)
        r = kMaxKeyDistance;
    // At the limit the shifted part is 2,147,483,392, so a sort key of up to 255 just reaches the
    // largest int32_t. A larger one would spill into the distance bits.
    const uint32_t key = (static_cast<uint32_t>(r) << 8) + static_cast<uint32_t>(keyMaterial.sortKey);
    return static_cast<int32_t>(key);
}

void EngineMeshRender::Fill(MeshRenderEntry& entry, MeshSection* section, const Matrix* transform,
                            Material* material, CustomMaterial* override) const
{
    entry.section = section;
    entry.transform = transform;
    entry.material = material;
    entry.customMaterial = override;
    // Keeps the address of the slot, not the lighting in it; Draw reads the slot at flush time.
    // The next link and the sort key are left to the caller.
    entry.lightingSlot = lightingSlot;
}

void EngineMeshRender::Queue(MeshSection* section, const Matrix* transform, Material* material,
                             CustomMaterial* override)
{
    if (!section || !material)
        return;
    if (material->surfaceType == kLandingZone && !(switches & kAdmitLandingZone))
        return;
    // A variant decides the pipeline and the sort key, but the entry still records the material
    // that was passed in.
    Material& keyMaterial = material->variant ? *material->variant : *material;
    switch (keyMaterial.GetEffectivePipeline(override)) {
    case Material::kOpaque:
    case Material::kDynamesh: {
        // The slot is free because a full list is flushed as soon as its last entry is added. The
        // sorted and overlay lists below keep the same rule.
        MeshRenderEntry& entry = m_entries[m_entryCount];
        Fill(entry, section, transform, material, override);
        // An old stamp means the material's list head dates from an earlier flush and points at
        // reused entries, so a new list is started and the material is listed once.
        if (material->queueStamp != m_flushGeneration) {
            material->queueStamp = m_flushGeneration;
            entry.next = nullptr;
            m_queuedMaterials[m_materialCount++] = material;
        } else {
            // New entries go in at the head, so sections A, B, C of one material are drawn as C,
            // B, A.
            entry.next = material->queueHead;
        }
        material->queueHead = &entry;
        if (++m_entryCount == kMaxEntries)
            Flush();
        break;
    }
    case Material::kAlphaSort: {
        MeshRenderEntry& entry = m_sortedEntries[m_sortedCount];
        m_sortedOrder[m_sortedCount] = &entry;
        Fill(entry, section, transform, material, override);
        entry.next = nullptr;
        const RenderCore* core = RenderCore::Get();
        // The key is fixed at queueing time, from the camera and transform as they are now; later
        // changes to either do not alter the order.
        entry.sortKey = SortKey(keyMaterial, transform, core ? core->GetCameraOrigin() : Vector3d{});
        if (++m_sortedCount == kMaxSorted)
            FlushSorted();
        break;
    }
    case Material::kAlphaBlend: {
        // Overlay sections arriving while the overlay is closed are dropped, not kept for later.
        if (!overlayOpen)
            return;
        MeshRenderEntry& entry = m_overlayEntries[m_overlayCount];
        Fill(entry, section, transform, material, override);
        entry.next = nullptr;
        if (++m_overlayCount == kMaxOverlay)
            Flush();
        break;
    }
    default:
        break;
    }
}

void EngineMeshRender::Place(const MeshRenderEntry& entry)
{
    if (!entry.section->vertexBuffer)
        if (RenderCore* core = RenderCore::Get())
            core->GetVertexBufferMap().PlaceSection(*entry.section);
}

void EngineMeshRender::Draw(const MeshRenderEntry& entry)
{
    ++m_drawnThisFrame;
    if (RenderCore* core = RenderCore::Get())
        core->DrawSection(entry.transform, entry.lightingSlot ? *entry.lightingSlot : nullptr, entry.material,
                          entry.customMaterial, *entry.section);
}

// Draws the rigid sections, then the deformed runs, then the overlay on top. The translucent list
// is not touched; that is left to FlushSorted.
void EngineMeshRender::Flush()
{
    RenderCore* core = RenderCore::Get();
    if (m_materialCount != 0) {
        PerformanceMonitor* monitor = PerformanceMonitor::Get();
        if (monitor)
            monitor->StartTimer(PT_RIGID);
        // Sections get their vertex buffers in a pass of their own, so no placement falls between
        // two draws.
        for (int32_t m = 0; m < m_materialCount; ++m)
            for (const MeshRenderEntry* entry = m_queuedMaterials[m]->queueHead; entry; entry = entry->next)
                Place(*entry);
        for (int32_t m = 0; m < m_materialCount; ++m)
            for (const MeshRenderEntry* entry = m_queuedMaterials[m]->queueHead; entry; entry = entry->next)
                Draw(*entry);
        if (monitor)
            monitor->StopTimer(PT_RIGID);
        m_entryCount = 0;
        m_materialCount = 0;
    }
    if (m_deformBatchCount != 0) {
        const int32_t count = m_deformBatchCount;
        m_deformBatchCount = 0;
        for (int32_t i = 0; i < count; ++i)
            m_deformBatches[i]->FlushRun();
    }
    // Makes the stamps of all registered batches out of date, so they can register again.
    ++m_deformGeneration;
    if (m_overlayCount != 0) {
        if (core)
            core->PushRenderState(RS_ALPHA, RS_ZWRITE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5,
                                  6);
        for (int32_t i = 0; i < m_overlayCount; ++i)
            Draw(m_overlayEntries[i]);
        if (core)
            core->PopRenderState();
        m_overlayCount = 0;
    }
    // Retires the materials' list heads without visiting them. Without this step, the next Queue
    // would link new entries to the ones just drawn.
    ++m_flushGeneration;
}

void EngineMeshRender::SortFarthestFirst(MeshRenderEntry** order, int32_t count)
{
    if (count > 1)
        std::sort(order, order + count,
                  [](const MeshRenderEntry* a, const MeshRenderEntry* b) { return a->sortKey > b->sortKey; });
}

void EngineMeshRender::FlushSorted()
{
    if (m_sortedCount != 0) {
        RenderCore* core = RenderCore::Get();
        PerformanceMonitor* monitor = PerformanceMonitor::Get();
        if (monitor)
            monitor->StartTimer(PT_ALPHA);
        if (core) {
            // The flag and the render state cover exactly this pass and are both undone after the
            // last draw.
            core->passFlags |= RenderCore::kSortedPass;
            core->PushRenderState(RS_ALPHA, RS_ZWRITE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5,
                                  6);
        }
        // Sorts the pointers in m_sortedOrder, while the entries stay where they are.
        SortFarthestFirst(m_sortedOrder, m_sortedCount);
        for (int32_t i = 0; i < m_sortedCount; ++i)
            Place(*m_sortedOrder[i]);
        for (int32_t i = 0; i < m_sortedCount; ++i)
            Draw(*m_sortedOrder[i]);
        if (core) {
            core->PopRenderState();
            core->passFlags &= ~RenderCore::kSortedPass;
        }
        if (monitor)
            monitor->StopTimer(PT_ALPHA);
        m_sortedCount = 0;
    }
    // Runs even when no section was sorted, so deferred deformed instances do not depend on the
    // translucent list having entries.
    DeformDeferredList::Flush();
}

void EngineMeshRender::RegisterDeformBatch(DynamicMeshUnlitVertex* batch)
{
    // A batch is listed once per generation however often it is registered. Its stamp starts at -1
    // and the generation at 0, so the first registration goes through.
    if (!batch || batch->registrationStamp == m_deformGeneration)
        return;
    batch->registrationStamp = m_deformGeneration;
    if (m_deformBatchCount < kMaxDeformBatches)
        m_deformBatches[m_deformBatchCount++] = batch;
    // Registering the 512th batch flushes them all, this one included, which leaves room for the
    // next.
    if (m_deformBatchCount == kMaxDeformBatches)
        FlushDeformBatches();
}

void EngineMeshRender::FlushDeformBatches()
{
    const int32_t count = m_deformBatchCount;
    m_deformBatchCount = 0;
    for (int32_t i = 0; i < count; ++i)
        m_deformBatches[i]->FlushRun();
    ++m_deformGeneration;
}

Matrix* EngineMeshRender::NextMatrix()
{
    if (m_matrixNext == kMatrixCount) {
        // Entries queued this frame may point at the matrices about to be handed out again.
        Flush();
        // Flush leaves the translucent entries queued, and they may point into the ring too, so
        // both calls are needed before it restarts.
        FlushSorted();
        m_matrixNext = 0;
    }
    // The matrix still holds whatever its last user wrote, so the caller must fill it in
    // completely.
    return &m_matrices[m_matrixNext++];
}

CustomMaterial* EngineMeshRender::NextCustomMaterial()
{
    // The record is not cleared either, and the 101st call hands out the first one again.
    CustomMaterial* record = &m_customMaterials[m_customMaterialNext];
    if (++m_customMaterialNext == kCustomMaterialCount)
        m_customMaterialNext = 0;
    return record;
}
