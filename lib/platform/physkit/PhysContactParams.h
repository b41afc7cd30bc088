// The contact parameters of one pair of materials: friction model, friction, softness, bounce and slips.
#pragma once

namespace platform {

// Friction models of a pair.
enum PhysContactType : int {
    kPhysContactFrictionless = 0,
    kPhysContactFriction1D = 1, // one friction value (ODE's mu)
    kPhysContactFriction2D = 2, // a value per friction direction (ODE's mu and mu2)
};

// Friction is a force limit per contact point, as ODE's default friction is; the largest float stands for
// unlimited friction. Softness is the contact's constraint force mixing, restitution its bounce, the slips
// ODE's force-dependent slip in the two friction directions. Adhesion has no ODE counterpart: it is kept and
// read back but acts on nothing. The slide velocities are surface velocities along the two friction
// directions. A negative value given to a setter other than a slide velocity's becomes 0 with a diagnostic.
class PhysContactParams {
public:
    // A type other than 0, 1 or 2 is refused with a diagnostic.
    void SetType(int type);
    void SetFriction(float friction);
    // Sets the friction of the second direction alone (friction types use the first for both until then).
    void SetSecondaryFriction(float friction);
    // Sets the friction of the first direction alone.
    void SetPrimaryFriction(float friction);
    void SetSoftness(float softness);
    void SetAdhesion(float adhesion);
    void SetRestitution(float restitution);
    void SetPrimarySlip(float slip);
    void SetSecondarySlip(float slip);
    void SetPrimarySlideVelocity(float velocity) { m_primarySlide = velocity; }
    void SetSecondarySlideVelocity(float velocity) { m_secondarySlide = velocity; }

    int Type() const { return m_type; }
    float Friction() const { return m_friction; }
    float SecondaryFriction() const { return m_secondaryFriction; }
    float Softness() const { return m_softness; }
    float Adhesion() const { return m_adhesion; }
    float Restitution() const { return m_restitution; }
    float PrimarySlip() const { return m_primarySlip; }
    float SecondarySlip() const { return m_secondarySlip; }
    float PrimarySlideVelocity() const { return m_primarySlide; }
    float SecondarySlideVelocity() const { return m_secondarySlide; }

private:
    int m_type = kPhysContactFriction2D;
    float m_friction = 0.0f;
    float m_secondaryFriction = 0.0f;
    float m_softness = 0.0f;
    float m_adhesion = 0.0f;
    float m_restitution = 0.0f;
    float m_primarySlip = 0.0f;
    float m_secondarySlip = 0.0f;
    float m_primarySlide = 0.0f;
    float m_secondarySlide = 0.0f;
};

} // namespace platform
