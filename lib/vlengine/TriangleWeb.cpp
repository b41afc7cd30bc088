// Building and drawing the triangle web.
#include "vlengine/TriangleWeb.h"

#include "vlengine/GroundHeightCache.h"
#include "vlengine/MapQuery.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cmath>

namespace {

// Heights at or below this are taken as no ground.
constexpr float kGroundFound = 0.5f;
// The fallback search offsets run from 0 to 19 units on each axis, so a search that finds nothing
// costs 20 * 20 * 4 = 1600 height lookups.
constexpr int32_t kSearchSteps = 20;

} // namespace

TriangleWeb::TriangleWeb(MapQuery& query, WorldEngine& engine, WorldHost* host)
    : m_query(query), m_engine(engine), m_host(host)
{
}

TriangleWeb::~TriangleWeb()
{
    if (m_mesh != nullptr)
        m_engine.ReleaseMeshSystem(m_mesh);
}

void TriangleWeb::OnPrimitive8(int32_t kind, const char* const* meshName, EngineHandle* material,
                               const void* v0, const void* v1, const void* v2, float value)
{
    // Build's terrain walk calls back here for each primitive. Skipped ones are not counted, so a
    // zero count means there is nothing to draw.
    if (kind != kTerrainKind || m_mesh == nullptr)
        return;
    const void* vertices[3] = {v0, v1, v2};
    m_engine.AddQuickTri(m_mesh, vertices, kind, meshName, material, value);
    ++m_triangleCount;
}

void TriangleWeb::NewMesh()
{
    if (m_mesh != nullptr)
        m_engine.ReleaseMeshSystem(m_mesh);
    m_mesh = m_engine.CreateMeshSystem(InternedName("map00"));
    m_triangleCount = 0;
}

void TriangleWeb::Reset()
{
    NewMesh();
}

void TriangleWeb::Build(const Vector3d& centre, float radius)
{
    // The fresh mesh must exist before the walk, because OnPrimitive8 adds to m_mesh and drops
    // everything while it is null.
    NewMesh();
    m_radius = radius;
    m_radiusSquared = radius * radius;
    m_collectCentre = centre;
    m_query.CollectTerrainTriangles(*this, centre, radius);
    if (m_mesh != nullptr) {
        m_engine.CollectMeshSystem(m_mesh);
        m_engine.MapFixup(m_mesh, m_fixupX, m_fixupY);
    }
}

void TriangleWeb::Draw(const Vector3d& viewer)
{
    if (viewer.x == 0.0f && viewer.y == 0.0f && viewer.z == 0.0f)
        return;
    if (!m_heights)
        m_heights = std::make_unique<GroundHeightCache>(m_query);
    float height = m_heights->HeightAt(viewer.x, viewer.y);
    if (height < kGroundFound) {
        const float px = viewer.x - m_probePoint.x;
        const float py = viewer.y - m_probePoint.y;
        // The probe point limits the search to once per 10 units of horizontal movement while no
        // ground is known. After a success the last good height serves every later gap.
        if (m_fallbackHeight == 0.0f && px * px + py * py > 100.0f) {
            m_probePoint = viewer;
            bool found = false;
            // The first hit wins, not the nearest: an offset of 19 units in x is tried before 1
            // unit in y. The break leaves only the probe loop, so the flag ends the outer two.
            for (int32_t e = 0; e < kSearchSteps && !found; ++e) {
                for (int32_t g = 0; g < kSearchSteps && !found; ++g) {
                    const float fe = float(e);
                    const float fg = float(g);
                    const float probes[4][2] = {{viewer.x + fg, viewer.y + fe},
                                                {viewer.x + fg, viewer.y - fe},
                                                {viewer.x - fg, viewer.y + fe},
                                                {viewer.x - fg, viewer.y - fe}};
                    for (const auto& probe : probes) {
                        const float h = m_heights->HeightAt(probe[0], probe[1]);
                        if (h > kGroundFound) {
                            m_fallbackHeight = h;
                            found = true;
                            break;
                        }
                    }
                }
            }
        }
        height = m_fallbackHeight;
    } else {
        m_fallbackHeight = height;
    }

    const float above = viewer.z - height;
    if (above > 12.0f)
        return;
    // Up to 4 units above the ground the web is opaque, then it fades over 8 units: at 8 units the
    // opacity is 1 - 4 * 0.125 = 0.5.
    const float opacity = above < 4.0f ? 1.0f : 1.0f - (above - 4.0f) * 0.125f;
    if (opacity < 0.01f)
        return;
    const float bx = viewer.x - m_buildCentre.x;
    const float by = viewer.y - m_buildCentre.y;
    // The host is asked before the distance test, so a request is also taken when movement alone
    // forces the rebuild.
    const bool rebuild = m_host != nullptr && m_host->TakeTriangleWebRebuild();
    // The build centre starts a billion units away, so the first draw that gets this far builds
    // the mesh.
    if (bx * bx + by * by >= 64.0f || rebuild) {
        m_buildCentre = viewer;
        Build(viewer, kRadius);
    }
    if (m_mesh == nullptr || m_triangleCount <= 0)
        return;
    // The opacity goes in the top byte over white: 0.5 rounds to 128 and gives 0x80ffffff.
    const auto alpha = static_cast<uint32_t>(std::lround(opacity * 255.0f));
    m_engine.PushTint((alpha << 24) | 0xffffffu);
    Matrix transform;
    transform.SetIdentity();
    transform.m[3][0] = m_fixupX;
    transform.m[3][1] = m_fixupY;
    transform.m[3][2] = 0.0f;
    m_engine.RenderMeshSystem(m_mesh, transform, viewer);
    // The flush comes before the pop so that the mesh is drawn while its tint is still in force.
    m_engine.FlushMeshRender();
    m_engine.PopTint();
}
