// One sphere body of a simple-physics world, the listener that hears its steps and contacts, and the
// observer of a trajectory prediction.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/FastPhysicsContact.h"

#include <cstdint>

class CollisionZone;
class FastPhysics;
class FastPhysicsObject;

// Implemented by a body's owner. Only enabled bodies hear OnStep.
class FastPhysicsListener {
public:
    virtual ~FastPhysicsListener() = default;
    // Before the collisions of each sub-step.
    virtual void OnStep(FastPhysicsObject* body, float step) = 0;
    // Before the first contact of a sub-step.
    virtual void OnContactsBegin(FastPhysicsObject* body) = 0;
    // The separation points from the other body or surface toward this body; other is null for geometry.
    virtual void OnContact(FastPhysicsObject* body, FastPhysicsObject* other, const Vector3d& separation) = 0;
    // impulse = mass x the velocity change the contacts caused.
    virtual void OnContactsEnd(FastPhysicsObject* body, int32_t count, const Vector3d& impulse) = 0;
    // The listener was replaced or the body is going away.
    virtual void OnDetach(FastPhysicsObject* body) = 0;
};

// Implemented by the caller of Predict. Verdicts: 2 goes on, any smaller value stops the prediction.
class FastPhysicsPredictionObserver {
public:
    static constexpr int32_t kContinue = 2;

    virtual ~FastPhysicsPredictionObserver() = default;
    virtual void OnBegin(FastPhysicsObject* probe) = 0;
    virtual void OnEnd(FastPhysicsObject* probe, int32_t& verdict) = 0;
    virtual int32_t OnStep(FastPhysicsObject* probe, float step) = 0;
    virtual int32_t OnContactsBegin(FastPhysicsObject* probe) = 0;
    virtual int32_t OnContact(FastPhysicsObject* probe, FastPhysicsObject* other,
                              const Vector3d& separation) = 0;
    virtual int32_t OnContactsEnd(FastPhysicsObject* probe, int32_t count, const Vector3d& impulse) = 0;
};

// The operations of a body, in their fixed order.
class FastPhysicsObjectInterface {
public:
    virtual ~FastPhysicsObjectInterface() = default;
    virtual void Release() = 0;
    virtual FastPhysics* GetWorld() = 0;
    virtual void SetListener(FastPhysicsListener* listener) = 0;
    virtual FastPhysicsListener* GetListener() = 0;
    virtual void SetPosition(const Vector3d& position) = 0;
    virtual void Teleport(const Vector3d& position) = 0;
    virtual const Vector3d& GetPosition() = 0;
    virtual void SetVelocity(const Vector3d& velocity) = 0;
    virtual void AddVelocity(const Vector3d& velocity) = 0;
    virtual const Vector3d& GetVelocity() = 0;
    virtual void SetVelocityKick(const Vector3d& kick) = 0;
    virtual void AddVelocityKick(const Vector3d& kick) = 0;
    virtual const Vector3d& GetVelocityKick() = 0;
    virtual void SetAcceleration(const Vector3d& acceleration) = 0;
    virtual void AddAcceleration(const Vector3d& acceleration) = 0;
    virtual const Vector3d& GetAcceleration() = 0;
    virtual void SetMass(const float& mass) = 0;
    virtual float GetMass() = 0;
    virtual void SetDensity(const float& density) = 0;
    virtual float GetDensity() = 0;
    virtual void SetRadius(const float& radius) = 0;
    virtual float GetRadius() = 0;
    virtual void SetRestitution(const float& restitution) = 0;
    virtual float GetRestitution() = 0;
    virtual void SetFriction(const float& friction) = 0;
    virtual float GetFriction() = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() = 0;
    virtual void SetCollidesWithBodies(bool on) = 0;
    virtual bool CollidesWithBodies() = 0;
    virtual void SetCollidesWithWorld(bool on) = 0;
    virtual bool CollidesWithWorld() = 0;
    virtual void SetCollidesWithPrimitives(bool on) = 0;
    virtual bool CollidesWithPrimitives() = 0;
    virtual void SetZoneOption20(bool on) = 0;
    virtual bool GetZoneOption20() = 0;
    virtual void SetZoneOption40(bool on) = 0;
    virtual bool GetZoneOption40() = 0;
    virtual void SetZoneOption80(bool on) = 0;
    virtual bool GetZoneOption80() = 0;
    virtual CollisionZone* GetCollisionZone() = 0;
    virtual const FastPhysicsContactList* GetContacts() = 0;
    virtual bool IsAtRest() = 0;
    virtual bool WasHit() = 0;
    virtual const Vector3d& GetVelocityChange() = 0;
    virtual int32_t Predict(float totalTime, float step, bool collideWithBodies,
                            FastPhysicsPredictionObserver* observer, Vector3d& position,
                            Vector3d& velocity) = 0;
};

