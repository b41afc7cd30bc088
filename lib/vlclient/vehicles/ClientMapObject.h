// The client object of every placed object of the map: the generic placed object's body, with an optional
// animation system on its first mesh sequence through which the placed-object classes play their animations.
#pragma once

#include "game_engine/anim/AnimationListener.h"
#include "vlclient/objects/ClientGameObject.h"

#include <cstdint>

struct EngineHandle;

// Placed objects show the mesh state the map loader gave them and make no mesh sequences of their own. A
// plain one is updated once at its creation and then left out of the update set (unless its class uses
// physics); the classes that animate want updates.
class ClientMapObject : public ClientGameObject, public AnimationListener {
public:
    ClientMapObject(GameObject* generic, ClientGameObjectProperties* record);
    // Releases the animation system.
    ~ClientMapObject() override;

    // The base's; then, when the definition names an "animattachbonename" and the object has a first mesh
    // sequence, the animation system of the package named by the class name. A missing system does not
    // fail the initialization.
    bool Initialize() override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    bool WantsUpdate() override { return false; }
    bool KeepsSpherePackInParent() override { return true; }
    bool HasMeshSequence() override { return false; }

    // Triggers the animation held in the reserved index at speed 1.0 without a bone template and answers
    // the engine; false without an animation system. The start time is for the classes that use it.
    virtual bool PlayAnimation(uint32_t index, float startTime);
    // Where the classes reserve their animation indices and look their animations up; nothing here.
    virtual void SetUpAnimations() {}

    // The animation in a reserved index has come to its end.
    virtual void OnAnimationCallback(int32_t /*index*/) {}

    EngineHandle* GetAnimationSystem() const { return m_animationSystem; }
    // Opens or closes the mesh state the map loader gave the object (doors and their locks); nothing
    // without one.
    void SetMeshStateOpen(bool open);

    // The engine's animation notifications: an animation's end goes to the class; no placed object acts on
    // the event frames its animations mark.
    void AnimationEnded(int index) final { OnAnimationCallback(index); }
    void AnimationTimeReached(int /*index*/, float /*time*/) final {}

private:
    EngineHandle* m_animationSystem = nullptr;
};
