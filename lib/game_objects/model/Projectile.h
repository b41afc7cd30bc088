// A shot in flight as the weapon that guides it and the object message handlers reach it: it can be told to
// detonate and given the server's state. The flying projectile itself derives from this.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObject.h"

class ProjectileStateMessage;

class Projectile : public GameObject {
public:
    ~Projectile() override;

    // True for 0 and 11.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Ends the flight at its position: against the object hit (or none) with the surface normal (or none).
    virtual void Detonate(GameObject* hit, const Vector3d* normal) = 0;
    // Takes the state that the server sent for the projectile.
    virtual void ApplyServerState(const ProjectileStateMessage& message) = 0;

protected:
    Projectile(GameObjectProperties* properties, uint16_t guid);
};
