// A material's deformed-vertex batch: runs of instances skinned on the processor into the dynamic buffers.
#include "game_engine/render/DynamicMeshUnlitVertex.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/VertexBuffer.h"

#include <cstring>

namespace {

// (x, y, z, 1) times the matrix, row vectors with the translation in the fourth row.
inline void TransformPoint(const Matrix& m, float x, float y, float z, float out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
}

// The fourth row is left out, so a translation does not bend a direction. The result is not
// renormalized: a matrix that scales by 2 gives a normal of length 2.
inline void TransformNormal(const Matrix& m, float x, float y, float z, float out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c];
}

} // namespace

// Returns null when there is no memory manager, so the caller must allow for a missing batch. A
// batch made here goes back through Release, which hands it to the same manager.
DynamicMeshUnlitVertex* DynamicMeshUnlitVertexMaker::Create(Material* material)
{
    MyMem* memory = MyMem::Get();
    return memory ? memory->New<DynamicMeshUnlitVertex>(material) : nullptr;
}

void DynamicMeshUnlitVertexMaker::Release(DynamicMeshUnlitVertex* batch)
{
    if (MyMem* memory = MyMem::Get())
        memory->Delete(batch);
}

DynamicMeshUnlitVertex::DynamicMeshUnlitVertex(Material* owner) : material(owner)
{
    // A null owner is accepted and leaves the name at its default.
    if (owner)
        name = owner->name;
    worldMatrix.SetIdentity();
}

void DynamicMeshUnlitVertex::Append(const DeformInstance& instance)
{
    // An override applies to a whole draw call, so what is already gathered is drawn first and the
    // new instance then goes out alone. With 5 instances waiting, an override produces a run of 5
    // and then a run of 1.
    if (instance.customMaterial)
        FlushRun();
    run[runCount] = instance;
    // The vertex count is taken here, replacing the 0 that the Add methods pass. A null section
    // counts as 0 vertices and is turned away later by WriteInstance.
    run[runCount].vertexCount = instance.section ? instance.section->vertexCount : 0;
    ++runCount;
    // Flushing as soon as the 32nd instance is in keeps runCount below kRunSize on entry, which is
    // what makes the unchecked store into run valid.
    if (runCount == kRunSize || instance.customMaterial)
        FlushRun();
}

void DynamicMeshUnlitVertex::AddInstance(const Matrix* transform, MeshSection* section,
                                         uint8_t deformationFlag, CustomMaterial* override,
                                         const SkinOwner* owner)
{
    // The pointers are stored as given and the matrices are not copied, so transform, section and
    // override must stay valid until the run is flushed.
    Append({deformationFlag, transform, section, 0, override, owner});
}

void DynamicMeshUnlitVertex::AddDeferred(const Matrix* transform, MeshSection* section,
                                         uint8_t deformationFlag, CustomMaterial* override,
                                         const SkinOwner* owner)
{
    if (deferredCount < kMaxDeferred)
        deferred[deferredCount++] = {deformationFlag, transform, section, 0, override, owner};
}

void DynamicMeshUnlitVertex::FlushDeferred()
{
    if (deferredCount == 0)
        return;
    // Instances already waiting in the run are drawn first, so they do not share a run with the
    // replayed ones.
    FlushRun();
    // Replayed entries go through the run rule again; the count stays until the replay is done so that a
    // flush inside it does not lose the rest.
    const int32_t count = deferredCount;
    for (int32_t i = 0; i < count; ++i)
        Append(deferred[i]);
    // Draws the remainder that did not fill a run. Of 70 entries without overrides, Append draws
    // two runs of 32 and this call draws the last 6.
    FlushRun();
    deferredCount = 0;
}

