// Path extraction from building meshes and the path-following cursor.
#include "vlclient/game/BuildingPathManager.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/model/Building.h"
#include "vlengine/WorldEngine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double kUnitsPerRadian = 2607.5945;

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

BuildingPathManager& BuildingPathManager::Instance()
{
    static BuildingPathManager manager;
    return manager;
}

// Rebuilds the whole list, so indices obtained before the call no longer apply. Buildings without
// a definition, a mesh system or a positive path count are skipped and use up no numbers.
void BuildingPathManager::ExtractPaths(const std::vector<PathBuilding>& buildings, WorldEngine& engine,
                                       const std::string& listingPath)
{
    // A cursor on the last zone's paths leads nowhere in this one.
    m_paths.clear();
    ClearCursor();
    int32_t counter = -1;
    std::FILE* listing = listingPath.empty() ? nullptr : std::fopen(listingPath.c_str(), "w+");
    for (const PathBuilding& entry : buildings) {
        GameObject* object = entry.object;
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeBuilding) || entry.definition == nullptr ||
            entry.meshSystem == nullptr || entry.definition->numpaths <= 0)
            continue;
        const BuildingProperties& definition = *entry.definition;
        Matrix rotation;
        MatrixFromAngles16(rotation, object->mOrientation);
        // These buildings keep the final point of every path; for the others it is dropped after
        // the scan.
        const bool keepLast = std::strstr(definition.name.Text(), "tech_plant") != nullptr;
        std::vector<int32_t> indices;
        for (int32_t i = 1; i <= definition.numpaths; ++i) {
            auto path = std::make_unique<Path>();
            // Point names end with a three-digit number: no mesh names a thousandth point.
            for (int32_t h = 1; h <= 999; ++h) {
                char partName[256];
                // Path 2, point 7 of a prefix "door" is looked up as "door_02_007".
                std::snprintf(partName, sizeof(partName), "%s_%02d_%03d", definition.substringforpath.Text(),
                              i, h);
                Vector3d local;
                int32_t angles[3] = {0, 0, 0};
                // The first name the mesh lacks ends the path, so points numbered after a gap are
                // not read.
                if (!engine.LocateMeshSystemPosition(entry.meshSystem, InternedName(partName), local, angles))
                    break;
                Vector3d world;
                // The mesh gives the point in the building's own space: rotate first, then add the
                // building's position. Swapping the two would rotate the position as well.
                rotation.TransformPoint(local, world);
                world.x += object->mPosition.x;
                world.y += object->mPosition.y;
                world.z += object->mPosition.z;
                path->push_back(world);
            }
            if (!keepLast && !path->empty())
                path->pop_back();
            // Counts in step with the push_back below, so the number is the path's index in the
            // list. A path with no points is stored too, which keeps the two aligned.
            ++counter;
            indices.push_back(counter);
            if (listing != nullptr)
                std::fprintf(listing, "Path #%3d, bldg #%5d\n", counter, object->GetGuid());
            m_paths.push_back(std::move(path));
        }
        // The kind check at the top of the loop is what makes this cast valid.
        static_cast<Building*>(object)->AddPathIndices(indices);
    }
    if (listing != nullptr)
        std::fclose(listing);
}

// Gives null for an index out of range, including the -1 of a cleared cursor; the other lookups
// rely on this.
const BuildingPathManager::Path* BuildingPathManager::PathAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return nullptr;
    return m_paths[static_cast<size_t>(index)].get();
}

// Compares squared distances to one end of each path, skipping empty paths and the excluded index.
// On a tie the lower index wins. With no candidate it returns -1 and leaves the largest float in
// distanceSquared.
int32_t BuildingPathManager::FindNearestPath(bool useFirstPoint, const Vector3d& position,
                                             float& distanceSquared, int32_t excluded) const
{
    distanceSquared = std::numeric_limits<float>::max();
    int32_t best = -1;
    for (int32_t i = 0; i < GetPathCount(); ++i) {
        const Path* path = PathAt(i);
        if (i == excluded || path == nullptr || path->empty())
            continue;
        const float distance = DistanceSquared(position, useFirstPoint ? path->front() : path->back());
        if (distance < distanceSquared) {
            distanceSquared = distance;
            best = i;
        }
    }
    return best;
}

int32_t BuildingPathManager::GetPointCount(int32_t index) const
{
    const Path* path = PathAt(index);
    return path != nullptr ? static_cast<int32_t>(path->size()) : 0;
}

// True means the path exists, not that it has points: for an empty path the output is left as it
// was.
bool BuildingPathManager::GetFirstPoint(int32_t index, Vector3d& out) const
{
    const Path* path = PathAt(index);
    if (path == nullptr)
        return false;
    if (!path->empty())
        out = path->front();
    return true;
}

bool BuildingPathManager::GetLastPoint(int32_t index, Vector3d& out) const
{
    const Path* path = PathAt(index);
    if (path == nullptr)
        return false;
    if (!path->empty())
        out = path->back();
    return true;
}

bool BuildingPathManager::GetPoint(int32_t index, int32_t point, Vector3d& out) const
{
    const Path* path = PathAt(index);
    if (path == nullptr || point < 0 || static_cast<size_t>(point) >= path->size())
        return false;
    out = (*path)[static_cast<size_t>(point)];
    return true;
}

