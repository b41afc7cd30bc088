// A warpgate: the zone around it from which an object may warp, where warped objects appear, its barrier,
// and the link value the server sets.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/MapObject.h"

#include <cstdint>

class Warpgate : public MapObject {
public:
    // What CheckUse answers.
    enum Use : int32_t {
        kUsable = 0,
        kUseOtherEmpire = 1,
        kUseInsideContainer = 2, // inside a vehicle (or other container) that another object controls
        kUseOutOfRange = 3,
    };

    Warpgate(GameObjectProperties* properties, uint16_t guid);
    ~Warpgate() override;

    // Reads the zone, spawn and barrier values that the definition's raw values give.
    bool Initialize() override;
    // True for 0, 7 and 26.
    bool IsKindOf(GameObjectTypeId type) const override;

    // Whether the object may use the warpgate: the container test first, then the empire, then the
    // distance (horizontal and vertical, each widened by the margin, the boundary inside).
    int32_t CheckUse(GameObject* object, float margin) const;
    bool IsInside(const Vector3d& point, float margin) const;
    // Event 142 on the warpgate about the object, then event 32 on the object about the warpgate.
    void NotifyUsed(GameObject* object);
    // A new value raises event 143.
    void SetLinkValue(int32_t value);

    float mWarpZoneRadius = 10.0f;
    float mWarpZoneHeight = 100.0f;
    float mSpawnRadiusMin = 50.0f;
    float mSpawnRadiusMax = 200.0f;
    float mBarrierRadius = 300.0f;
    Vector3d mBarrierOffset{0.0f, 50.0f, 100.0f};
    InternedName mBarrierPhysics{"warpgate_barrier"};
    int32_t mLinkValue = -1;
};
