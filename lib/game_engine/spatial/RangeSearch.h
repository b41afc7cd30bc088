// A listener's range search: the sphere packs of wanted types around a centre, found again at each of its
// turns.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/SpherePackContext.h"

#include <cstdint>

class SearchMessenger;
class SpherePack;
class SpherePackSystem;
class Tree2D;

// Searches live in the system's three pools, one per search type, and run in turn within each type's
// per-update budget. A search whose owner tracks range changes (flag 0x01) compares each result with the
// last one and tells its owner who entered and who left.
struct RangeSearch {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Rangesearch;
    static constexpr int32_t kMaxResults = 128;

    // Finds the sphere packs around the centre again (into the scratch array of kMaxResults), reports the
    // changes when the owner tracks them, and keeps the new results. Checks the owner's timers first when it
    // reports them.
    void Run(Tree2D& tree, SpherePackSystem& system, SpherePackContext* scratch);
    // The sphere pack is gone: its results lose their handle words and, for a tracking owner, message 2
    // with its guid is queued.
    void RemoveSpherePack(const SpherePack& spherePack, SpherePackSystem& system);
    // The centre source's live position, else the fixed centre.
    Vector3d GetCentre() const;

    SpherePack* centreSource = nullptr; // whose position the search follows; null: the fixed centre
    SearchMessenger* owner = nullptr;
    uint32_t typeMask = 0;
    float radius = 0.0f;
    int32_t searchType = 0; // 1 to 3
    int32_t resultCount = 0;
    SpherePackContext results[kMaxResults];
    Vector3d fixedCentre;
};
