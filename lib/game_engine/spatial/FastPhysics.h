// The engine's simple fixed-step physics world of small sphere bodies.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class CollisionZone;
struct CollisionTri;
struct FastPhysicsContact;
class FastPhysicsObject;
class FastPhysicsPredictionObserver;
struct FastPhysicsContactList;
struct ZoneCylinder;
struct ZoneSphere;

// The operations of a world, in their fixed order.
class FastPhysicsInterface {
public:
    virtual ~FastPhysicsInterface() = default;
    virtual void Release() = 0;
    virtual FastPhysicsObject* CreateObject() = 0;
    virtual int32_t Step(float dt) = 0;
    virtual void SetGravity(const Vector3d& gravity) = 0;
    virtual const Vector3d& GetGravity() = 0;
    virtual void SetTimeStep(const float& minimum, const float& fixed) = 0;
    virtual void GetTimeStep(float& minimum, float& fixed) = 0;
    virtual void SetFixedTimeStep(const float& step) = 0;
    virtual void SetIterations(int32_t count) = 0;
    virtual int32_t GetIterations() = 0;
    virtual void SetInterpolation(bool on) = 0;
    virtual bool GetInterpolation() = 0;
    virtual void SetMaxTriangles(uint16_t count) = 0;
    virtual uint16_t GetMaxTriangles() = 0;
    virtual void SetZoneSizeLimits(const Vector3d& minimum, const Vector3d& maximum) = 0;
    virtual bool GetBoundsCentre(Vector3d& centre) = 0;
    virtual CollisionZone* GetCollisionZone() = 0;
    virtual void SetPostStepHook(bool on) = 0;
    virtual bool GetPostStepHook() = 0;
    virtual void OnPostStep(int32_t value) = 0;
};

// A world is made by Create and lives until its reference count reaches 0: Release drops the creator's
// reference and a running step holds one, so a world released from a listener lasts until its step ends.
// Time accumulates and is simulated in sub-steps; each sub-step collides the bodies through a uniform grid
// and against collision-zone geometry, resolves the contacts by impulse passes, moves the bodies (sweeping
// fast ones against triangles) and tells the listeners. Main thread only; steps and predictions never nest,
// in any world.
class FastPhysics final : public FastPhysicsInterface {
public:
    // Grids beyond 1024 cells a side are refused.
    static constexpr int kMaxGridPower = 10;
    // The world zone's gather flags: terrain, objects, the mesh systems' geometry, no small triangles.
    static constexpr int32_t kWorldZoneState = 151;
    static constexpr float kGridRebuildInterval = 4.0f;
    static constexpr int kRecentSteps = 10;
    // The fewest cells per side of a wrapping table, so that a cell's eight neighbours are other cells.
    static constexpr int kLeastWrappedDimension = 4;

    // A world with a square grid of 2^gridPower cells a side, with or without a world collision zone. Null
    // when the set-up fails: a grid power outside 0..10, a world zone that cannot be made or cells that
    // cannot be allocated.
    static FastPhysics* Create(bool useWorldZone, int gridPower);

    // The global world, or null when there is none.
    static FastPhysics* GetGlobal() { return s_global; }
    static void SetGlobal(FastPhysics* world) { s_global = world; }

