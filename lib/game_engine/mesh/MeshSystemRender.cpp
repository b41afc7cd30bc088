// Mesh systems in use: drawing (queued, by level of detail, immediate), triangle walks, the deformed ray
// test, the segment query and the foundation points.
#include "game_engine/mesh/ClipBox.h"
#include "game_engine/mesh/Frustum.h"
#include "game_engine/mesh/LodCurve.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Triangle.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/RaytraceTask.h"

#include <cstring>

namespace {

// Built once on first use and kept, so references and pointers to it stay valid after the caller
// returns.
const Matrix& Identity()
{
    static const Matrix identity = [] {
        Matrix m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}

bool IsLodSpace(int32_t space)
{
    return space == MeshSystem::kLodSpace || (space >= MeshSystem::kLod1 && space <= MeshSystem::kLod9);
}

void RenderSections(Mesh& mesh, const Matrix* transform, CustomMaterial* custom)
{
    mesh.Render(transform, custom);
}

// The three vertex records of a triangle, copied out of the section's pool.
struct TriangleRecords {
    // Each slot takes a vertex of up to 64 bytes; the zero fill covers the rest of a slot when the
    // vertex is smaller.
    alignas(16) uint8_t bytes[3][64] = {};
    bool Fetch(MeshSection& section, uint16_t a, uint16_t b, uint16_t c)
    {
        VertexPool* pool = section.vertexPool;
        // A larger vertex would make the copy below run over its slot, so such a pool is refused
        // and the triangle is skipped by the caller.
        if (!pool || pool->GetVertexSize() > 64)
            return false;
        const uint16_t corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const void* vertex = pool->GetVertex(corners[i]);
            if (!vertex)
                return false;
            std::memcpy(bytes[i], vertex, size_t(pool->GetVertexSize()));
        }
        return true;
    }
};

} // namespace

// The portal path needs both a portal system and a state for the instance; otherwise the meshes
// are drawn one by one. custom reaches only the meshes drawn that way.
void MeshSystem::Render(const Vector3d& viewPoint, const Matrix* transform, const Matrix* secondTransform,
                        CustomMaterial* custom, int32_t pass, PortalSystemState* portalState)
{
    if (portalSystem && portalState) {
        portalSystem->Render(viewPoint, transform ? *transform : Identity(),
                             secondTransform ? *secondTransform : Identity(), pass, *portalState);
        return;
    }
    for (const auto& [meshName, mesh] : meshes)
        RenderSections(*mesh, transform ? transform : &Identity(), custom);
}

// Unlike Render, a portal system alone is enough to take the portal path; no per-instance state is
// asked for.
void MeshSystem::RenderAll(const Matrix* transform, void* portalDrawState)
{
    const Matrix& placed = transform ? *transform : Identity();
    if (portalSystem) {
        portalSystem->RenderWhole(placed, portalDrawState);
        return;
    }
    for (const auto& [meshName, mesh] : meshes)
        RenderSections(*mesh, &placed, nullptr);
}

void MeshSystem::RenderLod(const Matrix* transform, CustomMaterial* custom, MeshLodState* state)
{
    const Matrix& placed = transform ? *transform : Identity();
    LodCurve* curve = GetLodCurve();
    // Without a state to remember the level or a curve to choose it, all meshes are drawn.
    if (!state || !curve) {
        for (const auto& [meshName, mesh] : meshes)
            RenderSections(*mesh, &placed, custom);
        return;
    }
    // The level is worked out once per view change and kept in the state, so further draws under
    // the same stamp reuse it.
    if (state->viewStamp != RenderCounters::viewChanges) {
        RenderCore* core = RenderCore::Get();
        float distance = 0.0f;
        float fieldOfView = 1.0f;
        if (core) {
            const Vector3d camera = core->GetCameraOrigin();
            // The fourth row of the matrix holds the translation, which is the instance's place in
            // the world.
            const Vector3d at{placed.m[3][0], placed.m[3][1], placed.m[3][2]};
            distance = (at - camera).Length();
            float xScale = 0, nearValue = 0, farValue = 0;
            core->GetProjection(fieldOfView, xScale, nearValue, farValue);
        }
        // A distance of 50 with a scale of 2 and a field of view value of 1 asks the curve for
        // 100. Without a render core the distance stays 0.
        state->level = curve->GetLevel(distance * state->scale * fieldOfView);
        state->viewStamp = RenderCounters::viewChanges;
    }
    // A level with an empty slot draws nothing.
    if (Mesh* mesh = GetLodSlot(state->level))
        RenderSections(*mesh, &placed, custom);
}

