// A local copy of the world's collision geometry around a moving point, with the records it hands out:
// triangles, spheres, cylinders, oriented boxes and sphere contacts.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <cstdint>
#include <vector>

// One kept triangle: its corners and unit normal live in the zone's own arrays.
struct CollisionTri {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CollisionTri;
    static constexpr int32_t kKindCode = 29;

    const Vector3d* vertices[3];
    const Vector3d* normal;
    EngineHandle* material; // as the walk passed it; may be null
    int32_t kind;
};

// The user words are kept as the walk passed them; spheres and boxes keep the second one first.
struct ZoneSphere {
    Vector3d centre;
    float radius;
    float radiusSquared;
    uintptr_t user2;
    uintptr_t user1;
};

// A cylinder rising along +z from the centre of its base.
struct ZoneCylinder {
    Vector3d base;
    float height;
    float radius;
    float radiusSquared;
    uintptr_t user1;
    uintptr_t user2;
};

// A box given in its own space under a transform.
struct ZoneBox {
    Matrix transform;
    Vector3d minimum;
    Vector3d maximum;
    uintptr_t user2;
    uintptr_t user1;
};

struct SphereContact {
    Vector3d point;  // the point of the triangle nearest the sphere's centre
    Vector3d normal; // the triangle's unit normal
};

// A zone gathers through the universe's walk only when its point has left a horizontal radius or a vertical
// tolerance around the place of the last gather, so callers may ask every frame. All zones share one set of
// scratch buffers for the walk, so a zone must never be acquired from inside another zone's walk; such a
// nested gather is refused. Main thread only.
class CollisionZone final : public GeometryCallback {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Collisionzone;

    static constexpr int32_t kMaxTriangles = 8192;
    static constexpr int32_t kMaxSphereContacts = 32;
    // Terrain, objects, and the mesh systems' geometry (0x04, 0x40, 0x80).
    static constexpr int32_t kDefaultGatherFlags = 199;
    // Where Acquire gathers next, whatever the point.
    static constexpr float kFarAway = 1.0e9f;

    // Gather flags the zone reads itself; the others go to the walk.
    enum GatherFlags : int32_t {
        kDropSmallTriangles = 0x10, // triangles with an edge shorter than 1 unit
        kRaiseWater = 0x2000,       // water and lava triangles raised by the water offset
        kKeepLandingZones = 0x8000,
        kKeepWarpgateDomes = 0x10000,
    };
    // Bits of GetPrimitiveKinds: what the last gather was offered.
    enum PrimitiveKinds : int32_t { kHasSpheres = 1, kHasCylinders = 2, kHasBoxes = 8 };
    // Material surface types the zone treats apart.
    enum SurfaceTypes : int32_t {
        kSurfaceWater = 20,
        kSurfaceLandingZone = 37,
        kSurfaceWarpgateDome = 38,
        kSurfaceShoreline = 39,
        kSurfaceLava = 42,
        kSurfaceNodrawNocollide = 46,
        kSurfaceNocollide = 47,
    };

    // A new zone from the engine memory manager, with no region set; the first one also makes the shared
    // scratch buffers. Null without a memory manager or when either cannot be allocated.
    static CollisionZone* Create();
    // Frees the zone's arrays and the zone; its handle is left empty. Null is ignored.
    static void Destroy(CollisionZone* zone);
    // Frees the shared scratch buffers; the next Create makes them again. For tests, whose memory manager
    // goes away between cases.
    static void ReleaseScratch();

    CollisionZone();
    ~CollisionZone() override;
    CollisionZone(const CollisionZone&) = delete;
    CollisionZone& operator=(const CollisionZone&) = delete;

    EngineHandle* GetHandle() { return &m_handle; }

    // Region and acquisition.

