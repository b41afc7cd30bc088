// Collision zones: creation, the shared scratch buffers, region and acquisition, the gather through the
// universe's walk, and the ground, contact and debug queries on what was kept.
#include "game_engine/spatial/CollisionZone.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/Universe.h"

#include <cmath>
#include <cstring>

namespace {

// A unit normal with this z belongs to a surface about 87 degrees from level, so only nearly
// vertical and downward-facing triangles are refused as ground. The limit also keeps FindGround's
// division by the normal's z away from zero.
constexpr float kWalkableNormalZ = 0.05f;
// Compared with the cross product of two edges, whose length is twice the triangle's area, before
// it is divided by that length.
constexpr float kMinimumNormalLength = 0.000001f;
constexpr uint32_t kTriangleColour = 0xFF00FF00;
constexpr uint32_t kPrimitiveColour = 0xFFFFFF00;

// The buffers every zone's walk writes into: made once by the first zone and kept, in the memory manager
// that was current then (tests make and destroy managers; the buffers go with theirs).
struct ZoneScratch {
    uint64_t ownerSerial = 0;
    CollisionTri* triangles = nullptr;
    Vector3d* vertices = nullptr;
    Vector3d* normals = nullptr;
    float* distances = nullptr;
    // True while the universe is walking for some zone. The buffers are shared, so a second gather
    // started from inside the walk would overwrite the first one's triangles.
    bool gathering = false;
};

ZoneScratch g_scratch;

// Leaves all four buffers made or none. They are reused while the current manager's serial matches
// the one that made them; otherwise the old pointers are forgotten, not deleted.
bool MakeScratch()
{
    MyMem* memory = MyMem::Get();
    if (g_scratch.triangles && memory && memory->GetSerial() == g_scratch.ownerSerial)
        return true;
    g_scratch = ZoneScratch{}; // made by a manager that is gone: its memory went with it
    if (!memory)
        return false;
    // Set before the allocations, because ReleaseScratch frees only when the serials match. Should
    // one allocation fail, the buffers already made are then returned to the manager.
    g_scratch.ownerSerial = memory->GetSerial();
    g_scratch.triangles = memory->NewArray<CollisionTri>(CollisionZone::kMaxTriangles);
    g_scratch.vertices = memory->NewArray<Vector3d>(3 * CollisionZone::kMaxTriangles);
    g_scratch.normals = memory->NewArray<Vector3d>(CollisionZone::kMaxTriangles);
    g_scratch.distances = memory->NewArray<float>(CollisionZone::kMaxTriangles);
    if (g_scratch.triangles && g_scratch.vertices && g_scratch.normals && g_scratch.distances)
        return true;
    CollisionZone::ReleaseScratch();
    return false;
}

bool IsFinite(const Vector3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The surface type of a triangle's material handle; "default" without a material.
int32_t SurfaceTypeOf(const EngineHandle* material)
{
    // The handle's type is checked before the cast below, which has no check of its own.
    if (!material || material->type != EHT_MATERIAL || !material->object)
        return 0;
    return static_cast<const Material*>(material->object)->GetSurfaceType();
}

// The point of segment a-b nearest p: the projection parameter clamped to 0..1; a for a zero-length segment.
Vector3d ClosestOnSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b)
{
    const Vector3d ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    // Guards the division by the squared length below.
    if (lengthSquared <= 0.0f)
        return a;
    float t = Dot(p - a, ab) / lengthSquared;
    // With a at (0,0,0), b at (10,0,0) and p at (15,3,0), t is 150 / 100 = 1.5 and is clamped to
    // 1, so the result is b.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab.Scaled(t);
}

// The foot of p on the line through a and b; a when they coincide.
Vector3d FootOnLine(const Vector3d& p, const Vector3d& a, const Vector3d& b)
{
    const Vector3d ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    if (lengthSquared <= 0.0f)
        return a;
    return a + ab.Scaled(Dot(p - a, ab) / lengthSquared);
}

// Exact comparison with no tolerance: only corners that coincide exactly count as equal.
bool Equal(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The point of triangle p, q, r nearest c, as the contact query finds it: from the edges c lies beyond, or
// from the plane when it lies beyond none.
Vector3d ClosestOnTriangle(const Vector3d& c, const Vector3d& p, const Vector3d& q, const Vector3d& r)
{
    const Vector3d pq = q - p;
    const Vector3d pr = r - p;
    const Vector3d zero{};
    // A triangle with two equal corners is really a segment. These cases leave first because the
    // cross product would be zero and the last line would divide by zero.
    if (Equal(pq, zero) || Equal(pr, zero))
        return ClosestOnSegment(c, q, r);
    if (Equal(pq, pr))
        return ClosestOnSegment(c, p, q);

    const Vector3d footP = FootOnLine(p, q, r);
    const Vector3d footQ = FootOnLine(q, p, r);
    const Vector3d footR = FootOnLine(r, p, q);
    // Each test compares the direction from an altitude's foot to its corner with the direction
    // from that foot to c; a negative product puts c on the outer side of that edge. With p
    // (0,3,0), q (0,0,0), r (4,0,0) and c (1,-2,0), the first product is -6 and the others are
    // positive, so only edge q-r is searched and gives (1,0,0).
    const bool beyond[3] = {Dot(p - footP, c - footP) < 0.0f, Dot(q - footQ, c - footQ) < 0.0f,
                            Dot(r - footR, c - footR) < 0.0f};
    const Vector3d* edges[3][2] = {{&q, &r}, {&p, &r}, {&p, &q}};
    bool found = false;
    Vector3d best;
    float bestDistance = 0.0f;
    for (int edge = 0; edge < 3; ++edge) {
        if (!beyond[edge])
            continue;
        const Vector3d candidate = ClosestOnSegment(c, *edges[edge][0], *edges[edge][1]);
        const float distance = candidate.DistanceSquared(c);
        // Near a corner c can lie beyond two edges at once, so the nearer candidate is kept.
        if (!found || distance < bestDistance) {
            found = true;
            best = candidate;
            bestDistance = distance;
        }
    }
    if (found)
        return best;
    // c projects inside the triangle, so its projection onto the plane is the nearest point. m is
    // not unit length, hence the division by Dot(m, m): for the triangle above and c (1,1,5), m is
    // (0,0,12), the factor is 60 / 144, and the result is (1,1,0).
    const Vector3d m = Cross(pq, pr);
    return c - m.Scaled(Dot(m, c - p) / Dot(m, m));
}

// Whether (x, y) lies inside the triangle's shadow on the xy plane, by the crossing number of its edges.
bool InsideOnGround(const CollisionTri& triangle, float x, float y)
{
    int crossings = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3d& e = *triangle.vertices[i];
        const Vector3d& f = *triangle.vertices[(i + 1) % 3];
        // Counts edges crossed to the right of the point. Each range includes one end only, so a
        // corner shared by two edges isn't counted twice, and a level edge fits neither range,
        // which avoids dividing by zero. For corners (0,0), (4,0), (0,4) and point (1,1), only the
        // slanted edge counts, crossing at x = 3, so the point is inside.
        if (((e.y <= y && y < f.y) || (f.y <= y && y < e.y)) &&
            e.x + (y - e.y) * (f.x - e.x) / (f.y - e.y) > x)
            ++crossings;
    }
    return crossings & 1;
}

// Rounds by the current floating-point mode; under the default one halves go to the even
// neighbour, so 2.5 becomes 2.
int32_t NearestInt(float value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

CollisionZone* CollisionZone::Create()
{
    MyMem* memory = MyMem::Get();
    // The scratch buffers have to exist before a zone does, since its gathers write there. Null is
    // returned when there is no memory manager or the buffers can't be made.
    if (!memory || !MakeScratch())
        return nullptr;
    return memory->New<CollisionZone>();
}

void CollisionZone::Destroy(CollisionZone* zone)
{
    if (zone)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(zone);
}

// Deletes the buffers only when the current manager is the one that made them, and forgets them in
// either case. Until a later Create makes new ones, ReAcquire on a remaining zone leaves it empty.
void CollisionZone::ReleaseScratch()
{
    MyMem* memory = MyMem::Get();
    if (memory && memory->GetSerial() == g_scratch.ownerSerial) {
        memory->Delete(g_scratch.triangles);
        memory->Delete(g_scratch.vertices);
        memory->Delete(g_scratch.normals);
        memory->Delete(g_scratch.distances);
    }
    g_scratch = ZoneScratch{};
}

CollisionZone::CollisionZone() : m_handle{this, EHT_COLLISION_ZONE}
{
}

CollisionZone::~CollisionZone()
{
    FreeArrays();
}

void CollisionZone::FreeArrays()
{
    if (MyMem* memory = MyMem::Get()) {
        memory->Delete(m_triangles);
        memory->Delete(m_vertices);
        memory->Delete(m_normals);
        memory->Delete(m_distances);
    }
    // Nulled so that a second call, such as the destructor's after a failed allocation, doesn't
    // free them again. m_capacity is left for the caller to reset.
    m_triangles = nullptr;
    m_vertices = nullptr;
    m_normals = nullptr;
    m_distances = nullptr;
}

void CollisionZone::SetAcquireSize(float size)
{
    m_size = size;
    // Acquire does nothing from here until SetAcquireRegion supplies a region.
    m_regionSet = false;
}

void CollisionZone::SetAcquireRegion(const Vector3d& minimum, const Vector3d& maximum, float radius,
                                     float tolerance)
{
    m_regionMinimum = minimum;
    m_regionMaximum = maximum;
    m_radius = radius;
    m_radiusSquared = radius * radius;
    m_tolerance = tolerance;
    // Half the region's diagonal: extents of 6, 8 and 0 give a diagonal of 10 and a size of 5.
    m_size = (maximum - minimum).Length() * 0.5f;
    m_regionSet = true;
    m_dirty = false;
    // Forgets the last gather point, so the next finite point given to Acquire gathers with the
    // new region even if it has not moved.
    Clear();
}

// Resets only the remembered position. The triangles and primitives already gathered stay readable
// until the next gather.
void CollisionZone::Clear()
{
    m_lastAcquire.Set(kFarAway, kFarAway, kFarAway);
}

bool CollisionZone::Acquire(const Vector3d& point)
{
    m_lastQuery = point;
    if (!m_regionSet || !IsFinite(point))
        return false;
    const float dx = point.x - m_lastAcquire.x;
    const float dy = point.y - m_lastAcquire.y;
    // Skips the gather while the point is inside an upright cylinder around the last gather point.
    // With radius 10, a move of (6,7) gives 85 against 100 and is skipped, while (8,7) gives 113
    // and gathers. A height change that reaches the tolerance gathers too.
    if (dx * dx + dy * dy < m_radiusSquared && std::fabs(m_lastAcquire.z - point.z) < m_tolerance)
        return false;
    ReAcquire(point);
    m_dirty = true;
    return true;
}

void CollisionZone::ReAcquire(const Vector3d& point)
{
    // A NaN stored as the last gather point would make every later distance test in Acquire false,
    // so each query would gather again.
    if (!IsFinite(point))
        return;
    if (g_scratch.gathering) {
        EngineLogPrintf(GetEngineLog(), "CollisionZone: a gather was asked for inside another gather.\n");
        return;
    }
    // Recorded before the walk, so a place that turns out empty also counts as gathered and nearby
    // queries don't repeat the walk. The old results are dropped here, and the early returns below
    // leave the zone without triangles.
    m_lastAcquire = point;
    m_triangleCount = 0;
    m_spheres.clear();
    m_cylinders.clear();
    m_boxes.clear();
    m_primitiveKinds = 0;
    Universe* universe = Universe::Get();
    if (!universe || !g_scratch.triangles)
        return;

    g_scratch.gathering = true;
    // The walk calls back into this zone: OnTriangle fills the shared scratch because the number
    // of triangles isn't known beforehand, while spheres, cylinders and boxes go straight into the
    // zone's own vectors.
    universe->GatherGeometry(*this, point, m_regionMinimum, m_regionMaximum, m_gatherFlags, m_maxTriangles);
    g_scratch.gathering = false;
    if (m_triangleCount == 0)
        return;

    // Rounds to a multiple of 64 with at least 33 places to spare: 31 triangles give 64, 32 give
    // 128 and 100 give 192. Small changes in the count therefore mostly reuse the arrays.
    const int32_t capacity = ((m_triangleCount + 96) / 64) * 64;
    if (capacity != m_capacity) {
        FreeArrays();
        // -1 equals no computed capacity, so after a failed allocation the next gather tries
        // again.
        m_capacity = -1;
        MyMem* memory = MyMem::Get();
        if (memory) {
            m_triangles = memory->NewArray<CollisionTri>(static_cast<size_t>(capacity));
            m_vertices = memory->NewArray<Vector3d>(3 * static_cast<size_t>(capacity));
            m_normals = memory->NewArray<Vector3d>(static_cast<size_t>(capacity));
            m_distances = memory->NewArray<float>(static_cast<size_t>(capacity));
        }
        if (!m_triangles || !m_vertices || !m_normals || !m_distances) {
            FreeArrays();
            m_triangleCount = 0;
            return;
        }
        m_capacity = capacity;
    }
    const size_t count = static_cast<size_t>(m_triangleCount);
    std::memcpy(m_triangles, g_scratch.triangles, count * sizeof(CollisionTri));
    std::memcpy(m_vertices, g_scratch.vertices, 3 * count * sizeof(Vector3d));
    std::memcpy(m_normals, g_scratch.normals, count * sizeof(Vector3d));
    std::memcpy(m_distances, g_scratch.distances, count * sizeof(float));
    // The copied records still point into the scratch buffers, which the next gather of any zone
    // overwrites, so each is pointed at this zone's own copies.
    for (size_t i = 0; i < count; ++i) {
        CollisionTri& triangle = m_triangles[i];
        triangle.vertices[0] = &m_vertices[3 * i];
        triangle.vertices[1] = &m_vertices[3 * i + 1];
        triangle.vertices[2] = &m_vertices[3 * i + 2];
        triangle.normal = &m_normals[i];
    }
}

void CollisionZone::SetState(int32_t flags)
{
    if (flags == m_gatherFlags)
        return;
    m_gatherFlags = flags;
    // The flags decide which triangles OnTriangle keeps, so the next Acquire must gather again.
    // Setting the same flags returns earlier and costs nothing.
    Clear();
}

void CollisionZone::SetMaxTriangles(int32_t count)
{
    m_maxTriangles = count < kMaxTriangles ? count : kMaxTriangles;
    // Makes the next gather that finds triangles allocate its arrays afresh; until then the
    // present arrays and their contents stay in use.
    m_capacity = -1;
}

void CollisionZone::SetWaterOffset(float offset)
{
    m_gatherFlags |= kRaiseWater;
    m_waterOffset = offset;
}

const CollisionTri* CollisionZone::GetWorld(int32_t& count)
{
    // Reading the triangles marks them as seen; Acquire sets the flag again after its next gather.
    // The returned array belongs to the zone and may be freed or overwritten by that gather.
    m_dirty = false;
    count = m_triangleCount;
    return count > 0 ? m_triangles : nullptr;
}

// The pointer leads into the zone's vector, as for the cylinders and boxes, and holds only until
// the next gather empties it. With none, the result is null and count is 0.
const ZoneSphere* CollisionZone::GetSpheres(int32_t& count) const
{
    count = static_cast<int32_t>(m_spheres.size());
    return count > 0 ? m_spheres.data() : nullptr;
}

const ZoneCylinder* CollisionZone::GetCylinders(int32_t& count) const
{
    count = static_cast<int32_t>(m_cylinders.size());
    return count > 0 ? m_cylinders.data() : nullptr;
}

const ZoneBox* CollisionZone::GetOBBs(int32_t& count) const
{
    count = static_cast<int32_t>(m_boxes.size());
    return count > 0 ? m_boxes.data() : nullptr;
}

void CollisionZone::OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b,
                               const Vector3d& c)
{
    // Counted before any filter, so it includes triangles dropped below or refused because the
    // zone is full.
    ++offeredCount;
    if (m_triangleCount >= m_maxTriangles || m_triangleCount >= kMaxTriangles)
        return;
    Vector3d p = a;
    Vector3d q = b;
    Vector3d r = c;
    switch (SurfaceTypeOf(material)) {
    case kSurfaceWater:
    case kSurfaceLava:
        // All three corners rise by the same amount, so the normal and the edge lengths tested
        // below are unchanged.
        if (m_gatherFlags & kRaiseWater) {
            p.z += m_waterOffset;
            q.z += m_waterOffset;
            r.z += m_waterOffset;
        }
        break;
    case kSurfaceLandingZone:
        if (!(m_gatherFlags & kKeepLandingZones))
            return;
        break;
    case kSurfaceWarpgateDome:
        if (!(m_gatherFlags & kKeepWarpgateDomes))
            return;
        break;
    case kSurfaceShoreline:
    case kSurfaceNodrawNocollide:
    case kSurfaceNocollide:
        return;
    default:
        break;
    }
    // Compares squared lengths, so a single edge shorter than one unit is enough to drop the
    // triangle.
    if ((m_gatherFlags & kDropSmallTriangles) &&
        (p.DistanceSquared(q) < 1.0f || q.DistanceSquared(r) < 1.0f || r.DistanceSquared(p) < 1.0f))
        return;
    // The corner order decides which side the normal faces: (0,0,0), (1,0,0), (0,1,0) gives a
    // normal pointing up z. FindGround and the sphere query both depend on that side.
    Vector3d normal = Cross(q - p, r - q);
    const float length = normal.Length();
    if (!(length >= kMinimumNormalLength)) // also drops corners that are not finite
        return;
    normal = normal.Scaled(1.0f / length);

    const size_t i = static_cast<size_t>(m_triangleCount);
    g_scratch.vertices[3 * i] = p;
    g_scratch.vertices[3 * i + 1] = q;
    g_scratch.vertices[3 * i + 2] = r;
    g_scratch.normals[i] = normal;
    // Chosen so that Dot(normal, x) plus this value is the signed distance of x from the plane. A
    // floor at z = 3 facing up stores -3, and a point at z = 5 comes out at 2.
    g_scratch.distances[i] = -Dot(normal, r);
    CollisionTri& record = g_scratch.triangles[i];
    record.vertices[0] = &g_scratch.vertices[3 * i];
    record.vertices[1] = &g_scratch.vertices[3 * i + 1];
    record.vertices[2] = &g_scratch.vertices[3 * i + 2];
    record.normal = &g_scratch.normals[i];
    record.material = material;
    record.kind = CollisionTri::kKindCode;
    ++m_triangleCount;
}

// Primitives bypass the scratch buffers and the triangle limit. Each kind also sets its bit in
// m_primitiveKinds, which ReAcquire zeroes before the walk.
void CollisionZone::OnSphere(const Vector3d& centre, float radius, uintptr_t user1, uintptr_t user2)
{
    m_spheres.push_back({centre, radius, radius * radius, user2, user1});
    m_primitiveKinds |= kHasSpheres;
}

void CollisionZone::OnCylinder(const Vector3d& baseCentre, float height, float radius, uintptr_t user1,
                               uintptr_t user2)
{
    m_cylinders.push_back({baseCentre, height, radius, radius * radius, user1, user2});
    m_primitiveKinds |= kHasCylinders;
}

void CollisionZone::OnBox(const Matrix& transform, const Vector3d& minimum, const Vector3d& maximum,
                          uintptr_t user1, uintptr_t user2)
{
    m_boxes.push_back({transform, minimum, maximum, user2, user1});
    m_primitiveKinds |= kHasBoxes;
}

// Picks the ground nearest to the point's height, whether above or below it: for floors at 3 and
// 10 and a point at 5, the floor at 3 wins. Without any, it returns null and a height of 0.
const CollisionTri* CollisionZone::FindGround(const Vector3d& point, float& height) const
{
    const CollisionTri* chosen = nullptr;
    height = 0.0f;
    float best = kFarAway;
    for (int32_t i = 0; i < m_triangleCount; ++i) {
        const CollisionTri& triangle = m_triangles[i];
        const Vector3d& n = *triangle.normal;
        if (!(n.z > kWalkableNormalZ) || !InsideOnGround(triangle, point.x, point.y))
            continue;
        // Solves the plane equation for z at the point's x and y, which gives the exact height on
        // a sloping triangle.
        const float h = -(n.x * point.x + n.y * point.y + m_distances[i]) / n.z;
        if (std::fabs(h - point.z) < best) {
            best = std::fabs(h - point.z);
            height = h;
            chosen = &triangle;
        }
    }
    return chosen;
}

float CollisionZone::GetGroundZ(const Vector3d& point) const
{
    float height;
    FindGround(point, height);
    // Without ground this is 0, which a caller can't tell from ground at height 0.
    return height;
}

float CollisionZone::GetGroundZ(const Vector3d& point, int32_t angles[3], int32_t heading) const
{
    float height;
    // When no ground is found, the caller's angles are left unchanged.
    const CollisionTri* ground = FindGround(point, height);
    if (!ground)
        return 0.0f;
    const Vector3d& n = *ground->normal;
    const float* sine = EngineSinTable::sine;
    const float* cosine = EngineSinTable::cosine;
    // Rounding can leave a unit normal's z slightly above 1, for which acos would return NaN.
    const float clampedZ = n.z > 1.0f ? 1.0f : n.z;
    const int32_t tilt = NearestInt(std::acos(clampedZ) * kRadiansToEngineAngle);
    const int32_t azimuth = NearestInt(std::atan2(n.y, n.x) * kRadiansToEngineAngle) & kEngineAngleMask;
    // The heading relative to the direction the slope faces. The mask wraps a negative difference
    // into the range used to index the sine and cosine tables.
    const int32_t d = (heading - azimuth) & kEngineAngleMask;
    const int32_t tiltIndex = tilt & kEngineAngleMask;
    // Turns the relative heading into one measured within the tilted plane. On level ground the
    // tilt and azimuth are 0, so t comes back as the heading itself and the first two angles are
    // 0.
    const int32_t t = NearestInt(std::atan2(sine[d], cosine[tiltIndex] * cosine[d]) * kRadiansToEngineAngle) &
                      kEngineAngleMask;
    angles[0] = NearestInt(std::asin(sine[t] * sine[tiltIndex]) * kRadiansToEngineAngle);
    angles[1] = NearestInt(std::asin(cosine[t] * sine[tiltIndex]) * kRadiansToEngineAngle);
    angles[2] = t + azimuth;
    return height;
}

// The list lives in the zone and is overwritten by the next call.
const SphereContact* CollisionZone::GetSphereContactList(const Vector3d& centre, float radius, int32_t& count)
{
    count = 0;
    const float radiusSquared = radius * radius;
    for (int32_t i = 0; i < m_triangleCount; ++i) {
        const CollisionTri& triangle = m_triangles[i];
        const Vector3d& n = *triangle.normal;
        // A cheap plane test before the costly search, and it rejects only on the side the normal
        // faces. With radius 2 over a floor at z = 0, a centre at z = 3 is skipped, while one at z
        // = -1 goes on to the distance test and can make contact from behind.
        if (radius <= Dot(n, centre) + m_distances[i])
            continue;
        const Vector3d closest =
            ClosestOnTriangle(centre, *triangle.vertices[0], *triangle.vertices[1], *triangle.vertices[2]);
        if (!(closest.DistanceSquared(centre) < radiusSquared))
            continue;
        m_contacts[count++] = {closest, n};
        // Contacts are taken in gather order, so when the list fills up the ones kept are the
        // first found, not the nearest.
        if (count == kMaxSphereContacts)
            break;
    }
    return count > 0 ? m_contacts : nullptr;
}

// Draws what the last gather kept, after OnTriangle's filters and water offset, and leaves the
// flag that GetWorld clears as it is.
void CollisionZone::Render(float parameter) const
{
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    for (int32_t i = 0; i < m_triangleCount; ++i)
        queue->AddWireTri(*m_triangles[i].vertices[0], *m_triangles[i].vertices[1],
                          *m_triangles[i].vertices[2], kTriangleColour, parameter);
    for (const ZoneCylinder& cylinder : m_cylinders)
        queue->DebugCylinder(cylinder.base, cylinder.height, cylinder.radius, kPrimitiveColour, parameter);
    for (const ZoneSphere& sphere : m_spheres)
        queue->DebugSphere(sphere.centre, sphere.radius, kPrimitiveColour, parameter);
    for (const ZoneBox& box : m_boxes)
        queue->DebugWireBox(box.minimum, box.maximum, box.transform, kPrimitiveColour, parameter);
}