// All checks come before the first write, so an instance that is refused leaves both buffers
// untouched and both counts at 0. The caller can then put the next instance in the same place.
bool DynamicMeshUnlitVertex::WriteInstance(const DeformInstance& instance, const Vector3d& camera,
                                           int32_t base, uint16_t* indexOut, UnlitVertex* vertexOut,
                                           int32_t& vertices, int32_t& indices) const
{
    vertices = 0;
    indices = 0;
    const MeshSection* section = instance.section;
    if (!section || !instance.transform)
        return false;
    // Compares addresses, not contents. An instance without an owner skips this test, and its
    // transform is taken as it is.
    if (instance.owner && instance.owner->GetSkinMatrices() != instance.transform)
        return false; // stale: the owner has moved on to a new skin array
    const int32_t count = instance.vertexCount;
    const bool deform = section->vertexFormat == VertexFormat::kDeform;
    const int32_t recordSize =
        deform ? static_cast<int32_t>(sizeof(DeformVertex)) : int32_t(sizeof(UnlitVertex));
    // A section past these limits would not fit even into an empty buffer, so splitting the run
    // could not help it.
    if (count > kMaxVertices || section->indexCount > kMaxIndices || count < 0 || section->indexCount < 0 ||
        (!deform && section->vertexFormat != VertexFormat::kUnlit)) {
        EngineLogPrintf(GetEngineLog(),
                        "Deformed section %s: %d vertices, %d indices, format %d: not drawn\n", section->name,
                        count, section->indexCount, section->vertexFormat);
        return false;
    }
    const void* data = const_cast<MeshSection*>(section)->GetVertexData();
    // A section without vertices may come without data. It must then have no indices either, since
    // any index would fail the range test below.
    if (count > 0 && (!data || section->vertexBytes < count * recordSize))
        return false;
    if (section->indexCount > 0 && !section->indices)
        return false;
    // Indices must stay within the section's vertices, so they never reach another instance's.
    for (int32_t i = 0; i < section->indexCount; ++i)
        if (section->indices[i] >= count)
            return false;

    if (deform) {
        const auto* in = static_cast<const DeformVertex*>(data);
        // Without an owner the array is taken to hold a single matrix, so a vertex naming any bone
        // other than 0 gets the section refused.
        const int32_t bones = instance.owner ? instance.owner->GetSkinBoneCount() : 1;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t first = in[i].firstBone;
            // With the flag at 0 the second bone is never read by the transform below, so its
            // stored value must not cause a refusal; the first bone stands in for it.
            const int32_t second = instance.deformationFlag ? in[i].secondBone : first;
            if (first >= bones || second >= bones) {
                EngineLogPrintf(GetEngineLog(), "Deformed section %s: bone %d of %d: not drawn\n",
                                section->name, first >= bones ? first : second, bones);
                return false;
            }
        }
        // The bones were checked in a pass of their own, so this loop can index the matrices
        // directly and cannot stop halfway through the output.
        for (int32_t i = 0; i < count; ++i) {
            const DeformVertex& v = in[i];
            const Matrix& b0 = instance.transform[v.firstBone];
            float p[3];
            TransformPoint(b0, v.x, v.y, v.z, p);
            if (instance.deformationFlag) {
                const Matrix& b1 = instance.transform[v.secondBone];
                float q[3];
                TransformPoint(b1, v.x, v.y, v.z, q);
                const float w = v.weight;
                // The weight belongs to the first bone and the second gets the rest. With w =
                // 0.75, p = 10 and q = 20 the result is 7.5 + 5 = 12.5.
                for (int c = 0; c < 3; ++c)
                    p[c] = w * p[c] + (1.0f - w) * q[c];
            }
            // The normal follows the first bone alone, even when the position is blended from two.
            float n[3];
            TransformNormal(b0, v.nx, v.ny, v.nz, n);
            vertexOut[i] = {p[0] - camera.x, p[1] - camera.y, p[2] - camera.z, n[0], n[1], n[2], v.u, v.v};
        }
    } else {
        const auto* in = static_cast<const UnlitVertex*>(data);
        const Matrix& t = *instance.transform;
        for (int32_t i = 0; i < count; ++i) {
            const UnlitVertex& v = in[i];
            float p[3], n[3];
            TransformPoint(t, v.x, v.y, v.z, p);
            TransformNormal(t, v.nx, v.ny, v.nz, n);
            vertexOut[i] = {p[0] - camera.x, p[1] - camera.y, p[2] - camera.z, n[0], n[1], n[2], v.u, v.v};
        }
    }
    if (base == 0) {
        std::memcpy(indexOut, section->indices, static_cast<size_t>(section->indexCount) * sizeof(uint16_t));
    } else {
        // Moves the indices past the vertices already in the buffer: index 3 with base 500 becomes
        // 503. FlushRun keeps the total at 8,000 vertices or fewer, so the sum fits 16 bits.
        for (int32_t i = 0; i < section->indexCount; ++i)
            indexOut[i] = static_cast<uint16_t>(section->indices[i] + base);
    }
    vertices = count;
    indices = section->indexCount;
    return true;
}