void MeshSystem::DrawTriangleTree(const Matrix* transform)
{
    // The companion's tree is preferred; the system's own is used when there is no companion or
    // the companion has no tree.
    MeshSystemAABB* tree =
        coarseCompanion && coarseCompanion->triangleTree ? coarseCompanion->triangleTree : triangleTree;
    if (tree)
        tree->Render(transform, 0xFF00FF00, 1e-5f);
}

// Level-of-detail meshes are left out, so the receiver does not also get the reduced copies of the
// same shape. Mesh::PerformCallbacks applies the same test to each section.
void MeshSystem::PerformCallbacks(GeometryCallback& receiver)
{
    for (const auto& [meshName, mesh] : meshes)
        if (!IsLodSpace(mesh->portalSpace))
            mesh->PerformCallbacks(receiver);
}

const std::vector<Vector3d>& MeshSystem::GetFoundationPoints()
{
    if (flags & kFoundationComputed)
        return foundationPoints;
    // Set before the work, so an empty result, as with no mesh in the first slot, is also
    // remembered and not computed again.
    flags |= kFoundationComputed;
    Mesh* outside = lodTable[0];
    if (!outside)
        return foundationPoints;
    for (int32_t i = 0; i < outside->sectionCount; ++i) {
        MeshSection* section = outside->GetSection(i);
        if (!section || !section->vertexPool ||
            (section->vertexFormat != VertexFormat::kUnlit && section->vertexFormat != VertexFormat::kFat))
            continue;
        for (int32_t v = 0; v < section->vertexCount; ++v) {
            float x = 0, y = 0, z = 0;
            // Keeps vertices below a height of 1, with no lower limit. The negated form also drops
            // a z that is not a number.
            if (!section->vertexPool->GetPosition(v, x, y, z) || !(z < 1.0f))
                continue;
            bool known = false;
            // Points are told apart by exact x and y only, since the height is stored as 0: (2, 3,
            // 0.1) and (2, 3, 0.9) yield the single point (2, 3, 0).
            for (const Vector3d& point : foundationPoints)
                known = known || (point.x == x && point.y == y);
            if (!known)
                foundationPoints.push_back({x, y, 0.0f});
        }
    }
    return foundationPoints;
}

// start and end must be in the mesh system's own space, because they are compared with its bounds
// before the tree is walked.
void MeshSystem::SegmentQuery(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                              const Matrix* transform, const Matrix* instanceTransform)
{
    if ((flags & kNoTriangleTree) || !triangleTree)
        return;
    const ClipBox box({bounds[0], bounds[1], bounds[2]}, {bounds[3], bounds[4], bounds[5]});
    const int32_t startCode = box.Outcode(start, true);
    if (startCode != 0) {
        // Both ends lie beyond the same side of the box, so the segment cannot cross it.
        if (startCode & box.Outcode(end, true))
            return;
        Vector3d clippedStart, clippedEnd;
        // Clipping serves only as a rejection test; the tree below still receives the full
        // segment.
        if (box.ClipSegment(start, end, clippedStart, clippedEnd, true) == ClipBox::kRejected)
            return;
    }
    triangleTree->SegmentQuery(task, start, end, transform, instanceTransform, nullptr);
}