    void Release() override;
    // A new body with the default properties; null when the world is released or the body's own zone
    // cannot be made.
    FastPhysicsObject* CreateObject() override;
    // Adds dt to the time not yet simulated and runs the whole sub-steps it holds; returns their number. 0
    // and nothing changes for dt <= 0, a released world, or while any step or prediction runs.
    int32_t Step(float dt) override;
    void SetGravity(const Vector3d& gravity) override;
    const Vector3d& GetGravity() override { return m_gravity; }
    // Nothing is simulated until the time reaches minimum; sub-steps are fixed long (0: the whole time in
    // one). Negative values become 0.
    void SetTimeStep(const float& minimum, const float& fixed) override;
    void GetTimeStep(float& minimum, float& fixed) override;
    void SetFixedTimeStep(const float& step) override { SetTimeStep(step, step); }
    // Contact passes per sub-step, at least 1.
    void SetIterations(int32_t count) override { m_iterations = count < 1 ? 1 : count; }
    int32_t GetIterations() override { return m_iterations; }
    // Displayed positions move toward the simulated ones by the share of a sub-step that has passed.
    void SetInterpolation(bool on) override { m_interpolate = on; }
    bool GetInterpolation() override { return m_interpolate; }
    // The most triangles of the world zone and every body's zone.
    void SetMaxTriangles(uint16_t count) override;
    uint16_t GetMaxTriangles() override { return m_zoneMaxTriangles; }
    // The limits of every zone half-extent the world computes.
    void SetZoneSizeLimits(const Vector3d& minimum, const Vector3d& maximum) override;
    // The centre of the bodies' box, where the world zone gathers; false when it is not known.
    bool GetBoundsCentre(Vector3d& centre) override;
    CollisionZone* GetCollisionZone() override { return m_zone; }
    void SetPostStepHook(bool on) override { m_postStepHook = on; }
    bool GetPostStepHook() override { return m_postStepHook; }
    void OnPostStep(int32_t) override {}

    int GetGridPower() const { return m_gridPower; }
    int GetGridDimension() const { return m_dimension; }
    int32_t GetBodyCount() const { return m_bodyCount; }
    float GetAccumulator() const { return m_accumulator; }
    float GetAverageStep() const { return m_averageStep; }
    bool IsReleased() const { return m_released; }

private:
    friend class FastPhysicsObject;

    struct Cell {
        FastPhysicsObject* head = nullptr;
        FastPhysicsObject* tail = nullptr;
        Cell* nextActive = nullptr;
        Cell* previousActive = nullptr;
        // The cell's bodies in m_filed, as the last whole-world pass gathered them; meaningful while head is
        // set.
        int32_t first = 0;
        int32_t count = 0;
    };
    // A filed body as the whole-world pass reads it: place, reach and flags copied together in the pass's
    // order (cell by cell), so that finding the pairs reads a compact array, not the scattered bodies.
    struct Filed {
        Vector3d position;
        float radius = 0.0f;
        FastPhysicsObject* body = nullptr;
        int32_t cell = 0;
        bool running = false;    // enabled and not released
        bool touchable = false;  // not released, collides with bodies
        bool meetsWorld = false; // collides with the world
    };
    // What a collision pass collides against besides other bodies.
    struct ZoneGeometry {
        const CollisionTri* triangles = nullptr;
        int32_t triangleCount = 0;
        const ZoneSphere* spheres = nullptr;
        int32_t sphereCount = 0;
        const ZoneCylinder* cylinders = nullptr;
        int32_t cylinderCount = 0;
    };

    FastPhysics() = default;
    ~FastPhysics() override;
    bool SetUp(bool useWorldZone, int gridPower);
    void AddReference() { ++m_references; }
    // Destroys the world when the last reference goes; true when it did.
    bool DropReference();

    void SubStep(float h);
    void RecordStep(float h);
    void Interpolate(float factor);

    // Grid and bounds.
    void UpdateGrid(float h);
    void RebuildGrid(bool forced);
    // A new table of cells, every body unfiled; false (the old table kept) when there is no memory for it.
    bool ResizeCells(int dimension);
    void AddToBounds(FastPhysicsObject* body);
    void File(FastPhysicsObject* body);
    void Unfile(FastPhysicsObject* body);
    int32_t CellOf(const Vector3d& position) const;

    // Zones.
    // The box around the bodies the world zone gathers for: those running and away from the origin.
    struct BodyBox {
        Vector3d low;
        Vector3d high;
        bool any = false;
    };
    static void Enclose(FastPhysicsObject& body, BodyBox& box);
    void UpdateWorldZone(bool forced);
    void UpdateWorldZone(const BodyBox& box, bool forced);
    void UpdateBodyZone(FastPhysicsObject* body, const Vector3d& motion, bool forced);
    ZoneGeometry GeometryFor(FastPhysicsObject* body, bool acquire);