// Made by a world's CreateObject; lives until its reference count reaches 0. Release drops the creator's
// reference; a running sub-step or prediction holds temporary ones, so a body released from a listener or
// an observer lasts until that pass ends. In a world without a world zone the body gathers geometry through
// a collision zone of its own that follows it.
class FastPhysicsObject final : public FastPhysicsObjectInterface {
public:
    // 4 pi / 3: mass = kSphereVolume x radius^3 x density.
    static constexpr float kSphereVolume = 4.1887903f;
    static constexpr float kMinimumRadius = 0.01f;

    enum Flags : uint8_t {
        kReleased = 0x01,
        kEnabled = 0x02,
        kCollidesWithBodies = 0x04,
        kCollidesWithWorld = 0x08,
        kCollidesWithPrimitives = 0x10,
        kZoneOption20 = 0x20, // the own zone also gathers with flag 0x08
        kZoneOption40 = 0x40, // ... with flag 0x40
        kZoneOption80 = 0x80, // ... drops triangles with edges shorter than 1 unit
    };
    // The own zone's gather flags before the options.
    static constexpr int32_t kOwnZoneState = 0x87;

    // The destructor: the listener hears OnDetach, the own zone goes, and the body leaves its world.
    ~FastPhysicsObject() override;

    void Release() override;
    FastPhysics* GetWorld() override { return m_world; }
    void SetListener(FastPhysicsListener* listener) override;
    FastPhysicsListener* GetListener() override { return m_listener; }
    void SetPosition(const Vector3d& position) override { Teleport(position); }
    // Both the displayed and the simulated position; an enabled body is filed again.
    void Teleport(const Vector3d& position) override;
    // The displayed position: the simulated one, or on its way there when the world interpolates.
    const Vector3d& GetPosition() override { return m_displayed; }
    void SetVelocity(const Vector3d& velocity) override;
    // An exactly zero vector changes nothing.
    void AddVelocity(const Vector3d& velocity) override;
    const Vector3d& GetVelocity() override { return m_velocity; }
    // Added to the velocity once, in the next sub-step.
    void SetVelocityKick(const Vector3d& kick) override;
    void AddVelocityKick(const Vector3d& kick) override;
    const Vector3d& GetVelocityKick() override { return m_kick; }
    // Added to gravity in every sub-step.
    void SetAcceleration(const Vector3d& acceleration) override;
    void AddAcceleration(const Vector3d& acceleration) override;
    const Vector3d& GetAcceleration() override { return m_acceleration; }
    // Fixes the mass: the density follows the radius.
    void SetMass(const float& mass) override;
    float GetMass() override { return m_mass; }
    // Fixes the density: the mass follows the radius.
    void SetDensity(const float& density) override;
    float GetDensity() override { return m_density; }
    // At least kMinimumRadius.
    void SetRadius(const float& radius) override;
    float GetRadius() override { return m_radius; }
    // Clamped to 0..1.
    void SetRestitution(const float& restitution) override;
    float GetRestitution() override { return m_restitution; }
    // At least 0.
    void SetFriction(const float& friction) override;
    float GetFriction() override { return m_friction; }
    void Enable() override { SetEnabled(true); }
    void Disable() override { SetEnabled(false); }
    // A disabled body keeps its state but collides with nothing and does not move.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() override { return m_flags & kEnabled; }
    void SetCollidesWithBodies(bool on) override { SetFlag(kCollidesWithBodies, on); }
    bool CollidesWithBodies() override { return m_flags & kCollidesWithBodies; }
    void SetCollidesWithWorld(bool on) override { SetFlag(kCollidesWithWorld, on); }
    bool CollidesWithWorld() override { return m_flags & kCollidesWithWorld; }
    // Zone spheres and cylinders.
    void SetCollidesWithPrimitives(bool on) override { SetFlag(kCollidesWithPrimitives, on); }
    bool CollidesWithPrimitives() override { return m_flags & kCollidesWithPrimitives; }
    void SetZoneOption20(bool on) override { SetZoneOption(kZoneOption20, on); }
    bool GetZoneOption20() override { return m_flags & kZoneOption20; }
    void SetZoneOption40(bool on) override { SetZoneOption(kZoneOption40, on); }
    bool GetZoneOption40() override { return m_flags & kZoneOption40; }
    void SetZoneOption80(bool on) override { SetZoneOption(kZoneOption80, on); }
    bool GetZoneOption80() override { return m_flags & kZoneOption80; }
    // The body's own zone, else its world's zone.
    CollisionZone* GetCollisionZone() override;
    // The body's contacts as they stand, at most 256, in one list shared by all bodies that the next call
    // overwrites. Null when the body is released or out of a world, or while a step or prediction runs.
    const FastPhysicsContactList* GetContacts() override;
    // Three sub-steps in a row left the body where it was.
    bool IsAtRest() override;
    // Contacts changed the velocity in the last sub-step.
    bool WasHit() override;
    const Vector3d& GetVelocityChange() override { return m_velocityChange; }
    // Simulates a copy of the body alone for totalTime in steps of step (the world's average step when 0)
    // while the observer watches; the copy's end position and velocity go out. Returns the verdict: 1 when
    // the time ran out, the observer's stopping verdict, or 0 when the prediction could not run.
    int32_t Predict(float totalTime, float step, bool collideWithBodies,
                    FastPhysicsPredictionObserver* observer, Vector3d& position, Vector3d& velocity) override;

