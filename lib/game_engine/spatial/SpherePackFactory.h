// The world's sphere packs: a flat grid of 64-unit cells over 8192 x 8192 units, the guid map, the
// visibility scan around the camera, the ray walk and the sphere query.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <map>

class SpherePack;
class SpherePackRayReceiver;
struct SpherePackContext;

// The grid is the factory's only spatial structure. Cell lists are unordered: a sphere pack is pushed at the
// head of its cell's list and unlinked from anywhere in it. Positions outside 0 to 8191 wrap around the grid.
class SpherePackFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Spherepackfactory;
    static constexpr int32_t kGridSize = 128;
    static constexpr int32_t kCellCount = kGridSize * kGridSize;
    static constexpr int32_t kCellSize = 64;
    static constexpr int32_t kVisibleCapacity = 1024;
    // A ray walk goes one cell behind the start and this far beyond the ray's end, at most kMaxRayWalk.
    static constexpr float kRayWalkExtra = 128.0f;
    static constexpr float kMaxRayWalk = 800.0f;
    static constexpr float kRayWalkStep = 32.0f;

    SpherePackFactory();
    // Deletes every sphere pack.
    ~SpherePackFactory();
    SpherePackFactory(const SpherePackFactory&) = delete;
    SpherePackFactory& operator=(const SpherePackFactory&) = delete;

    EngineHandle* GetHandle() { return &m_handle; }
    // The factory behind a handle of type 12; null for anything else.
    static SpherePackFactory* FromHandle(const EngineHandle* handle);

    // A new sphere pack placed at the position; a guid of 0 takes the next automatic guid (-1, -2, ...). A
    // guid already present is a fatal error; null when the error returns.
    SpherePack* CreateSpherePack(const Vector3d& position, float radius, void* userData, int32_t guid,
                                 const char* name);
    // Unfiles and deletes the sphere pack after the sphere-pack system has released its listener. A guid the
    // factory does not hold is a fatal error; the sphere pack is left alone when the error returns.
    void ReleaseSpherePack(SpherePack* spherePack);
    // Nothing when the position is the last one requested; otherwise the position (plus the centre offset) is
    // taken, the portal membership follows, and the sphere pack is refiled when its cell changed.
    void MoveSpherePack(SpherePack& spherePack, const Vector3d& requested);
    // Unfiles and deletes every sphere pack, after the sphere-pack system has let go of each, and empties the
    // guid map and the visible lists.
    void Clear();

    SpherePack* Find(int32_t guid) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_guids.size()); }
    // The sphere packs that have a listener, in ascending guid order, at most capacity; returns how many.
    int32_t GetListeningSpherePacks(SpherePack** out, int32_t capacity) const;

    // Once per frame: the sphere packs around the camera whose visibility changed since they were last
    // reported, as contexts with their visibility kind (1 inside the view, 2 partly, 3 hidden); returns how
    // many were written. A change that finds the output full stays unreported until a later scan has room.
    int32_t GetVisibilityChange(SpherePackContext* out, int32_t capacity);
    // Walks the cells along the ray (start, unit direction, length) and the cells beside them, reporting each
    // traceable sphere pack whose sphere the segment meets, cell by cell and at most once.
    void RayTrace(const Vector3d& start, const Vector3d& direction, float length,
                  SpherePackRayReceiver& receiver);
    // Reports every sphere pack whose sphere meets the query sphere.
    void QuerySphere(const Vector3d& centre, float radius, SpherePackRayReceiver& receiver);

    // row * 128 + column of the cell holding the position: x and y rounded to the nearest integer, divided
    // by 64 truncating toward zero, reduced to their low seven bits.
    static int32_t CellIndexOf(const Vector3d& position);
    SpherePack* GetCellHead(int32_t cellIndex) const { return m_grid[cellIndex]; }

    // Sphere packs alive in the process.
    static int32_t GetLiveCount() { return s_liveCount; }
    // Test support: the automatic guids start again at -1.
    static void ResetAutomaticGuids() { s_nextGuid = -1; }

private:
    void Link(SpherePack& spherePack, int32_t cellIndex);
    void Unlink(SpherePack& spherePack);
    void TestCell(int64_t column, int64_t row, const Vector3d& start, const Vector3d& direction, float length,
                  SpherePackRayReceiver& receiver);
    // Writes the context with its kind when there is room; false when the output is full.
    static bool Report(SpherePack& spherePack, int32_t kind, SpherePackContext* out, int32_t capacity,
                       int32_t& written);

    struct VisibleList {
        int32_t count = 0;
        SpherePack* entries[kVisibleCapacity] = {};
    };

    SpherePack* m_grid[kCellCount] = {};
    EngineHandle m_handle;
    std::map<int32_t, SpherePack*> m_guids;
    int32_t m_phase = 0;
    int32_t m_visibilityFrame = 0;
    VisibleList m_visible[2];

    static inline int32_t s_nextGuid = -1;
    static inline int32_t s_liveCount = 0;
    static inline int32_t s_rayWalk = 0;
};
