// A joint between a body and another body or the world, and what every kind of joint shares.
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <cstddef>

struct dxBody;
struct dxJoint;
struct dxWorld;

namespace platform {

class PhysBody;

enum PhysJointKind : int {
    kPhysCarWheel,
    kPhysRelativePose,
    kPhysSlider,
    kPhysConeLimit,
};

// Made by the universe between body 0 and body 1 (null: the world), enabled. A kind with no ODE counterpart
// is emulated over ODE joints that the layer updates before each step (and, for limits ODE lacks, corrects
// after it); an enabled joint between bodies that are both disabled holds them where they are. Destroyed by
// the universe, also with either of its bodies.
class PhysJoint {
public:
    virtual ~PhysJoint() = default;
    PhysJoint(const PhysJoint&) = delete;
    PhysJoint& operator=(const PhysJoint&) = delete;

    PhysJointKind Kind() const { return m_kind; }
    PhysBody* Body(int index) const { return m_bodies[index & 1]; }
    bool Attaches(const PhysBody* body) const { return body && (m_bodies[0] == body || m_bodies[1] == body); }

    void Enable();
    void Disable();
    bool IsEnabled() const { return m_enabled; }

protected:
    PhysJoint(PhysJointKind kind, PhysBody* body0, PhysBody* body1) : m_kind(kind), m_bodies{body0, body1} {}

    // Before and after each step, while enabled.
    virtual void BeforeStep(float /*seconds*/) {}
    virtual void AfterStep(float /*seconds*/) {}
    // Brings the ODE joints in line with the enabled state.
    virtual void ApplyEnabled() = 0;

    static dxBody* OdeBody(const PhysBody* body);
    // Attaches an ODE joint to the two bodies.
    void Attach(dxJoint* joint) const;
    // ODE's error reduction and constraint force mixing of a spring of a stiffness and a damping over a step;
    // a spring of neither makes a free row.
    static void SpringParameters(float stiffness, float damping, float seconds, float& erp, float& cfm);

private:
    friend class PhysUniverse;

    PhysJointKind m_kind;
    PhysBody* m_bodies[2];
    bool m_enabled = true;
    size_t m_slot = 0;
};

} // namespace platform