    bool IsReleased() const { return m_flags & kReleased; }
    // The world's grid cell, -1 when not filed.
    int32_t GetCell() const { return m_cell; }
    const Vector3d& GetSimulatedPosition() const { return m_simulated; }

private:
    friend class FastPhysics;

    FastPhysicsObject() = default;
    void SetFlag(uint8_t flag, bool on);
    void SetZoneOption(uint8_t option, bool on);
    int32_t OwnZoneState() const;
    void AddReference() { ++m_references; }
    // Destroys the body when the last reference goes.
    void DropReference();

    FastPhysics* m_world = nullptr;
    int16_t m_references = 1;
    uint8_t m_contactCounter = 0;
    uint8_t m_restCounter = 0;
    uint8_t m_flags = kEnabled | kCollidesWithBodies | kCollidesWithWorld | kCollidesWithPrimitives;
    bool m_densityMode = true;
    FastPhysicsListener* m_listener = nullptr;
    FastPhysicsObject* m_next = nullptr;
    FastPhysicsObject* m_previous = nullptr;
    int32_t m_cell = -1;
    FastPhysicsObject* m_cellNext = nullptr;
    FastPhysicsObject* m_cellPrevious = nullptr;
    FastPhysicsContact* m_faceContacts = nullptr;
    FastPhysicsContact* m_edgeContacts = nullptr;
    Vector3d m_displayed;
    Vector3d m_simulated;
    Vector3d m_saved;
    Vector3d m_velocity;
    Vector3d m_kick;
    Vector3d m_acceleration;
    float m_mass = kSphereVolume * 0.25f * 0.25f * 0.25f;
    float m_density = 1.0f;
    float m_radius = 0.25f;
    float m_restitution = 0.5f;
    float m_friction = 0.0f;
    CollisionZone* m_zone = nullptr;
    Vector3d m_zoneHalfExtent;
    Vector3d m_stepIncrement;
    Vector3d m_velocityChange;
    Vector3d m_velocityBeforeContacts;
};
