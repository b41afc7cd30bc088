// The physics benchmarks' reference: the bodies, geoms and joints of our instances made again directly in
// ODE and stepped by plain dSpaceCollide, contact joints and dWorldQuickStep, with no filter of ours.
#pragma once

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
        space = dHashSpaceCreate(nullptr);
        m_contacts = dJointGroupCreate(0);
        dWorldSetGravity(world, 0, 0, -9.81);
        dWorldSetCFM(world, 0.001);
        dWorldSetERP(world, 0.3);
        dWorldSetAutoDisableFlag(world, 1);
        dWorldSetAutoDisableLinearThreshold(world, std::sqrt(0.05));
        dWorldSetAutoDisableAngularThreshold(world, std::sqrt(0.01));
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
    // per model where the model sits, a hinge-2 joint with the same suspension per car wheel (no travel
    // limits) and a fixed joint per rigid relative pose. Geoms of one instance share a tag and so never
    // collide with each other; a geom whose data is null (the ground) collides with everything.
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
                dBodyID tyre = made[wheel.Body(1)];
                dJointID joint = dJointCreateHinge2(world, nullptr);
                dJointAttach(joint, made[wheel.Body(0)], tyre);
                const dReal* at = dBodyGetPosition(tyre);
                dJointSetHinge2Anchor(joint, at[0], at[1], at[2] + wheel.Reference());
                const dReal steering[3] = {0, 0, 1};
                const dReal hinge[3] = {0, 1, 0};
                dJointSetHinge2Axes(joint, steering, hinge);
                const double hk = m_step * static_cast<double>(wheel.Stiffness());
                const double sum = hk + static_cast<double>(wheel.Damping());
                dJointSetHinge2Param(joint, dParamSuspensionERP, hk / sum);
                dJointSetHinge2Param(joint, dParamSuspensionCFM, 1.0 / sum);
                if (wheel.SteeringLock()) {
                    dJointSetHinge2Param(joint, dParamHiStop, 0);
                    dJointSetHinge2Param(joint, dParamLoStop, 0);
                }
            } else if (part->relativePose) {
                const platform::PhysRelativePose& pose = *part->relativePose;
                dJointID joint = dJointCreateFixed(world, nullptr);
                dJointAttach(joint, made[pose.Body(0)], pose.Body(1) ? made[pose.Body(1)] : nullptr);
                dJointSetFixed(joint);
            }
        }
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
            dSpaceCollide(space, this, &BareOdeWorld::Near);
            dWorldQuickStep(world, m_step);
            dJointGroupEmpty(m_contacts);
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
        if (dGeomGetData(a) == dGeomGetData(b))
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

    float m_step;
    float m_friction;
    dJointGroupID m_contacts;
    long m_instances = 0;
    dTriMeshDataID m_groundMesh = nullptr;
    std::vector<float> m_groundCorners;
    std::vector<uint32_t> m_groundIndices;
};
