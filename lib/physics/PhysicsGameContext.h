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
    // True once the client object manager exists.
    virtual bool HasObjectManager() { return true; }
    // The client object a sphere pack's user word names, as the physics reaches it (null for none).
    virtual PhysicsOwner* OwnerOfSpherePack(void* /*value*/) { return nullptr; }
    // True while the game runs a training mission (its instances then activate as ghosts).
    virtual bool IsTrainingMode() { return false; }
};
