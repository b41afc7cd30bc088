// Which portal regions a moving object is in: its current region and two remembered ones, kept with a
// hysteresis of one unit so that an object crossing a doorway counts as being on both sides for a while.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/PortalRegionSlot.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

class ConvexHull;
class LeafNode;
class MeshSequence;

// Made and freed by the memory manager (a sphere pack owns at most one); the handle it embeds is what the
// engine interface hands out. Region codes are those of Universe::GetPortalCode: (leaf id << 10) | space
// code, 14 for a point no placed mesh system covers, 37 for none.
struct PortalMembership {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalmembership;
    static constexpr int32_t kNoSpace = PortalRegionSlot::kEmpty;
    static constexpr int32_t kOutside = 14;
    // A move shorter than 0.2 units changes nothing.
    static constexpr float kMinimumMoveSquared = 0.04f;

    PortalMembership();
    ~PortalMembership();
    PortalMembership(const PortalMembership&) = delete;
    PortalMembership& operator=(const PortalMembership&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    // Follows the object to the position and returns its current region code. While the object stays in
    // the hull it was last found in, the universe is not asked again.
    int32_t Update(const Vector3d& position);
    // Either remembered region is exactly the outside.
    bool IsOutside() const { return slotA.code == kOutside || slotB.code == kOutside; }
    // The renderer shows the object only through the portals of its regions unless both slots are empty.
    bool IsRestricted() const { return slotA.code != kNoSpace || slotB.code != kNoSpace; }

    ConvexHull* cell = nullptr; // the hull that held the last position, or none
    LeafNode* leaf = nullptr;   // the placed mesh system that hull belongs to
    int32_t leafId = 0;
    uint8_t activeSlot = 0; // 1: slot A holds the current region; 0: slot B does
    PortalRegionSlot slotA;
    PortalRegionSlot slotB;
    int32_t currentCode = kNoSpace;
    Vector3d lastPosition{1.0e9f, 1.0e9f, 1.0e9f}; // far away: the first update always asks
    MeshSequence* meshSequence = nullptr;          // marked inside or outside as the membership changes
    EngineHandle handle;

private:
    // The leaf of the cell, while it is still the placed leaf the cell was found in; null otherwise.
    LeafNode* CellLeaf() const;
    PortalRegionSlot& ActiveSlot() { return activeSlot ? slotA : slotB; }
    PortalRegionSlot& OtherSlot() { return activeSlot ? slotB : slotA; }
    // Expires the slot not in use and marks the mesh sequence; returns the current code.
    int32_t Finish(const Vector3d& position);
};
