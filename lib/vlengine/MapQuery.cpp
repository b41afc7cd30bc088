// Ground heights, triangle collection and the collision world's quadtrees.
#include "vlengine/MapQuery.h"

#include "game_engine/core/EulerAngles16.h"
#include "vlengine/GroundPlane.h"
#include "vlengine/WorldEngine.h"

#include <cmath>

// Answers height and triangle questions about the ground and tells the engine which quadtrees to
// collide with. A collect call points the shared output at the caller's list while the engine
// reports triangles back through the callback, and the height functions then search that list. A
// virtual space tree, while set, takes the place of both the map object and terrain trees. The
// setters store their trees before handing them over, so trees set without an engine can be passed
// on later by a refresh.
MapQuery& MapQuery::Instance()
{
    static MapQuery instance;
    return instance;
}

MapQuery::~MapQuery() = default;

void MapQuery::OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    GroundTriangle triangle;
    triangle.corners[0] = a;
    triangle.corners[1] = b;
    triangle.corners[2] = c;
    triangle.plane = GroundPlaneFromTriangle(a, b, c);
    triangle.material = material;
    // Triangles whose normal points too little upwards are dropped here, so walls and undersides
    // never reach the lists. Without an active collect there is no output, and the triangle is
    // ignored.
    if (triangle.plane.nz > kMinimumCollectedNz && m_output != nullptr)
        m_output->push_back(triangle);
}

int32_t MapQuery::Collect(EngineHandle* tree, const Vector3d& minimum, const Vector3d& maximum,
                          std::vector<GroundTriangle>& list, int32_t flags)
{
    if (tree == nullptr || m_engine == nullptr)
        return 0;
    // The earlier output is put back afterwards, so a collect started inside another one doesn't
    // redirect the outer one's triangles.
    std::vector<GroundTriangle>* previous = m_output;
    m_output = &list;
    m_engine->GetMeshCallbacks(tree, minimum, maximum, *this, flags);
    m_output = previous;
    // The result is the size of the whole list, including entries it held before the call, because
    // collecting appends.
    return int32_t(list.size());
}

int32_t MapQuery::CollectGroundTriangles(const Vector3d& minimum, const Vector3d& maximum,
                                         std::vector<GroundTriangle>& list, int32_t flags)
{
    if (virtualSpaceTree != nullptr) {
        Collect(virtualSpaceTree, minimum, maximum, list, flags);
    } else {
        Collect(mapObjectsTree, minimum, maximum, list, flags);
        Collect(terrainTree, minimum, maximum, list, flags);
    }
    return int32_t(list.size());
}

int32_t MapQuery::CollectWaterTriangles(const Vector3d& minimum, const Vector3d& maximum,
                                        std::vector<GroundTriangle>& list)
{
    Collect(waterTree, minimum, maximum, list, 0);
    return int32_t(list.size());
}

void MapQuery::CollectTerrainTriangles(GeometryCallback& callback, const Vector3d& point, float radius)
{
    if (terrainTree == nullptr || m_engine == nullptr)
        return;
    // The box is square in x and y and reaches 100 up and down: a point at height 50 covers -50 to
    // 150. The triangles go straight to the caller's callback and skip the slope filter of
    // OnTriangle.
    const Vector3d minimum{point.x - radius, point.y - radius, point.z - 100.0f};
    const Vector3d maximum{point.x + radius, point.y + radius, point.z + 100.0f};
    m_engine->GetMeshCallbacks(terrainTree, minimum, maximum, callback, kTerrainCallbackFlags);
}

bool MapQuery::IsPointOverTriangle(const GroundTriangle& triangle, float x, float y)
{
    // Written as a negated comparison, this also rejects a normal that is not a number.
    if (!(triangle.plane.nz >= kMinimumUsedNz))
        return false;
    int crossings = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3d& a = triangle.corners[i];
        const Vector3d& b = triangle.corners[(i + 1) % 3];
        // Each edge includes its lower end and excludes its upper one, so a corner level with the
        // point isn't counted twice. A horizontal edge matches neither case, which keeps the
        // division below from dividing by zero.
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
            if (a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x)
                ++crossings;
        }
    }
    // An odd number of edges crossed to the right of the point means that it lies inside.
    return (crossings & 1) != 0;
}

float MapQuery::PlaneHeightAt(const GroundTriangle& triangle, float x, float y)
{
    return GroundPlaneHeight(triangle.plane, x, y);
}

