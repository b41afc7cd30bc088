// Deconstruction outlines, their effects and the sinking motion.
#include "vlengine/DeconstructionEffects.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "utils/SinCosTables.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Angle units per radian, as the outline walk rounds them.
constexpr double kUnitsPerRadian = 2607.5945;

float Cos(int32_t angle)
{
    // The mask wraps negative angles and angles past a full turn into the table, so callers
    // needn't normalise them.
    return SinCosTables::cosine[angle & SinCosTables::kMask];
}

float Sin(int32_t angle)
{
    return SinCosTables::sine[angle & SinCosTables::kMask];
}

} // namespace

// Takes the outline from a circle, from the engine's cached outline or, failing that, from the
// mesh itself, then starts one effect per outline point. The engine has to outlive this object,
// because the destructor calls it to end those effects.
DeconstructionEffects::DeconstructionEffects(WorldEngine* engine, InternedName meshName,
                                             InternedName effectorName, EngineHandle* meshSequence,
                                             const Vector3d& position, const int32_t angles[3],
                                             bool useCircle, float radius, int32_t count, float height)
    : m_engine(engine), m_meshName(meshName), m_effectorName(effectorName), m_meshSequence(meshSequence),
      m_position(position), m_angles{angles[0], angles[1], angles[2]}
{
    std::vector<Vector3d> cached;
    if (useCircle) {
        m_height = height;
        // No count gives no points rather than a division by zero.
        const int32_t step = count > 0 ? SinCosTables::kSize / count : 0;
        // A count above the table size also makes the step 0, and the step > 0 test then stops a
        // loop that would never advance.
        for (int32_t k = 0; step > 0 && k * step < SinCosTables::kSize; ++k)
            m_outline.push_back(
                {position.x + Cos(k * step) * radius, position.y + Sin(k * step) * radius, position.z});
    } else if (m_engine != nullptr && m_engine->GetAddendumOutline(meshName, cached, m_height)) {
        // Cached points are relative to the mesh, so each instance turns and moves them for
        // itself.
        PlacePoints(cached);
    } else {
        OutlineFromMesh(count);
    }

    if (m_outline.empty() || m_engine == nullptr)
        return;
    EngineHandle* effector = m_engine->FindEffector(effectorName);
    if (effector == nullptr)
        return;
    for (const Vector3d& point : m_outline)
        m_effects.push_back(m_engine->ExecuteEffector(effector, point, m_angles));
    m_engine->SurfaceEffectAlphaChange(m_meshSequence, 0, 0.2f, 0, 2, 1);
}

DeconstructionEffects::~DeconstructionEffects()
{
    if (m_engine == nullptr)
        return;
    m_engine->SurfaceEffectAlphaChange(m_meshSequence, 255, 0.001f, 0, 0, 1);
    m_engine->CancelSurfaceEffects(m_meshSequence, true);
    for (const EffectHandle& effect : m_effects)
        m_engine->TerminateEffect(effect);
}

