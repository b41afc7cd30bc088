// The context of one portal visibility walk: the portals listed per level, the regions to draw and the
// viewer, held by the caller for one render.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

class PortalRegion;
class PortalSystem;
class PortalSystemState;
struct Portal;

// Lists are fixed arrays; entries beyond them are dropped. The walk stamp makes each portal and region count
// once per walk.
struct PortalWalk {
    static constexpr int32_t kLevels = 16;
    static constexpr int32_t kPortalsPerLevel = 64;
    static constexpr int32_t kRegions = 256;

    // Empties the lists, takes the viewer (in the system's frame) and the eye in world space, and starts a
    // new walk stamp.
    void Begin(const Vector3d& viewerInSystem, const Matrix& instanceTransform, PortalSystem* portalSystem,
               PortalSystemState* meshState, int32_t instance);
    // Renders the portals of every level list in turn, then the listed regions, emptying the lists.
    void RenderLists();

    bool outsideSeen = false;
    int32_t levelCounts[kLevels] = {};
    Portal* levels[kLevels][kPortalsPerLevel] = {};
    int32_t regionCount = 0;
    PortalRegion* regions[kRegions] = {};
    Vector3d viewer;
    Vector3d eye;
    PortalSystemState* state = nullptr;
    // The instance transform, the caller's: drawn sections keep pointing at it until the frame is flushed.
    const Matrix* transform = nullptr;
    PortalSystem* system = nullptr;
    int32_t instanceId = 0;

    // Increased at the start of every walk.
    static inline int32_t s_stamp = 0;
};
