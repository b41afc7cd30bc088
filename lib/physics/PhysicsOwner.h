// The game object a physics instance or a deployed fixed model belongs to (a client object).
#pragma once

// The client's object class implements this; the physics reaches its owners only through it.
class PhysicsOwner {
public:
    virtual ~PhysicsOwner() = default;
};