void DeconstructionEffects::OutlineFromMesh(int32_t count)
{
    EngineHandle* mesh = m_engine != nullptr ? m_engine->LocateMeshSystem(m_meshName) : nullptr;
    if (mesh == nullptr || count <= 0)
        return;
    // The walk reports to OnMeshTriangle, which collects mesh points in m_outline; the lines below
    // rely on it having finished on return.
    m_engine->PerformCallbacks(mesh, *this);
    // The walk filled the outline with the mesh's own points.
    std::vector<Vector3d> points;
    points.swap(m_outline);
    m_height = 0.0f;
    for (const Vector3d& p : points)
        m_height = std::max(m_height, p.z);

    // Each point laid flat at its distance plus half a unit, and the farthest kept per angular sector.
    std::vector<Vector3d> sectors(static_cast<size_t>(count));
    std::vector<bool> occupied(size_t(count), false);
    for (const Vector3d& p : points) {
        // A point (3, 4, 0) has length 5 and pitch 0, so it reaches 5.5 and lies flat near (3.3,
        // 4.4). Its yaw is 0.9273 * 2607.5945 = 2418, which with 8 sectors over 16384 units falls
        // in sector 1. The cosine of the pitch pulls a point inwards the more steeply it lies
        // above or below the origin.
        const float length = std::sqrt(p.x * p.x + p.y * p.y);
        const int32_t yaw = int32_t(std::lround(std::atan2(double(p.y), double(p.x)) * kUnitsPerRadian));
        const int32_t pitch =
            int32_t(std::lround(std::atan2(double(-p.z), double(length)) * kUnitsPerRadian));
        const float reach = (length + 0.5f) * Cos(pitch);
        const Vector3d flat{reach * Cos(yaw), reach * Sin(yaw), 0.0f};
        const size_t sector = size_t(std::clamp<int64_t>(
            int64_t(count) * (yaw & SinCosTables::kMask) / SinCosTables::kSize, 0, count - 1));
        const float distance = flat.x * flat.x + flat.y * flat.y;
        if (!occupied[sector] ||
            distance > sectors[sector].x * sectors[sector].x + sectors[sector].y * sectors[sector].y) {
            sectors[sector] = flat;
            occupied[sector] = true;
        }
    }
    std::vector<Vector3d> outline;
    for (size_t s = 0; s < sectors.size(); ++s)
        if (occupied[s])
            outline.push_back(sectors[s]);
    // Stored before placing, so the engine's copy stays free of this object's position and angles,
    // and a later object with this mesh can skip the walk. Sectors without a point have been left
    // out, so there may be fewer than count.
    m_engine->SetAddendumOutline(m_meshName, outline, m_height);
    PlacePoints(outline);
}

void DeconstructionEffects::PlacePoints(const std::vector<Vector3d>& points)
{
    Matrix rotation;
    MatrixFromAngles16(rotation, EulerAngles16{m_angles[0], m_angles[1], m_angles[2]});
    m_outline.clear();
    for (const Vector3d& p : points) {
        Vector3d turned;
        rotation.TransformNormal(p, turned);
        m_outline.push_back(turned + m_position);
    }
}

void DeconstructionEffects::OnMeshTriangle(int32_t vertexFormat, const char* const*, EngineHandle*,
                                           const void* v0, const void* v1, const void* v2)
{
    if (v0 == nullptr || v1 == nullptr || v2 == nullptr)
        return;
    Vector3d corners[3];
    const void* vertices[3] = {v0, v1, v2};
    for (int i = 0; i < 3; ++i) {
        float xyz[3];
        // Each vertex begins with its position as three floats; copying the bytes needs no
        // particular type or alignment.
        std::memcpy(xyz, vertices[i], sizeof(xyz));
        corners[i] = {xyz[0], xyz[1], xyz[2]};
    }
    AddTriangle(vertexFormat, corners);
}

void DeconstructionEffects::AddTriangle(int32_t vertexFormat, const Vector3d corners[3])
{
    if (vertexFormat != kOutlineFormat)
        return;
    for (int i = 0; i < 3; ++i) {
        const Vector3d& c = corners[i];
        // Neighbouring triangles share corners, so a corner close to one already collected is
        // dropped, even one from this same triangle.
        const bool near = std::any_of(m_outline.begin(), m_outline.end(), [&c](const Vector3d& p) {
            const Vector3d d = p - c;
            return d.x * d.x + d.y * d.y + d.z * d.z < kMergeDistanceSquared;
        });
        if (!near)
            m_outline.push_back(c);
    }
}

bool DeconstructionEffects::Sink(float dt, Vector3d& out)
{
    m_elapsed += dt;
    // When time is up the result is false and out holds the unsunk position. Until then a height
    // of 4 sinks (4 + 1) * 0.2 = 1 unit per second.
    out = m_position;
    if (m_elapsed >= kSinkSeconds)
        return false;
    out.z -= m_elapsed * (m_height + 1.0f) * 0.2f;
    return true;
}