    // The passes of a sub-step; single is null for the whole world.
    void Collide(FastPhysicsObject* single, bool withPoints);
    // Visits the cell and the eight around it (round the wrap, or within the table), in rows from below;
    // stops when visit returns false.
    template <class Visit> bool ForNeighbourCells(int32_t cell, Visit visit) const;
    // Copies every filed body into m_filed, cell by cell, and records each cell's entries; grows the box
    // (when given) by every body on the way.
    void GatherFiled(BodyBox* box);
    // The contacts of one body with the bodies of its cell and those around it: of a body alone, read from
    // the bodies; of the filed body at an index in the whole-world pass, read from m_filed.
    void CollideBodies(FastPhysicsObject* a, int32_t& front, int32_t back, bool withPoints);
    void CollideFiled(int32_t index, int32_t& front, int32_t back, bool withPoints);
    // Adds the contact of a with b (d from b to a) to the pool; false when the pool is full.
    bool AddBodyContact(FastPhysicsObject* a, FastPhysicsObject* b, const Vector3d& d, bool wholeWorld,
                        bool withPoints, int32_t& front, int32_t back);
    void CollideWorld(FastPhysicsObject* a, const ZoneGeometry& geometry, int32_t front, int32_t& back,
                      bool withPoints);
    void DropRedundantEdges(int32_t back);
    void Resolve(bool oneSided);
    void MoveBody(FastPhysicsObject* body, float h);
    void Notify();

    // Prediction and contact queries, for the bodies.
    int32_t Predict(FastPhysicsObject* source, float totalTime, float step, bool collideWithBodies,
                    FastPhysicsPredictionObserver* observer, Vector3d& position, Vector3d& velocity);
    int32_t ProbeStep(FastPhysicsObject* probe, float h, FastPhysicsPredictionObserver* observer);
    const FastPhysicsContactList* GetContacts(FastPhysicsObject* body);
    void Unlink(FastPhysicsObject* body);

    int16_t m_references = 1;
    bool m_released = false;
    FastPhysicsObject* m_head = nullptr;
    FastPhysicsObject* m_tail = nullptr;
    int32_t m_bodyCount = 0;
    FastPhysicsObject* m_probe = nullptr;
    std::unique_ptr<Cell[]> m_cells;
    std::vector<Filed> m_filed;
    std::vector<Filed> m_filedScratch;
    Cell* m_activeHead = nullptr;
    bool m_gridDirty = true;
    int m_gridPower = 0;
    // Cells per side: 2 to the grid power, more while the cells wrap and the bodies outnumber them.
    int m_dimension = 0;
    // Whether the cells wrap round the table (see RebuildGrid).
    bool m_wrapped = false;
    float m_gridRebuildTimer = 0.0f;
    float m_largestRadius = 0.5f;
    Vector3d m_boundsMinimum{0.0f, 0.0f, 0.0f};
    Vector3d m_boundsMaximum{-1.0f, -1.0f, -1.0f};
    float m_cellScale = 1.0f;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    uint16_t m_zoneMaxTriangles = 8192;
    Vector3d m_zoneMinimum{0.1f, 0.1f, 0.1f};
    Vector3d m_zoneMaximum{512.0f, 512.0f, 512.0f};
    bool m_boundsValid = false;
    Vector3d m_boundsCentre;
    Vector3d m_zoneHalfExtent{1.0f, 1.0f, 1.0f};
    CollisionZone* m_zone = nullptr;
    Vector3d m_gravity{0.0f, 0.0f, -9.81f};
    float m_minimumStep = 0.0f;
    float m_fixedStep = 0.0f;
    float m_accumulator = 0.0f;
    float m_recent[kRecentSteps] = {};
    int32_t m_recentCount = 0;
    int32_t m_recentNext = 0;
    float m_averageStep = 0.1f;
    int32_t m_iterations = 25;
    bool m_interpolate = false;
    bool m_postStepHook = false;

    static inline FastPhysics* s_global = nullptr;
};

// The global world, made at engine start-up; null when there is none.
inline FastPhysics* GetFastPhysics()
{
    return FastPhysics::GetGlobal();
}