bool BuildingPathManager::BeginPath(int32_t index, bool forward)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return false;
    m_currentPath = index;
    m_forward = forward;
    if (forward) {
        // Going forward, the follower first heads for point 0 itself; Step turns to point 1 once
        // that is reached.
        m_approachFirst = true;
        m_currentPoint = 0;
        m_nextPoint = 1;
        return true;
    }
    const Path* path = PathAt(index);
    if (path == nullptr)
        return false;
    // Backward over five points starts with current 4 and next 3.
    m_currentPoint = static_cast<int32_t>(path->size()) - 1;
    m_nextPoint = static_cast<int32_t>(path->size()) - 2;
    return true;
}

void BuildingPathManager::ClearCursor()
{
    m_currentPath = -1;
    m_currentPoint = -1;
    m_nextPoint = -1;
}

// Returns true only on the call that reaches the path's end, which clears the cursor and leaves
// outAngles unwritten. False covers both still travelling and having no usable cursor, and in the
// latter case outAngles is untouched too.
bool BuildingPathManager::Step(const Vector3d& position, const int32_t angles[3], int32_t maxTurn,
                               float reachSquared, int32_t outAngles[3], float lookahead)
{
    const Path* path = PathAt(m_currentPath);
    Vector3d p;
    Vector3d q;
    if (m_currentPath == -1 || m_currentPoint == -1 || m_nextPoint == -1 || path == nullptr ||
        !GetPoint(m_currentPath, m_currentPoint, p) || !GetPoint(m_currentPath, m_nextPoint, q))
        return false;
    const int32_t count = static_cast<int32_t>(path->size());
    if (m_approachFirst)
        q = p;
    // Pushes the target beyond the last point along the final segment: from (0,0,0) to (10,0,0)
    // with a lookahead of 2 it becomes (12,0,0). While the first point is still being approached p
    // equals q, so the length is zero and nothing moves.
    if (m_forward && m_nextPoint == count - 1) {
        const float dx = q.x - p.x;
        const float dy = q.y - p.y;
        const float dz = q.z - p.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (length > 0.0f) {
            q.x += lookahead * dx / length;
            q.y += lookahead * dy / length;
        }
    }
    // Arrival is judged in the horizontal plane, so a height difference doesn't hold the cursor
    // back.
    const float hx = position.x - q.x;
    const float hy = position.y - q.y;
    if (hx * hx + hy * hy <= reachSquared) {
        if (m_approachFirst) {
            m_approachFirst = false;
        } else {
            m_currentPoint = m_nextPoint;
            m_nextPoint += m_forward ? 1 : -1;
            // With four points going forward, moving on to point 3 ends the path. This must come
            // before the lookup below, as there is no next point left to fetch.
            if ((m_forward && m_currentPoint == count - 1) || (!m_forward && m_currentPoint == 0)) {
                ClearCursor();
                return true;
            }
        }
        if (!GetPoint(m_currentPath, m_nextPoint, q))
            return false;
    }
    float dx = q.x - position.x;
    float dy = q.y - position.y;
    float dz = q.z - position.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
        dz /= length;
    } else {
        dx = dy = dz = 0.0f;
    }
    outAngles[0] = 0;
    // The direction is unit length, so dz is the sine of the climb; a target above gives a
    // negative value.
    outAngles[1] = static_cast<int32_t>(std::lround(std::asin(dz) * -kUnitsPerRadian));
    // The mask wraps negative angles into 0 to 16383: a quarter turn of -4096 becomes 12288.
    const int32_t heading = static_cast<int32_t>(std::lround(std::atan2(dy, dx) * kUnitsPerRadian)) & 0x3FFF;
    int32_t turn = heading - angles[2];
    // Takes the shorter way round: heading 16000 from a current 200 differs by 15800, which
    // becomes -584.
    if (turn > 8192)
        turn -= 16384;
    else if (turn < -8192)
        turn += 16384;
    // Unlike the pitch above, this is a change relative to the current heading, limited to maxTurn
    // either way.
    outAngles[2] = turn < -maxTurn ? -maxTurn : (turn > maxTurn ? maxTurn : turn);
    return false;
}

void BuildingPathManager::GetCursor(int32_t& path, bool& forward, int32_t& currentPoint,
                                    int32_t& nextPoint) const
{
    path = m_currentPath;
    forward = m_forward;
    currentPoint = m_currentPoint;
    nextPoint = m_nextPoint;
}

// Current point index over the point count: at point 5 of 10 it gives 0.5. Going backward the
// value falls. Without a current path it is 0.
float BuildingPathManager::GetProgress() const
{
    const int32_t count = GetPointCount(m_currentPath);
    if (m_currentPath == -1 || count == 0)
        return 0.0f;
    return static_cast<float>(m_currentPoint) / static_cast<float>(count);
}

void BuildingPathManager::DrawPath(WorldEngine& engine, const Path& path) const
{
    // Marks the point Step is steering for, by the same choice of current or next. A cleared
    // cursor holds -1 in both, which matches no point.
    const int32_t highlighted = m_approachFirst ? m_currentPoint : m_nextPoint;
    for (size_t i = 0; i < path.size(); ++i)
        engine.DebugSphere(path[i], 0.25f, static_cast<int32_t>(i) == highlighted ? 0xFFFF0000u : 0xFFFFFFFFu,
                           0.1f);
}

void BuildingPathManager::DrawCurrentPath(WorldEngine& engine) const
{
    if (const Path* path = PathAt(m_currentPath))
        DrawPath(engine, *path);
}

void BuildingPathManager::DrawAllPaths(WorldEngine& engine) const
{
    for (const auto& path : m_paths)
        if (path != nullptr)
            DrawPath(engine, *path);
}
