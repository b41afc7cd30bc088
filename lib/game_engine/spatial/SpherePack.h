// A dynamic object as the engine finds it: a bounding sphere with a guid, filed in its factory's grid.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

class MeshSequence;
class SearchMessenger;
class SpherePackFactory;
struct PortalMembership;
struct SpherePackContext;

// Made and released by its SpherePackFactory, which files it in a grid cell by its position and keeps it by
// guid. The game holds its handle and passes a pointer-sized user word (its client object).
class SpherePack {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::SpherePack;
    // The last requested position at construction: the first placement always counts as a move.
    static constexpr float kNeverPlaced = 1.0e9f;

    enum Flags : uint32_t {
        kNoRaytrace = 0x01,          // left out of ray walks
        kReportedVisible = 0x02,     // last reported visibility kind 1
        kReportedHidden = 0x04,      // last reported hidden (kind 3)
        kReportedPartly = 0x08,      // last reported kind 2
        kCollisionCylinder = 0x10,   // the cylinder radius is set
        kCentreOffset = 0x20,        // the centre offset is set
        kAlwaysPartlyVisible = 0x40, // always treated as visibility kind 2
        kInactive = 0x80,            // skipped by the visibility scan
        kReportedMask = kReportedVisible | kReportedHidden | kReportedPartly,
    };

    // Unplaced (cell -1) and unlinked; the factory places it.
    SpherePack(SpherePackFactory* owner, int32_t newGuid, const char* newName, void* newUserData,
               float newRadius);
    // Drops the portal membership.
    ~SpherePack();
    SpherePack(const SpherePack&) = delete;
    SpherePack& operator=(const SpherePack&) = delete;

    EngineHandle* GetHandle() { return &handle; }
    // The sphere pack behind a handle of type 11; null for anything else.
    static SpherePack* FromHandle(const EngineHandle* handle);

    // Moves the sphere pack through its factory (nothing when the position is the last one requested).
    void SetPosition(const Vector3d& requested);
    void SetRadius(float newRadius);
    void SetHeightScale(float scale) { heightScale = scale; }
    // Makes the sphere pack a vertical cylinder of that radius; the next move is always applied.
    void SetCollisionCylinder(float radius);
    // Added to every requested position from the next move to a different position on.
    void SetCentreOffset(const Vector3d& offset);
    // True lets ray walks hit the sphere pack (as from creation), false leaves it out.
    void SetRaytrace(bool traceable);
    // Sets or clears kAlwaysPartlyVisible.
    void SetAlwaysPartlyVisible(bool on);
    // Non-zero makes the sphere pack active for the visibility scan, zero inactive.
    void SetActive(int32_t active);
    // Binds a mesh sequence (null unbinds), passing it on to the portal membership.
    void SetMeshSequence(MeshSequence* sequence);
    // Replaces the portal membership (null drops it); the sphere pack owns it from now on.
    void SetPortalMembership(PortalMembership* membership);

    // The context of the sphere pack; the search stamp and visibility kind are left 0.
    void GetContext(SpherePackContext& out) const;
    // Where the ray (start, unit direction) enters and leaves the vertical collision cylinder: based at the
    // position's z - radius, 2 x radius x height scale high. False when the ray misses the infinite cylinder
    // or passes wholly above or below it; the points go to the outputs that are given.
    bool TestCollisionCylinder(const Vector3d& start, const Vector3d& direction, float length,
                               Vector3d* entryPoint, Vector3d* exitPoint) const;
    // A wire sphere of the position and radius, or with a collision cylinder a wire cylinder standing a
    // radius below the position, 2 x radius high (the height scale is not drawn).
    void DebugRender(uint32_t colour, float value) const;

    Vector3d position; // the last requested position plus the centre offset
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    SpherePack* nextInCell = nullptr;
    SpherePack* previousInCell = nullptr;
    uint32_t flags = 0;
    int32_t visibilityStamp = 0;
    const char* name = nullptr; // the game's text, not copied
    int32_t cellIndex = -1;     // row * 128 + column; -1 while not filed
    int32_t rayMark = 0;        // the last ray walk that tested the cell list this sphere pack heads
    int32_t guid = 0;
    float cylinderRadius = 0.0f;
    float heightScale = 1.0f;
    Vector3d centreOffset;
    MeshSequence* meshSequence = nullptr;
    SearchMessenger* listener = nullptr;
    void* userData = nullptr;
    SpherePackFactory* factory = nullptr;
    PortalMembership* portalMembership = nullptr;
    Vector3d lastRequested{kNeverPlaced, kNeverPlaced, kNeverPlaced};
    EngineHandle handle;
};