float MapQuery::NearestPlaneHeight(const Vector3d& point, const std::vector<GroundTriangle>& list,
                                   Vector3d& normal)
{
    float best = 1.0e9f;
    const GroundTriangle* nearest = nullptr;
    float height = 0.0f;
    for (const GroundTriangle& triangle : list) {
        if (!IsPointOverTriangle(triangle, point.x, point.y))
            continue;
        const float h = PlaneHeightAt(triangle, point.x, point.y);
        const float distance = std::fabs(h - point.z);
        // Distance counts both up and down: for a point at height 10 and planes at 4 and 13, the
        // result is 13. On a tie the first triangle stays.
        if (distance < best) {
            best = distance;
            nearest = &triangle;
            height = h;
        }
    }
    // The normal is left untouched here, and HeightAt relies on that to tell missing ground from
    // ground at height 0.
    if (nearest == nullptr)
        return 0.0f;
    normal = nearest->plane.Normal();
    return height;
}

float MapQuery::HighestTriangleAt(float x, float y, const std::vector<GroundTriangle>& list,
                                  EngineHandle*& value)
{
    // Starting at 0 means that only ground above 0 is found; otherwise the result is 0 with a null
    // material.
    float best = 0.0f;
    value = nullptr;
    for (const GroundTriangle& triangle : list) {
        if (!IsPointOverTriangle(triangle, x, y))
            continue;
        const float h = PlaneHeightAt(triangle, x, y);
        if (h > best) {
            best = h;
            value = triangle.material;
        }
    }
    return best;
}

float MapQuery::HeightAt(const Vector3d& point, int32_t angles[3])
{
    angles[0] = angles[1] = angles[2] = 0;
    m_triangles.clear();
    // The search column is 2 x 2 units wide and reaches 1000 above and below the point.
    CollectGroundTriangles({point.x - 1.0f, point.y - 1.0f, point.z - 1000.0f},
                           {point.x + 1.0f, point.y + 1.0f, point.z + 1000.0f}, m_triangles, 0);
    Vector3d normal{0.0f, 0.0f, 0.0f};
    const float height = NearestPlaneHeight(point, m_triangles, normal);
    const bool found = normal.x != 0.0f || normal.y != 0.0f || normal.z != 0.0f;
    m_triangles.clear();
    // Without ground the angles stay at the 0 set on entry; otherwise they describe a basis built
    // from the x axis and the ground normal.
    if (found) {
        Matrix rotation;
        MatrixFromBasis(rotation, Vector3d{1.0f, 0.0f, 0.0f}, normal);
        MatrixToAngles16(rotation, angles[0], angles[1], angles[2]);
    }
    return height;
}

EngineHandle* MapQuery::LocatePortal(const Vector3d& point)
{
    EngineHandle* tree = virtualSpaceTree != nullptr ? virtualSpaceTree : mapObjectsTree;
    if (tree == nullptr || m_engine == nullptr)
        return nullptr;
    return m_engine->LocatePortal(tree, point);
}

void MapQuery::HandOverTrees(bool withWater)
{
    if (m_engine == nullptr)
        return;
    EngineHandle* water = withWater ? waterTree : nullptr;
    // In a virtual space the terrain slot is passed as null, so the map's terrain takes no part in
    // collisions.
    if (virtualSpaceTree != nullptr)
        m_engine->SetCollisionQuadTrees(dynamicObjectsTree, nullptr, virtualSpaceTree, water);
    else
        m_engine->SetCollisionQuadTrees(dynamicObjectsTree, terrainTree, mapObjectsTree, water);
}

void MapQuery::SetDynamicObjectsTree(EngineHandle* tree)
{
    dynamicObjectsTree = tree;
    HandOverTrees(true);
}

void MapQuery::SetMapObjectsTree(EngineHandle* tree)
{
    mapObjectsTree = tree;
    HandOverTrees(true);
}

void MapQuery::SetTerrainAndWaterTrees(EngineHandle* terrain, EngineHandle* water)
{
    terrainTree = terrain;
    waterTree = water;
    HandOverTrees(true);
}

void MapQuery::SetVirtualSpaceTree(EngineHandle* tree)
{
    virtualSpaceTree = tree;
    // The water tree is forgotten as well, so going back to the map by passing null has no water
    // until SetTerrainAndWaterTrees is called again.
    waterTree = nullptr;
    HandOverTrees(false);
}

void MapQuery::RefreshCollisionTrees()
{
    HandOverTrees(true);
}

void MapQuery::ReleaseMapTrees()
{
    // Only the pointers are forgotten: no tree is destroyed, the dynamic objects tree is kept, and
    // the engine isn't told until the next hand-over.
    mapObjectsTree = nullptr;
    terrainTree = nullptr;
    waterTree = nullptr;
    virtualSpaceTree = nullptr;
}