    // Stores the size and switches automatic gathering off: Acquire no longer gathers, ReAcquire still does.
    void SetAcquireSize(float size);
    // The gather box relative to the point, the horizontal re-acquire radius and the vertical tolerance;
    // switches automatic gathering on, clears the dirty flag and makes the next Acquire gather.
    void SetAcquireRegion(const Vector3d& minimum, const Vector3d& maximum, float radius, float tolerance);
    // Makes the next Acquire gather; the held geometry stays.
    void Clear();
    // Records the point; gathers there when the region is set and the point has moved the re-acquire
    // radius horizontally or the tolerance vertically since the last gather (true, and the zone is dirty).
    // A point that is not finite gathers nothing.
    bool Acquire(const Vector3d& point);
    // Gathers at the point whatever the distance. A point that is not finite changes nothing; without a
    // universe the zone ends up empty.
    void ReAcquire(const Vector3d& point);
    // New gather flags make the next Acquire gather.
    void SetState(int32_t flags);
    int32_t GetState() const { return m_gatherFlags; }
    // At most kMaxTriangles; the next gather allocates the arrays anew.
    void SetMaxTriangles(int32_t count);
    int32_t GetMaxTriangles() const { return m_maxTriangles; }
    // Raises water and lava triangles by the offset from the next gather on.
    void SetWaterOffset(float offset);

    bool IsDirty() const { return m_dirty; }
    bool IsRegionSet() const { return m_regionSet; }
    float GetSize() const { return m_size; }
    const Vector3d& GetLastQueryLocation() const { return m_lastQuery; }
    const Vector3d& GetLastAcquireLocation() const { return m_lastAcquire; }

    // What the last gather kept; the records stay valid until the next gather.

    // The first triangle and the count; clears the dirty flag. Null with 0 when empty.
    const CollisionTri* GetWorld(int32_t& count);
    const ZoneSphere* GetSpheres(int32_t& count) const;
    const ZoneCylinder* GetCylinders(int32_t& count) const;
    const ZoneBox* GetOBBs(int32_t& count) const;
    int32_t GetTriangleCount() const { return m_triangleCount; }
    // The size of the zone's own triangle arrays: a multiple of 64, or -1 before the first allocation.
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetPrimitiveKinds() const { return m_primitiveKinds; }

    // Queries on the held triangles.

    // The height of the walkable triangle (normal z above 0.05) under or over the point whose plane lies
    // nearest the point's height; 0 when there is none.
    float GetGroundZ(const Vector3d& point) const;
    // The same, also giving the surface's tilt for a heading in engine angle units: angles[0] and
    // angles[1] the slope across and along the heading, angles[2] the turn. The angles are written only
    // when a triangle was found.
    float GetGroundZ(const Vector3d& point, int32_t angles[3], int32_t heading) const;
    // Up to 32 contacts of the sphere with the held triangles, in triangle order; null with 0 when none.
    // Valid until the next contact query.
    const SphereContact* GetSphereContactList(const Vector3d& centre, float radius, int32_t& count);

    // Queues the triangles in green and the primitives in yellow on the debug wire queue.
    void Render(float parameter) const;

    // The walk's primitives.
    void OnCylinder(const Vector3d& baseCentre, float height, float radius, uintptr_t user1,
                    uintptr_t user2) override;
    void OnBox(const Matrix& transform, const Vector3d& minimum, const Vector3d& maximum, uintptr_t user1,
               uintptr_t user2) override;
    void OnSphere(const Vector3d& centre, float radius, uintptr_t user1, uintptr_t user2) override;
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c) override;

private:
    const CollisionTri* FindGround(const Vector3d& point, float& height) const;
    void FreeArrays();

    float m_size = 0.0f;
    float m_waterOffset = 0.0f;
    float m_radius = 0.0f;
    float m_radiusSquared = 0.0f;
    Vector3d m_regionMinimum;
    Vector3d m_regionMaximum;
    float m_tolerance = 0.0f;
    int32_t m_triangleCount = 0;
    Vector3d m_lastAcquire{kFarAway, kFarAway, kFarAway};
    Vector3d m_lastQuery;
    int32_t m_capacity = -1;
    CollisionTri* m_triangles = nullptr;
    Vector3d* m_vertices = nullptr;
    Vector3d* m_normals = nullptr;
    float* m_distances = nullptr;
    int32_t m_primitiveKinds = 0;
    std::vector<ZoneSphere> m_spheres;
    std::vector<ZoneCylinder> m_cylinders;
    std::vector<ZoneBox> m_boxes;
    int32_t m_maxTriangles = kMaxTriangles;
    bool m_dirty = false;
    bool m_regionSet = false;
    SphereContact m_contacts[kMaxSphereContacts];
    int32_t m_gatherFlags = kDefaultGatherFlags;
    EngineHandle m_handle;
};
