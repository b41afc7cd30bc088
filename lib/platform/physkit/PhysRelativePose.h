// A relative-pose joint: holds a point of body 0 on a point of body 1 (or of the world) and body 0 at an
// orientation relative to body 1, each axis with a strength of its own: the most force it may use.
#pragma once

#include "platform/physkit/PhysJoint.h"

namespace platform {

// The attachment of side 0 is in body 0's frame measured from its centre of mass; that of side 1 likewise in
// body 1's, or in world coordinates when body 1 is the world. The relative orientation is body 0's in body
// 1's frame (the world's). Strengths act along and about body 1's axes (the world's).
//
// ODE has no such joint. With all six strengths at kRigid or more it is an ODE fixed joint set to the target
// pose; otherwise each axis with a strength of kOff or more is held at its target with at most its strength
// as force (torque), by the rows of an ODE linear motor and an angular motor whose speeds the layer sets
// before each step to close the whole error in that step; axes below kOff are free.
class PhysRelativePose final : public PhysJoint {
public:
    static constexpr float kRigid = 1e10f;
    static constexpr float kOff = 0.01f;

    ~PhysRelativePose() override;

    void SetAttachment(int side, const PhysVector& position);
    PhysVector Attachment(int side) const { return m_attachment[side & 1]; }
    void SetLinearStrength(const float strength[3]);
    void SetAngularStrength(const float strength[3]);
    float LinearStrength(int axis) const { return m_linear[axis]; }
    float AngularStrength(int axis) const { return m_angular[axis]; }
    void SetRelativeOrientation(const PhysQuaternion& orientation);
    const PhysQuaternion& RelativeOrientation() const { return m_orientation; }

private:
    friend class PhysUniverse;
    PhysRelativePose(dxWorld* world, PhysBody* body0, PhysBody* body1);

    enum class Mode { Free, Fixed, Motors };

    void BeforeStep(float seconds) override;
    void ApplyEnabled() override;
    Mode CurrentMode() const;
    // The world point body 0's attachment is held on, and the world orientation body 0 is held at.
    PhysVector TargetPoint() const;
    PhysQuaternion TargetOrientation() const;
    // Sets the fixed joint to hold body 0 at the target pose.
    void SetFixedTarget();
    void SetMotors(float seconds);

    dxJoint* m_fixed = nullptr;
    dxJoint* m_linearMotor = nullptr;
    dxJoint* m_angularMotor = nullptr;
    PhysVector m_attachment[2];
    float m_linear[3] = {0.0f, 0.0f, 0.0f};
    float m_angular[3] = {0.0f, 0.0f, 0.0f};
    PhysQuaternion m_orientation;
    // The fixed joint holds the present target.
    bool m_fixedSet = false;
};

} // namespace platform