void MeshSystem::RayTest(RaytraceTask& task, const Matrix* worldToLocal, const Matrix* localToWorld,
                         PortalSystemState* portalState)
{
    if ((flags & kNoTriangleTree) || !triangleTree)
        return;
    Vector3d start = task.start, end = task.end;
    // A ready inverse is preferred to inverting localToWorld. With neither matrix the task's
    // points are used as they are.
    if (worldToLocal) {
        worldToLocal->TransformPoint(task.start, start);
        worldToLocal->TransformPoint(task.end, end);
    } else if (localToWorld) {
        localToWorld->InverseTransformPoint(task.start, start);
        localToWorld->InverseTransformPoint(task.end, end);
    }
    EngineHandle* before = task.hitMaterial;
    triangleTree->SegmentQuery(task, start, end, localToWorld, nullptr, nullptr);
    if (task.hitMaterial && task.hitMaterial != before) {
        // The segment is cut at the hit and the local end brought along with it, so the mesh items
        // below are tested only over the shortened part.
        task.SetEnd(task.hitPoint);
        if (localToWorld)
            localToWorld->InverseTransformPoint(task.hitPoint, end);
        else
            end = task.hitPoint;
    }
    if (localToWorld && portalState && portalSystem && portalSystem->HasMeshItems())
        portalSystem->RayTestMeshItems(task, start, end, *localToWorld, *portalState);
}

void Mesh::RenderCulled(const Matrix* transform, CustomMaterial* custom)
{
    RenderCulledPass(transform, custom, uint32_t(MeshSystem::kUndefined));
}

void Mesh::RenderCulledPass(const Matrix* transform, CustomMaterial* custom, uint32_t portalCode)
{
    for (int32_t i = 0; i < sectionCount; ++i)
        if (MeshSection* section = sections[size_t(i)])
            section->RenderCulledPass(transform, custom, portalCode);
}

void MeshSection::RenderCulled(const Matrix* transform, CustomMaterial* custom)
{
    RenderCulledPass(transform, custom, uint32_t(MeshSystem::kUndefined));
}

// Puts the section in the render queue if its box passes the visibility test. Nothing happens
// without a render core or a queue.
void MeshSection::RenderCulledPass(const Matrix* transform, CustomMaterial* custom, uint32_t portalCode)
{
    RenderCore* core = RenderCore::Get();
    MeshRender* queue = MeshRender::Get();
    if (!core || !queue)
        return;
    const Matrix& placed = transform ? *transform : Identity();
    AABB box;
    box.SetEmpty();
    // The world box encloses all eight transformed corners, so for a rotated section it is larger
    // than the section itself and the test errs towards drawing.
    for (int corner = 0; corner < 8; ++corner)
        box.GrowTransformed(placed, bounds[(corner & 1) ? 3 : 0], bounds[(corner & 2) ? 4 : 1],
                            bounds[(corner & 4) ? 5 : 2]);
    const float corners[6] = {box.minimum.x, box.minimum.y, box.minimum.z,
                              box.maximum.x, box.maximum.y, box.maximum.z};
    if (core->VisibilityTestBox(corners, portalCode, uint32_t(MeshSystem::kUndefined)) != Frustum::kOutside)
        queue->Queue(this, transform, material, custom);
}

void Mesh::RenderImmediate(const Matrix* transform, Material* overrideMaterial)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetWorldTransform(transform);
    for (int32_t i = 0; i < sectionCount; ++i)
        if (MeshSection* section = sections[size_t(i)])
            section->RenderImmediate(transform, overrideMaterial);
}

void Mesh::PerformCallbacks(GeometryCallback& receiver)
{
    for (int32_t i = 0; i < sectionCount; ++i) {
        MeshSection* section = sections[size_t(i)];
        // Sections can be level-of-detail ones even in a mesh that is not, so they are tested
        // again here. Without indices there are no triangles to walk.
        if (!section || IsLodSpace(section->portalSpace) || !section->indices)
            continue;
        EngineHandle* material = section->material ? section->material->GetHandle() : nullptr;
        section->ForEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
            TriangleRecords records;
            // The three records live only for this call; a receiver that wants to keep a vertex
            // must copy it.
            if (records.Fetch(*section, a, b, c))
                receiver.OnMeshTriangle(section->vertexFormat, &section->name, material, records.bytes[0],
                                        records.bytes[1], records.bytes[2]);
        });
    }
}

