// The client object of an invisible barrier: a fixed physics model that blocks, placed by a building, an
// animated barrier or a warpgate, with its kind taken from its physics name.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "vlclient/vehicles/ClientMapObject.h"

#include <cstdint>

struct StaticModelRecord;

class ClientBarrier : public ClientMapObject {
public:
    // Barrier kinds of the physics factory.
    enum Kind : int32_t {
        kKindNone = 0,
        kKindVehicle = 1,
        kKindVirtualTraining = 2,
        kKindOrbitalBuilding = 3,
        kKindWarpgate = 4,
        kKindAnimated = 5,
        kKindPadLanding = 6,
    };

    using ClientMapObject::ClientMapObject;
    // Gives the fixed model back to the factory.
    ~ClientBarrier() override;

    // The barrier of the physics name at the generic object's position and angles. The kind is the first of
    // "vehicle" (1), "animated" (5), "virtual_training" (2), "orbital_building" (3), "pad_landing" (6) that
    // the name contains; without any the kind stays as it was. A model made before is given back first.
    void SetUpBarrier(InternedName name);
    // A warpgate's sphere barrier of the radius at the generic position (kind 4), made only when the name
    // contains "warpgate".
    void SetUpGateBarrier(InternedName name, float radius);
    // Moves the fixed model to the pose.
    void MoveBarrier(const Vector3d& position, const EulerAngles16& angles);

    InternedName GetBarrierName() const { return m_barrierName; }
    int32_t GetBarrierKind() const { return m_barrierKind; }
    StaticModelRecord* GetPhysicsBarrier() const { return m_physicsBarrier; }

    // A barrier has no mesh: it draws nothing but, in the physics debug display, its fixed model.
    void Render(const RenderContext& context) override;
    void RenderDebug(const RenderContext& context) override;
    // The model is made by the set-up, never from a template; releasing the physics gives the model back.
    void CreatePhysics() override {}
    void ReleasePhysics() override;
    InternedName GetPhysicsTemplateName() override { return m_barrierName; }
    bool HasWreckPhysicsTemplate() override { return false; }
    bool IsCollidable() override { return false; }
    bool HasPhysics() override { return true; }

private:
    StaticModelRecord* m_physicsBarrier = nullptr;
    InternedName m_barrierName;
    int32_t m_barrierKind = kKindNone;
};
