// The motion goal of a client object (a direction to move in, or a point to reach and stop at, with its
// speeds and limits), the fixed-step record the motion step takes, and the contact sums it steers by.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// One fixed simulation step: its time, the factor on the force's strength for the step, and the factor on
// the acceleration and braking limits while the object is in the air.
struct MotionStep {
    float dt = 0.0f;
    float strengthFactor = 1.0f;
    float airFactor = 1.0f;
};

// The contacts of one group gathered over a physics step: their sum, the most upward normal, the point of
// the strongest one with its squared strength, and the direction they push the object along.
struct ContactGroup {
    Vector3d sum;
    Vector3d bestNormal;
    Vector3d strongestPoint;
    float strongestSquared = 0.0f;
    Vector3d direction;
};

// Where an object wants to go and how hard it may accelerate and brake. Behaviours set the goal and the
// strength; the motion step sets the limits and turns the whole into a velocity change with Step.
class ForceSource {
public:
    enum Kind : int32_t { kNone = 0, kDirection = 1, kPoint = 2 };
    // Step's modes: no force, moving on a surface, moving freely.
    enum Mode : int32_t { kModeNone = 0, kModeSurface = 1, kModeFree = 2 };

    ForceSource() = default;
    virtual ~ForceSource() = default;
    ForceSource(const ForceSource&) = default;
    ForceSource& operator=(const ForceSource&) = default;

    // No goal: kind none, vector, radius and speeds 0.
    virtual void Clear();
    // A direction goal that stands still.
    virtual void Reset();
    // Move along the direction at the speed (the final speed too). A direction shorter than 1e-15 gives no
    // motion; a negative speed is 0.
    virtual void SetDirection(const Vector3d& direction, const float& magnitude);
    // Travel at the speed to within the radius of the point and arrive at the final speed (never above the
    // speed). A point within 1e-15 of the origin gives no motion; negative values are 0.
    virtual void SetPoint(const Vector3d& point, const float& radius, const float& speed,
                          const float& finalSpeed);

    // Negative values are stored as 0.
    void SetStrength(float strength);
    void SetAcceleration(float acceleration);
    void SetBraking(float braking);

    // The velocity change of one step toward the goal for an object at p moving with v, with gravity g and
    // the contact direction n (the surface it moves on in mode 1). dv is at most acceleration * dt long;
    // applied (when given) is the velocity the goal asks for. True when a point is reached (within radius +
    // tolerance) or a direction goal stands still and the object is not faster than it.
    bool Step(const MotionStep& step, int32_t mode, const Vector3d& g, const Vector3d& n, const Vector3d& v,
              const Vector3d& p, float tolerance, Vector3d& dv, Vector3d* applied) const;

    Kind GetKind() const { return m_kind; }
    const Vector3d& GetVector() const { return m_vector; }
    float GetRadius() const { return m_radius; }
    float GetMagnitude() const { return m_magnitude; }
    float GetFinalSpeed() const { return m_finalSpeed; }
    float GetStrength() const { return m_strength; }
    float GetAcceleration() const { return m_acceleration; }
    float GetBraking() const { return m_braking; }

private:
    Kind m_kind = kNone;
    Vector3d m_vector;
    float m_radius = 0.0f;
    float m_magnitude = 0.0f;
    float m_finalSpeed = 0.0f;
    float m_strength = 0.0f;
    float m_acceleration = 1.0f;
    float m_braking = 0.0f;
};