// Tests the triangles as the bones place them and records each hit that beats the best so far.
// Returns true if at least one was recorded.
bool Mesh::RayTestDeformed(RaytraceTask& task, const Matrix* bones, int32_t boneCount)
{
    const Vector3d start = task.start, end = task.end;
    const float length = (start - end).Length();
    // A segment of no length gets a stand-by direction to avoid dividing by zero; no hit can then
    // pass the length test below.
    const Vector3d direction =
        length == 0.0f ? Vector3d{1.0f, 1.0f, 1.0f} : (start - end).Scaled(1.0f / length);
    bool counted = false;
    for (int32_t i = 0; i < sectionCount; ++i) {
        MeshSection* section = sections[size_t(i)];
        if (!section || section->vertexFormat != VertexFormat::kDeform || !section->vertexPool || !bones)
            continue;
        const auto* vertices = static_cast<const DeformVertex*>(section->GetVertexData());
        if (!vertices)
            continue;
        section->ForEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
            const uint16_t indices[3] = {a, b, c};
            Vector3d corners[3];
            for (int k = 0; k < 3; ++k) {
                // The return leaves only this triangle; the walk goes on with the next.
                if (indices[k] >= section->vertexCount)
                    return;
                const DeformVertex& vertex = vertices[indices[k]];
                // A bone past the palette would read past it: the triangle is left out.
                if (vertex.firstBone >= boneCount)
                    return;
                // Each corner is moved by its first bone alone; the second bone has no part in
                // this test.
                bones[vertex.firstBone].TransformPoint({vertex.x, vertex.y, vertex.z}, corners[k]);
            }
            Vector3d hit;
            if (!Triangle::IntersectRay(corners[0], corners[1], corners[2], start, direction, hit))
                return;
            const Vector3d offset = hit - start;
            const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
            // Squared distances avoid a root: on a segment of length 10, a hit 6 away gives 36
            // against 100 and must then also beat the task's best. The negated comparisons also
            // reject values that are not numbers.
            if (!(squared < length * length) || !(squared < task.bestDistanceSquared))
                return;
            task.RecordHit(hit, squared);
            task.SetHitTriangle(corners[0], corners[1], corners[2]);
            // Cleared so that the object and instance of an earlier hit do not remain beside this
            // one.
            task.hitObject = nullptr;
            task.hitInstance = nullptr;
            task.hitMaterial = section->material ? section->material->GetHandle() : nullptr;
            task.hitMeshName = section->name;
            task.hitWords[0] = 0;
            // The bone reported is the first bone of the triangle's first corner.
            task.hitWords[1] = vertices[a].firstBone;
            counted = true;
        });
    }
    return counted;
}

void MeshSection::RenderImmediate(const Matrix* transform, Material* overrideMaterial)
{
    RenderCore* core = RenderCore::Get();
    // The override wins over the section's own material; with neither, nothing is drawn. This path
    // goes straight to the render core, with no visibility test or queue.
    Material* chosen = overrideMaterial ? overrideMaterial : material;
    if (core && chosen)
        core->DrawSection(transform, nullptr, chosen, nullptr, *this);
}

void MeshSection::WalkPositionTriangles(GeometryCallback& receiver)
{
    if (!material || !vertexPool || !indices)
        return;
    ForEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
        Vector3d corners[3];
        const uint16_t indexes[3] = {a, b, c};
        // A corner whose position cannot be read drops the whole triangle, so the receiver never
        // gets a partly filled one.
        for (int i = 0; i < 3; ++i)
            if (!vertexPool->GetPosition(indexes[i], corners[i].x, corners[i].y, corners[i].z))
                return;
        receiver.OnTriangle(material->GetHandle(), corners[0], corners[1], corners[2]);
    });
}
