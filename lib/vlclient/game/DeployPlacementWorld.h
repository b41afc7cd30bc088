// What the deploy placement check asks of the world beside its rays (the parts' immediate ray trace): the
// surface type of a hit, the portal space at a point and the objects near a point.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <vector>

class ClientGameObject;
struct EngineHandle;

class DeployPlacementWorld {
public:
    // The portal space of the outside.
    static constexpr int32_t kOutsideSpace = 14;

    virtual ~DeployPlacementWorld() = default;

    // The surface type number of a hit material (0 unknown).
    virtual int32_t GetSurfaceType(EngineHandle* material) = 0;
    // The portal space that holds the point (kOutsideSpace where no building's space does).
    virtual int32_t GetPortalSpace(const Vector3d& point) = 0;
    // Appends the client objects whose sphere packs of the mask's kinds lie within the radius of the point.
    virtual void QueryObjects(const Vector3d& centre, float radius, uint32_t mask,
                              std::vector<ClientGameObject*>& out) = 0;
};

// The world of the running engine (nothing is found without one).
DeployPlacementWorld& EnginePlacementWorld();
