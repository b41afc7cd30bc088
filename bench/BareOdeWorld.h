// The physics benchmarks' reference: the bodies, geoms and joints of our instances made again directly in
// ODE and stepped by plain dSpaceCollide, contact joints and dWorldQuickStep, with no filter of ours but the
// same work as the layer: its space kind and sleeping rules (BareOdeRules.h) and its joints (a car wheel's
// travel held between its limits, a relative pose fixed, held by motor rows of at most its strengths, or
// free, as the layer makes it).
#pragma once

#include "BareOdeRules.h"

#include "physics/PhysicsPart.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"

#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class BareOdeWorld {
public:
    // The same world settings as the physics universe: gravity, CFM and ERP, and automatic disabling.
    BareOdeWorld(float step, float friction) : m_step(step), m_friction(friction)
    {
        platform::PhysInitOde();
        world = dWorldCreate();
        space = bare_ode::CreateSpace();
        m_contacts = dJointGroupCreate(0);
        dWorldSetGravity(world, 0, 0, -9.81);
        // The universe's values, which it keeps as floats, and its solver's seed.
        dWorldSetCFM(world, 0.001f);
        dWorldSetERP(world, 0.3f);
        dWorldSetAutoDisableFlag(world, 1);
        dWorldSetAutoDisableLinearThreshold(world, std::sqrt(0.05f));
        dWorldSetAutoDisableAngularThreshold(world, std::sqrt(0.01f));
        dRandSetSeed(0);
    }
    ~BareOdeWorld()
    {
        dJointGroupDestroy(m_contacts);
        dSpaceDestroy(space);
        dWorldDestroy(world);
        if (m_groundMesh)
            dGeomTriMeshDataDestroy(m_groundMesh);
    }
    BareOdeWorld(const BareOdeWorld&) = delete;
    BareOdeWorld& operator=(const BareOdeWorld&) = delete;

    // One instance as it stands: bodies at their centres of mass with the same masses and inertias, a geom
    // per model where the model sits, a hinge-2 joint with the same suspension and travel limits per car
    // wheel, and per relative pose a fixed joint when it is rigid, else linear and angular motor rows that
    // take it back to its pose each step with at most its strengths. Geoms of one instance share a tag and so
    // never collide with each other; a geom whose data is null (the ground) collides with everything.
    void AddInstance(const Physics_C& instance)
    {
        void* tag = reinterpret_cast<void*>(++m_instances);
        std::unordered_map<const platform::PhysBody*, dBodyID> made;
        for (const PhysicsPart* part : instance.Parts()) {
            if (!part->model)
                continue;
            const platform::PhysBody& source = *part->model->Body();
            dBodyID body = dBodyCreate(world);
            dMass mass;
            const platform::PhysVector inertia = source.Inertia();
            dMassSetParameters(&mass, source.Mass(), 0, 0, 0, inertia.x, inertia.y, inertia.z, 0, 0, 0);
            dBodySetMass(body, &mass);
            const platform::PhysVector centre = source.CentreOfMass();
            dBodySetPosition(body, centre.x, centre.y, centre.z);
            const platform::PhysQuaternion q = source.Quaternion();
            const dReal rotation[4] = {q.w, q.x, q.y, q.z};
            dBodySetQuaternion(body, rotation);
            made[&source] = body;
            m_wake.Add(body);

            const platform::PhysGeometry& shape = *part->model->Geometry();
            dGeomID geom =
                shape.Kind() == platform::kPhysSphere
                    ? dCreateSphere(space, shape.Radius())
                    : dCreateBox(space, shape.Dimension(0), shape.Dimension(1), shape.Dimension(2));
            dGeomSetData(geom, tag);
            dGeomSetBody(geom, body);
            const platform::PhysMatrix at = part->model->Transform();
            dGeomSetOffsetWorldPosition(geom, at.m[3][0], at.m[3][1], at.m[3][2]);
        }
        for (const PhysicsPart* part : instance.Parts()) {
            if (part->carWheel) {
                const platform::PhysCarWheel& wheel = *part->carWheel;
                dBodyID chassis = made[wheel.Body(0)];
                dBodyID tyre = made[wheel.Body(1)];
                dJointID joint = dJointCreateHinge2(world, nullptr);
                dJointAttach(joint, chassis, tyre);
                // The attachment lies below the wheel by its place along the (upright) steering axis.
                const dReal* at = dBodyGetPosition(tyre);
                const double base = at[2] - wheel.SuspensionPosition();
                Wheel held{joint, chassis, tyre, {}, {}, wheel.LowLimit(), wheel.HighLimit()};
                dBodyGetPosRelPoint(chassis, at[0], at[1], base, held.attachment);
                dBodyVectorFromWorld(chassis, 0, 0, 1, held.axis);
                const dReal kept[3] = {at[0], at[1], at[2]};
                dBodySetPosition(tyre, at[0], at[1], base + wheel.Reference());
                dJointSetHinge2Anchor(joint, at[0], at[1], base + wheel.Reference());
                dBodySetPosition(tyre, kept[0], kept[1], kept[2]);
                const dReal steering[3] = {0, 0, 1};
                const dReal hinge[3] = {0, 1, 0};
                dJointSetHinge2Axes(joint, steering, hinge);
                const double hk = m_step * static_cast<double>(wheel.Stiffness());
                const double sum = hk + static_cast<double>(wheel.Damping());
                dJointSetHinge2Param(joint, dParamSuspensionERP, hk / sum);
                dJointSetHinge2Param(joint, dParamSuspensionCFM, 1.0 / sum);
                dJointSetHinge2Param(joint, dParamHiStop, wheel.SteeringLock() ? 0 : dInfinity);
                dJointSetHinge2Param(joint, dParamLoStop, wheel.SteeringLock() ? 0 : -dInfinity);
                m_wheels.push_back(held);
            } else if (part->relativePose) {
                const platform::PhysRelativePose& pose = *part->relativePose;
                dBodyID body0 = made[pose.Body(0)];
                dBodyID body1 = pose.Body(1) ? made[pose.Body(1)] : nullptr;
                bool rigid = true;
                for (int axis = 0; axis < 3; ++axis)
                    rigid = rigid && pose.LinearStrength(axis) >= platform::PhysRelativePose::kRigid &&
                            pose.AngularStrength(axis) >= platform::PhysRelativePose::kRigid;
                if (rigid) {
                    // Fixed at the pose, as the layer sets it: body 0 put at its target for the setting and
                    // back where it stands.
                    dJointID joint = dJointCreateFixed(world, nullptr);
                    dJointAttach(joint, body0, body1);
                    SetFixedAtPose(joint, pose, body0, body1);
                    continue;
                }
                // A pose with every axis below the least strength holds nothing, as the layer leaves it.
                bool any = false;
                for (int axis = 0; axis < 3; ++axis)
                    any = any || pose.LinearStrength(axis) >= platform::PhysRelativePose::kOff ||
                          pose.AngularStrength(axis) >= platform::PhysRelativePose::kOff;
                if (!any)
                    continue;
                Spring spring{body0, body1, dJointCreateLMotor(world, nullptr),
                              dJointCreateAMotor(world, nullptr)};
                dJointAttach(spring.linear, body0, body1);
                dJointAttach(spring.angular, body0, body1);
                dJointSetLMotorNumAxes(spring.linear, 3);
                dJointSetAMotorMode(spring.angular, dAMotorUser);
                dJointSetAMotorNumAxes(spring.angular, 3);
                // The layer's target: body 0's attachment held on body 1's (the world's without body 1), at
                // the pose's orientation against body 1.
                for (int side = 0; side < 2; ++side) {
                    const platform::PhysVector at = pose.Attachment(side);
                    spring.attachment[side][0] = at.x, spring.attachment[side][1] = at.y,
                    spring.attachment[side][2] = at.z;
                }
                const platform::PhysQuaternion& turn = pose.RelativeOrientation();
                spring.orientation[0] = turn.w, spring.orientation[1] = turn.x,
                spring.orientation[2] = turn.y, spring.orientation[3] = turn.z;
                for (int axis = 0; axis < 3; ++axis) {
                    spring.linearStrength[axis] = pose.LinearStrength(axis);
                    spring.angularStrength[axis] = pose.AngularStrength(axis);
                }
                m_springs.push_back(spring);
            }
        }
    }

    // Sets a fixed joint with body 0 at the pose's target: its attachment on body 1's (the world's without
    // body 1), turned by the pose's orientation against body 1.
    static void SetFixedAtPose(dJointID joint, const platform::PhysRelativePose& pose, dBodyID body0,
                               dBodyID body1)
    {
        const dReal* p = dBodyGetPosition(body0);
        const dReal* q = dBodyGetQuaternion(body0);
        const dReal keptPosition[3] = {p[0], p[1], p[2]};
        const dQuaternion keptTurn = {q[0], q[1], q[2], q[3]};
        const platform::PhysQuaternion& relative = pose.RelativeOrientation();
        const dQuaternion turn = {relative.w, relative.x, relative.y, relative.z};
        dQuaternion target = {turn[0], turn[1], turn[2], turn[3]};
        if (body1)
            dQMultiply0(target, dBodyGetQuaternion(body1), turn);
        dBodySetQuaternion(body0, target);
        const platform::PhysVector a0 = pose.Attachment(0);
        const platform::PhysVector a1 = pose.Attachment(1);
        dVector3 point = {a1.x, a1.y, a1.z};
        if (body1)
            dBodyGetRelPointPos(body1, a1.x, a1.y, a1.z, point);
        dVector3 arm;
        dBodyVectorToWorld(body0, a0.x, a0.y, a0.z, arm);
        dBodySetPosition(body0, point[0] - arm[0], point[1] - arm[1], point[2] - arm[2]);
        dJointSetFixed(joint);
        dBodySetQuaternion(body0, keptTurn);
        dBodySetPosition(body0, keptPosition[0], keptPosition[1], keptPosition[2]);
    }

    // A ground of triangles (three corners each, x y z), colliding with everything.
    void AddGroundMesh(std::vector<float> corners)
    {
        m_groundCorners = std::move(corners);
        const int count = static_cast<int>(m_groundCorners.size() / 3);
        m_groundIndices.resize(count);
        for (int i = 0; i < count; ++i)
            m_groundIndices[i] = static_cast<uint32_t>(i);
        m_groundMesh = dGeomTriMeshDataCreate();
        dGeomTriMeshDataBuildSingle(m_groundMesh, m_groundCorners.data(), 3 * sizeof(float), count,
                                    m_groundIndices.data(), count, 3 * sizeof(uint32_t));
        dGeomSetData(dCreateTriMesh(space, m_groundMesh, nullptr, nullptr, nullptr), nullptr);
    }

    void Run(int steps)
    {
        for (int s = 0; s < steps; ++s) {
            m_wake.BeforeStep();
            for (const Spring& spring : m_springs)
                SetSpring(spring);
            dSpaceCollide(space, this, &BareOdeWorld::Near);
            dWorldQuickStep(world, m_step);
            dJointGroupEmpty(m_contacts);
            for (const Wheel& wheel : m_wheels)
                HoldTravel(wheel);
            m_wake.AfterStep(m_step);
        }
    }

    dWorldID world;
    dSpaceID space;
    long contactsFound = 0;