void DynamicMeshUnlitVertex::FlushRun()
{
    if (runCount == 0)
        return;
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (monitor)
        monitor->StartTimer(PT_DEFORM);
    RenderCore* core = RenderCore::Get();
    if (core) {
        // Read once for the whole run, because the world matrix adds back exactly what
        // WriteInstance subtracts from each vertex. Two different origins would shift the meshes.
        const Vector3d camera = core->GetCameraOrigin();
        worldMatrix.SetIdentity();
        worldMatrix.m[3][0] = camera.x;
        worldMatrix.m[3][1] = camera.y;
        worldMatrix.m[3][2] = camera.z;
        // A new pointer each time would be needed to resend; forget the world first so it is sent.
        core->SetWorldTransform(nullptr);
        core->SetWorldTransform(&worldMatrix);

        VertexBuffer* vertexBuffer = nullptr;
        IndexBuffer* indexBuffer = nullptr;
        UnlitVertex* v = nullptr;
        uint16_t* i = nullptr;
        int32_t written = 0;
        int32_t indexWritten = 0;
        // The first instance can speak for the run, since Append never lets an instance with an
        // override share one.
        CustomMaterial* override = run[0].customMaterial;
        // Steps both rings on and locks the next pair of buffers, so a batch does not overwrite
        // the pair used just before it. On failure nothing may be written or drawn.
        const auto take = [&]() {
            core->DynamicVertexRing() = (core->DynamicVertexRing() + 1) % RenderCore::kDynamicVertexBuffers;
            core->DynamicIndexRing() = (core->DynamicIndexRing() + 1) % RenderCore::kDynamicIndexBuffers;
            vertexBuffer = core->GetDynamicVertexBuffer(core->DynamicVertexRing());
            indexBuffer = core->GetDynamicIndexBuffer(core->DynamicIndexRing());
            if (!vertexBuffer || !indexBuffer)
                return false;
            v = static_cast<UnlitVertex*>(vertexBuffer->Lock());
            i = indexBuffer->Lock();
            written = 0;
            indexWritten = 0;
            if (!v || !i) {
                vertexBuffer->Unlock();
                indexBuffer->Unlock();
                return false;
            }
            return true;
        };
        // Unlocks before drawing, and also when nothing was written, so each successful take needs
        // exactly one draw to close it.
        const auto draw = [&]() {
            vertexBuffer->Unlock();
            indexBuffer->Unlock();
            if (written == 0)
                return;
            // The base stays 0 because WriteInstance has already added the offset to the indices;
            // setting it here as well would apply it twice.
            indexBuffer->baseVertex = 0;
            indexBuffer->vertexCount = written;
            indexBuffer->triangleCount = indexWritten / 3;
            vertexBuffer->stride = static_cast<int32_t>(sizeof(UnlitVertex));
            core->RenderIndexedBuffer(material, override, 0, indexBuffer, *vertexBuffer);
        };
        if (take()) {
            bool open = true;
            for (int32_t n = 0; n < runCount; ++n) {
                const DeformInstance& instance = run[n];
                // Tested before writing, so an instance is never divided between buffers. With
                // 7,900 vertices written, 100 more still fit, while 200 more would make 8,100 and
                // start a new pair.
                if (written + instance.vertexCount > kMaxVertices ||
                    indexWritten + (instance.section ? instance.section->indexCount : 0) > kMaxIndices) {
                    draw();
                    if (!take()) {
                        // There is no locked pair left to draw, so the closing draw must be
                        // skipped; the remaining instances of the run are dropped.
                        open = false;
                        break;
                    }
                }
                int32_t vertices = 0;
                int32_t indices = 0;
                // The cursors move on only after a successful write, so a skipped instance leaves
                // no gap in either buffer.
                if (WriteInstance(instance, camera, written, i, v, vertices, indices)) {
                    written += vertices;
                    indexWritten += indices;
                    v += vertices;
                    i += indices;
                }
            }
            if (open)
                draw();
        }
    }
    if (monitor)
        monitor->StopTimer(PT_DEFORM);
    // Reached with or without a renderer. Append relies on this reset, as it would otherwise write
    // past the end of run.
    runCount = 0;
}
