// The client object of a creature of the world: it wanders through random animations of its package, the
// young war dogs walk, the avians rise and fly, and it comes down on ground through its contacts.
#pragma once

#include "vlclient/objects/ClientGameObject.h"

#include <cstdint>

class ClientCreatureProperties;

class ClientShifter : public ClientGameObject {
public:
    // The time a creature that has taken up its one lasting activity waits for its next: never, in practice.
    static constexpr float kLastingActivity = 10000.0f;
    // The steepest ground a creature lands on, in 1/16384 turn (45 degrees).
    static constexpr int32_t kLandingSlope = 2048;

    ClientShifter(GameObject* generic, ClientCreatureProperties* record);
    ~ClientShifter() override;

    // The object's body, then the animation system of the package named by the class; false without a first
    // mesh sequence or a system. The first action comes within a second; the creature idles, scaled by a
    // random 0.8 to 1.2.
    bool Initialize() override;
    // The base reaction; the creature's own destruction (13) plays "dead1", then "dead01".
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    using ClientGameObject::Update;
    // The creature's clock (not the object's update): at each action time, a new activity by its class.
    void Update(float seconds) override;
    bool HasPhysics() override { return true; }

    // World contacts go to group A; contacts with other objects to group B.
    void ResetContacts() override;
    using ClientGameObject::OnContact;
    void OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity,
                   const Vector3d& normal, const Vector3d& point, uint32_t material) override;
    void OnContactB(const Vector3d& force, const Vector3d& normal, const Vector3d& point);
    // The step's contacts: false without a group-A direction; a timed creature pushed up by it has landed;
    // then whether the direction is ground to land on.
    bool ProcessContactsAndLanding();

    EngineHandle* GetAnimationSystem() const { return m_animationSystem; }
    float GetElapsed() const { return m_elapsed; }
    float GetNextAction() const { return m_nextAction; }
    bool HasLanded() const { return m_landed; }

private:
    // A random value in [0, 1) from the process's sequence.
    static float Random01();
    void Trigger(const char* animation);
    void Act();

    ClientCreatureProperties* m_definition;
    EngineHandle* m_animationSystem = nullptr;
    float m_elapsed = 0.0f;
    float m_nextAction = 0.0f;
    float m_hoverHeight = 1.2f;
    bool m_landed = false;
    float m_landedTimer = 0.0f;
};