private:
    static constexpr int kContactsPerPair = 8;

    static void Near(void* data, dGeomID a, dGeomID b)
    {
        auto* self = static_cast<BareOdeWorld*>(data);
        if (dGeomGetData(a) == dGeomGetData(b) || !bare_ode::EitherAwake(a, b))
            return;
        dContact contact[kContactsPerPair];
        const int count = dCollide(a, b, kContactsPerPair, &contact[0].geom, sizeof(dContact));
        for (int i = 0; i < count; ++i) {
            contact[i].surface.mode = dContactMu2;
            contact[i].surface.mu = self->m_friction;
            contact[i].surface.mu2 = self->m_friction;
            dJointAttach(dJointCreateContact(self->world, self->m_contacts, &contact[i]), dGeomGetBody(a),
                         dGeomGetBody(b));
        }
        self->contactsFound += count;
    }

    struct Wheel {
        dJointID joint;
        dBodyID chassis;
        dBodyID tyre;
        dVector3 attachment; // in the chassis's frame
        dVector3 axis;       // the steering axis in the chassis's frame
        float low;
        float high;
    };
    struct Spring {
        dBodyID body0;
        dBodyID body1;
        dJointID linear;
        dJointID angular;
        dVector3 attachment[2] = {}; // in body 0's frame, and in body 1's (the world's without body 1)
        dQuaternion orientation = {1, 0, 0, 0}; // body 0's turn against body 1's
        float linearStrength[3] = {};
        float angularStrength[3] = {};
    };

    // The rows of one relative pose for this step, as the layer sets them: along each of body 1's axes a row
    // that takes body 0 to the pose within the step, with at most the axis's strength as force; an axis below
    // the least strength is left free.
    void SetSpring(const Spring& spring) const
    {
        dVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        dVector3 point = {spring.attachment[1][0], spring.attachment[1][1], spring.attachment[1][2]};
        dQuaternion turn1 = {1, 0, 0, 0};
        if (spring.body1) {
            const dReal* r = dBodyGetRotation(spring.body1);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    axes[i][j] = r[j * 4 + i];
            dBodyGetRelPointPos(spring.body1, spring.attachment[1][0], spring.attachment[1][1],
                                spring.attachment[1][2], point);
            dCopyVector4(turn1, dBodyGetQuaternion(spring.body1));
        }
        dVector3 at;
        dBodyGetRelPointPos(spring.body0, spring.attachment[0][0], spring.attachment[0][1],
                            spring.attachment[0][2], at);
        const dReal offset[3] = {at[0] - point[0], at[1] - point[1], at[2] - point[2]};
        dQuaternion target;
        dQMultiply0(target, turn1, spring.orientation);
        const dQuaternion inverse = {target[0], -target[1], -target[2], -target[3]};
        dQuaternion error;
        dQMultiply0(error, dBodyGetQuaternion(spring.body0), inverse);
        if (error[0] < 0)
            for (dReal& e : error)
                e = -e;
        const double sine = std::sqrt(error[1] * error[1] + error[2] * error[2] + error[3] * error[3]);
        const double scale = sine > 1e-12 ? 2.0 * std::atan2(sine, error[0]) / sine : 2.0;
        const dReal turn[3] = {error[1] * scale, error[2] * scale, error[3] * scale};
        for (int i = 0; i < 3; ++i) {
            const int group = i * dParamGroup;
            dJointSetLMotorAxis(spring.linear, i, 0, axes[i][0], axes[i][1], axes[i][2]);
            dJointSetAMotorAxis(spring.angular, i, 0, axes[i][0], axes[i][1], axes[i][2]);
            SetRow(spring.linear, dJointSetLMotorParam, group, spring.linearStrength[i],
                   dCalcVectorDot3(offset, axes[i]));
            SetRow(spring.angular, dJointSetAMotorParam, group, spring.angularStrength[i],
                   dCalcVectorDot3(turn, axes[i]));
        }
    }
    void SetRow(dJointID motor, void (*set)(dJointID, int, dReal), int group, float strength,
                dReal error) const
    {
        if (strength < platform::PhysRelativePose::kOff) {
            set(motor, dParamFMax + group, 0);
            return;
        }
        set(motor, dParamVel + group, -error / m_step);
        set(motor, dParamCFM + group, 0);
        set(motor, dParamFMax + group, strength);
    }

    // A wheel past its travel limit is put back on it and loses the speed that carried it out.
    static void HoldTravel(const Wheel& wheel)
    {
        dVector3 base;
        dVector3 axis;
        dBodyGetRelPointPos(wheel.chassis, wheel.attachment[0], wheel.attachment[1], wheel.attachment[2],
                            base);
        dBodyVectorToWorld(wheel.chassis, wheel.axis[0], wheel.axis[1], wheel.axis[2], axis);
        const dReal* at = dBodyGetPosition(wheel.tyre);
        const dReal offset[3] = {at[0] - base[0], at[1] - base[1], at[2] - base[2]};
        const dReal position = dCalcVectorDot3(offset, axis);
        const dReal limit = position > wheel.high ? wheel.high : position < wheel.low ? wheel.low : position;
        if (limit == position)
            return;
        const dReal shift = limit - position;
        const dReal moved[3] = {at[0] + shift * axis[0], at[1] + shift * axis[1], at[2] + shift * axis[2]};
        dBodySetPosition(wheel.tyre, moved[0], moved[1], moved[2]);
        dVector3 carried;
        dBodyGetPointVel(wheel.chassis, moved[0], moved[1], moved[2], carried);
        const dReal* own = dBodyGetLinearVel(wheel.tyre);
        const dReal relative[3] = {own[0] - carried[0], own[1] - carried[1], own[2] - carried[2]};
        const dReal outwards = dCalcVectorDot3(relative, axis);
        if ((limit == wheel.high && outwards > 0) || (limit == wheel.low && outwards < 0))
            dBodySetLinearVel(wheel.tyre, own[0] - outwards * axis[0], own[1] - outwards * axis[1],
                              own[2] - outwards * axis[2]);
    }

    float m_step;
    float m_friction;
    bare_ode::AccelerationWake m_wake;
    std::vector<Wheel> m_wheels;
    std::vector<Spring> m_springs;
    dJointGroupID m_contacts;
    long m_instances = 0;
    dTriMeshDataID m_groundMesh = nullptr;
    std::vector<float> m_groundCorners;
    std::vector<uint32_t> m_groundIndices;
};
