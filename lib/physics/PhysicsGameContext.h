// What the physics factory reads of the game controller it is given.
#pragma once

class PhysicsOwner;

// The game controller implements this and hands itself to the factory with SetGameContext.
class PhysicsGameContext {
public:
    virtual ~PhysicsGameContext() = default;

    // The client object the player controls, or null.
    virtual PhysicsOwner* GetControlledObject() = 0;
    // True while the game runs without a world server.
    virtual bool IsOffline() = 0;
};
