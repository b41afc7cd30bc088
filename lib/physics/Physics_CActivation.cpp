// A physics instance entering and leaving the simulation, its collision switches, frozen models and an
// avatar's feet.
#include "physics/CollisionUserData.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsZone.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/DebugFlags.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The extent of the world triangle list: the whole world.
constexpr float kWorldExtent = 16000.0f;
// How far below the root body an avatar's feet are put when they come back.
constexpr float kFeetDrop = 0.75f;
// A dirt part is lifted to the ground when its cached ground point is further than this on any axis.
constexpr float kGroundCacheDistance = 0.1f;

// The open-file test is part of the condition, so callers skip the formatting work as well as the
// write when either half is missing.
bool Tracing()
{
    return DebugFlags::Any(DebugFlags::kPhysicsTrace) && PhysicsDebugLog::IsOpen();
}

// Matches a prefix: eight characters are compared, so a cookie with anything after "feetland"
// still counts.
bool IsFeet(const PhysicsPart* part)
{
    return std::strncmp(part->cookie.Text(), "feetland", 8) == 0;
}

// Upside down: the angle, taken into 0..16383, lies strictly between three and five eighths of a turn.
bool UpsideDown(int32_t angle)
{
    // The mask folds negative angles too: -8192 becomes 8192, half a turn, which counts as upside
    // down, while 16384 becomes 0 and does not.
    const int32_t a = angle & 16383;
    return a > 6144 && a < 10240;
}

// A part holds a null pointer for each kind of joint it lacks, so the four are gathered through
// their common base and the nulls skipped.
void EnableJoints(const PhysicsPart* part)
{
    platform::PhysJoint* joints[4] = {part->carWheel, part->relativePose, part->prismatic, part->spring};
    for (platform::PhysJoint* joint : joints)
        if (joint)
            joint->Enable();
}

void DisableJoints(const PhysicsPart* part)
{
    platform::PhysJoint* joints[4] = {part->carWheel, part->relativePose, part->prismatic, part->spring};
    for (platform::PhysJoint* joint : joints)
        if (joint)
            joint->Disable();
}

} // namespace

// Refills the list in part order, dropping what it held before. Parts without a model of their
// own, such as members of the primary aggregate, give no entry, so the list can be shorter than
// m_parts.
void Physics_C::CollectPartModels(std::vector<PartModel>& models) const
{
    models.clear();
    for (const PhysicsPart* part : m_parts)
        if (part->model)
            models.push_back({part->model, part->secondaryAggregateIndex});
}

// Reads m_owner unchecked, so a caller must know that there is an owner: Activate returns early
// without one, and Deactivate makes the owner part of its tracing flag.
void Physics_C::TraceOwner(const char* avatarPrefix, const char* vehiclePrefix) const
{
    if (m_owner->IsKindOf(PhysicsOwner::kTypeAvatar))
        PhysicsDebugLog::Write("%s%s", avatarPrefix, m_owner->GetObjectName());
    else
        PhysicsDebugLog::Write("%s%s", vehiclePrefix, m_owner->GetClassName());
}

// Brings the models, bodies and joints into the universe, registers with the factory, builds the
// zone and world model, and then takes the owner's pose. An instance that is already active or has
// no owner is left alone. When simulation is not allowed, nothing is inserted and m_active stays
// false, yet an avatar's feet are still disabled at the end.
void Physics_C::Activate()
{
    if (m_active || !m_owner)
        return;
    if (m_simulationAllowed) {
        platform::PhysUniverse& universe = Universe();
        const bool tracing = Tracing();
        if (tracing) {
            PhysicsDebugLog::Write("\n************Activating instance %x on tick %ld************",
                                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                                   static_cast<long>(m_factory.GetStepCount()));
            TraceOwner("\nAvatar with name ", " Vehicle with name ");
        }
        // Joins a batch of changes that is already open instead of starting a second one. This
        // method does not close the batch itself.
        if (!universe.IsChanging())
            universe.BeginChanges();
        std::vector<PartModel> models;
        CollectPartModels(models);
        for (const PartModel& entry : models) {
            if (tracing)
                PhysicsDebugLog::Write("\nActivate model %x",
                                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(entry.model)));
            universe.Insert(entry.model);
            if (platform::PhysBody* body = entry.model->Body())
                body->Enable();
        }
        // Runs as a second pass, so every model is already inserted when its group is set.
        for (const PartModel& entry : models)
            universe.SetGroup(entry.model, m_collisionGroup);
        for (const PhysicsPart* part : m_parts)
            EnableJoints(part);
        if (m_rootConstraint)
            m_rootConstraint->Enable();
        if (m_tiltLimit)
            m_tiltLimit->Enable();

        // Raised before the steps below because the collision switches depend on it:
        // DisableCollisionWithModel returns at once on an inactive instance, and
        // EnableCollisionWith would enter Activate again.
        m_active = true;
        m_factory.AddActiveInstance(this);
        MakeCollisionZone();
        MakeWorldModel();
        m_factory.SetCollisionWithActiveInstances(this);
        if (m_factory.IsGhost(this) || m_factory.IsTrainingMode())
            m_factory.AddGhost(this);
        if (m_owner->GetClientFlags() & PhysicsOwner::kClientLocalPlayer)
            m_factory.EnableStaticKindCollision(this, 6);
        else
            m_factory.DisableStaticKindCollision(this, 5);

        // The bodies may still hold an old pose, so they are moved to the owner's. This must come
        // before LiftDirtParts, which reads body positions.
        WarpToOrientation(m_owner->GetGameObjectAngles());
        WarpToPosition(m_owner->GetGameObjectPosition());
        // Clears leftover motion so that the instance starts at rest in its new place.
        for (const PhysicsPart* part : m_parts) {
            if (platform::PhysBody* body = part->body) {
                body->SetLinearVelocity({});
                body->SetAngularVelocity({});
            }
        }
        LiftDirtParts();
    }
    // The loops above enabled the feet along with the other bodies and joints, so an avatar's are
    // switched off again here until EnableFeet is called.
    if (m_owner->IsKindOf(PhysicsOwner::kTypeAvatar))
        DisableFeet();
}

// Takes a zone and sizes its region by the kind of owner. Without a zone m_zone stays null, which
// LiftDirtParts allows for by using a ground height of 0.
void Physics_C::MakeCollisionZone()
{
    m_zone = PhysicsZone::Take(Engine());
    if (!m_zone)
        return;
    if (m_owner->IsKindOf(PhysicsOwner::kTypeAvatar)) {
        m_zone->SetRegion({-0.7f, -0.7f, -2.0f}, {0.7f, 0.7f, 2.0f}, 0.2f, 0.1f, false, false);
        return;
    }
    const float r = m_owner->GetRadius();
    const int32_t kind = m_owner->GetVehicleKind();
    const bool vehicle = m_owner->IsKindOf(PhysicsOwner::kTypeVehicle);
    // Only the last output is used; the two bounds are there because the call requires them.
    const auto extent = [this]() {
        Vector3d minimum;
        Vector3d maximum;
        float e = 0.0f;
        m_factory.GetRaytraceBoundForModel(m_owner->GetModelName(), minimum, maximum, e);
        return e;
    };
    // The default box reaches one radius to each side and 3 units up and down. The branches below
    // replace only the vertical limits.
    Vector3d minimum{-r, -r, -3.0f};
    Vector3d maximum{r, r, 3.0f};
    // With an extent of 4 and a radius of 10, a dropship's region runs from -7 to 5 in z. The
    // ground vehicles in the next branch would get -7 to 4, since their top is the extent itself.
    if (m_owner->IsKindOf(PhysicsOwner::kTypeFlightVehicle) && kind == PhysicsOwner::kVehicleDropship) {
        minimum.z = -(extent() + 3.0f);
        maximum.z = r * 0.5f;
    } else if (vehicle && (kind == PhysicsOwner::kVehicleVanguard || kind == PhysicsOwner::kVehicleProwler ||
                           kind == PhysicsOwner::kVehicleApc)) {
        const float e = extent();
        minimum.z = -(e + 3.0f);
        maximum.z = e;
    }
    bool first = false;
    bool second = true;
    // A failed query may have written to either flag, so both defaults are put back.
    if (vehicle && !m_owner->GetZoneOptions(first, second)) {
        first = false;
        second = true;
    }
    m_zone->SetRegion(minimum, maximum, 0.5f, 0.5f, first, second);
    float waterOffset = 0.0f;
    // The sign is turned around on the way in: a floating offset of 1.5 is stored in the zone as
    // -1.5.
    if (vehicle && m_owner->GetFloatingWaterOffset(waterOffset))
        m_zone->SetWaterOffset(-waterOffset);
}

// Builds the triangle list first and then the model that uses it. On return either both pointers
// are set or both are null, so the collision switches need to test only m_worldModel.
void Physics_C::MakeWorldModel()
{
    platform::PhysUniverse& universe = Universe();
    m_worldGeometry = universe.CreateTriangleList(kWorldExtent, kWorldExtent, kWorldExtent);
    if (!m_worldGeometry)
        return;
    m_worldModel = universe.CreateModel(m_worldGeometry, platform::PhysMatrix::Identity());
    // The geometry has no use without a model, so it is destroyed here and its pointer cleared,
    // which keeps ReleaseWorldModel from destroying it a second time.
    if (!m_worldModel) {
        universe.DestroyGeometry(m_worldGeometry);
        m_worldGeometry = nullptr;
        return;
    }
    universe.Insert(m_worldModel);
    m_worldModel->Freeze();
    if (Tracing())
        PhysicsDebugLog::Write("\nActivating terrain model %x",
                               static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_worldModel)));
    m_worldModel->SetMaterial(0);
    // Allocated here and owned through the model's user data pointer; ReleaseWorldModel deletes
    // it.
    m_worldModel->SetUserData(new CollisionUserData{nullptr, kStaticKindWorldTriangles, nullptr});
    m_factory.DisableWorldModelPairs(this);
    std::vector<PartModel> models;
    CollectPartModels(models);
    // Models of secondary aggregates do not collide with the world. EnableWorldCollision keeps the
    // same rule when it turns the pairs back on.
    for (const PartModel& entry : models)
        if (entry.secondary != 0)
            universe.DisablePair(m_worldModel, entry.model);
}

// Raises each "dirt" part that has a sphere radius until its sphere rests on the ground, or shifts
// it by its low limit when the owner is upside down. It needs the bodies already at the owner's
// pose.
void Physics_C::LiftDirtParts()
{
    platform::PhysUniverse& universe = Universe();
    // Fills the zone around the owner first, so that the ground queries in the loop have data for
    // this place.
    if (m_zone)
        m_zone->Acquire(m_owner->GetGameObjectPosition());
    const EulerAngles16 angles = m_owner->GetGameObjectAngles();
    const bool upsideDown = UpsideDown(angles.x) || UpsideDown(angles.y);
    for (PhysicsPart* part : m_parts) {
        platform::PhysBody* body = part->model ? part->model->Body() : nullptr;
        if (!body || !std::strstr(part->cookie.Text(), "dirt"))
            continue;
        const float r = GetPartSphereRadius(part);
        // Written as a negated comparison so that a NaN radius is skipped along with zero and
        // negative ones.
        if (!(r > 0.0f))
            continue;
        platform::PhysVector p = body->Position();
        if (m_zone) {
            const Vector3d& cached = m_zone->cachedPoint;
            // The ground height is looked up again only after a large enough move. With a cached x
            // of 10, a part at 10.05 reuses the height, while one at 10.2 moves the cached point
            // and updates it. Parts share the cache, so each one compares with the last point
            // looked up.
            if (std::fabs(p.x - cached.x) > kGroundCacheDistance ||
                std::fabs(p.y - cached.y) > kGroundCacheDistance ||
                std::fabs(p.z - cached.z) > kGroundCacheDistance) {
                m_zone->cachedPoint = {p.x, p.y, p.z};
                m_zone->UpdateGroundZ(false);
            }
        }
        // The lowest allowed centre: with a radius of 0.5 over ground at 12 it is 12.5, so a body
        // at 12.1 is raised to 12.5 and one at 13 stays.
        const float floor = r + (m_zone ? m_zone->groundHeight : 0.0f);
        if (upsideDown) {
            // A part without a low limit has none to move by.
            if (part->offsetLowLimit.z > -FLT_MAX) {
                p.z += part->offsetLowLimit.z;
                body->SetPosition(p);
            }
        } else if (p.z < floor) {
            p.z = floor;
            body->SetPosition(p);
        }
    }
    (void)universe; // the layer's space follows every body move by itself
}

// Undoes Activate: releases the zone, takes models, bodies and joints out of the simulation, drops
// the world model and leaves the factory's active list. It does nothing while deactivation is not
// allowed, so callers can't assume the instance is inactive afterwards.
void Physics_C::Deactivate()
{
    if (!m_deactivationAllowed || !m_active)
        return;
    platform::PhysUniverse& universe = Universe();
    // The owner is tested here because TraceOwner reads it unchecked, and unlike Activate this
    // method also runs without one.
    const bool tracing = Tracing() && m_owner;
    if (tracing) {
        PhysicsDebugLog::Write("************\nDeactivating instance %x on tick %ld************",
                               static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                               static_cast<long>(m_factory.GetStepCount()));
        TraceOwner("\nAvatar with name ", "\nVehicle with name ");
    }
    ReleaseCollisionZone();
    if (!universe.IsChanging())
        universe.BeginChanges();
    for (const PhysicsPart* part : m_parts) {
        if (!part->model)
            continue;
        if (platform::PhysBody* body = part->model->Body())
            body->Disable();
        universe.Remove(part->model);
        if (tracing && !part->isAggregate)
            PhysicsDebugLog::Write("\nRemoved model %x",
                                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(part->model)));
    }
    for (const PhysicsPart* part : m_parts)
        DisableJoints(part);
    if (m_rootConstraint)
        m_rootConstraint->Disable();
    if (m_tiltLimit)
        m_tiltLimit->Disable();
    m_factory.ReleaseWorldStatics(this);
    // Must come before ReleaseWorldModel, which clears the pointer being printed.
    if (tracing && m_worldModel)
        PhysicsDebugLog::Write("\nRemoving terrain model %x",
                               static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_worldModel)));
    ReleaseWorldModel();
    m_active = false;
    m_factory.RemoveActiveInstance(this);
}

// Deactivate applies its own permission check, so an active instance can stay active after this
// call.
void Physics_C::DeactivateIfActive()
{
    if (m_active)
        Deactivate();
}

void Physics_C::ReleaseCollisionZone()
{
    PhysicsZone::Give(m_zone);
    m_zone = nullptr;
}

// Can be called repeatedly or after a failed MakeWorldModel, since each pointer is tested and then
// cleared. The model goes before the geometry it was built on.
void Physics_C::ReleaseWorldModel()
{
    platform::PhysUniverse& universe = Universe();
    if (m_worldModel) {
        // Read and deleted while the model still exists, because the model holds the only pointer
        // to it. The cast restores the type that MakeWorldModel allocated.
        delete static_cast<CollisionUserData*>(m_worldModel->UserData());
        universe.DestroyModel(m_worldModel);
        m_worldModel = nullptr;
    }
    if (m_worldGeometry) {
        universe.DestroyGeometry(m_worldGeometry);
        m_worldGeometry = nullptr;
    }
}

// Key 0 freezes every part model; another key freezes only the secondary aggregate with that
// number, and nothing when there is none.
void Physics_C::FreezeModels(int32_t key)
{
    for (const PhysicsPart* part : m_parts) {
        if (!part->model)
            continue;
        if (key == 0 || (part->isAggregate && part->secondaryAggregateIndex == key))
            part->model->Freeze();
    }
}

void Physics_C::UnfreezeModels(int32_t key)
{
    for (const PhysicsPart* part : m_parts) {
        if (!part->model)
            continue;
        // Key 0 touches only models that are frozen now, while a nonzero key unfreezes its
        // aggregate without asking.
        if (key == 0 ? part->model->IsFrozen() : (part->isAggregate && part->secondaryAggregateIndex == key))
            part->model->Unfreeze();
    }
}

// A nonzero key is answered by the first aggregate part with that number, and an unknown key gives
// false. Key 0 asks the root part alone, so it doesn't show whether other models are frozen.
bool Physics_C::AreModelsFrozen(int32_t key)
{
    if (key != 0) {
        for (const PhysicsPart* part : m_parts)
            if (part->model && part->isAggregate && part->secondaryAggregateIndex == key)
                return part->model->IsFrozen();
        return false;
    }
    // The root part's own model: none when the root is a member of the primary aggregate.
    return m_rootPart && m_rootPart->model && m_rootPart->model->IsFrozen();
}

void Physics_C::EnableWorldCollision()
{
    if (!m_active || !m_worldModel)
        return;
    std::vector<PartModel> models;
    CollectPartModels(models);
    for (const PartModel& entry : models)
        if (entry.secondary == 0)
            Universe().EnablePair(m_worldModel, entry.model);
}

// Needs no filter on secondary aggregates, unlike EnableWorldCollision, because their pairs with
// the world are meant to be off anyway.
void Physics_C::DisableWorldCollision()
{
    if (!m_active || !m_worldModel)
        return;
    std::vector<PartModel> models;
    CollectPartModels(models);
    for (const PartModel& entry : models)
        Universe().DisablePair(m_worldModel, entry.model);
}

// Pairs the given model with the instance's main models only; pairs with secondary aggregates keep
// whatever state they had.
void Physics_C::EnableCollisionWithModel(platform::PhysModel* model)
{
    if (!m_active || !model)
        return;
    std::vector<PartModel> models;
    CollectPartModels(models);
    for (const PartModel& entry : models)
        if (entry.secondary == 0)
            Universe().EnablePair(model, entry.model);
}

void Physics_C::DisableCollisionWithModel(platform::PhysModel* model)
{
    if (!m_active || !model)
        return;
    std::vector<PartModel> models;
    CollectPartModels(models);
    for (const PartModel& entry : models)
        if (entry.secondary == 0)
            Universe().DisablePair(model, entry.model);
}

// Sets every pair between the two instances. The other must already be active, while this one is
// activated on demand. The cast takes every other instance to be a Physics_C.
void Physics_C::EnableCollisionWith(Physics* other)
{
    if (!other || other == this || !other->IsActive())
        return;
    if (!m_active)
        Activate();
    std::vector<PartModel> mine;
    std::vector<PartModel> theirs;
    CollectPartModels(mine);
    static_cast<Physics_C*>(other)->CollectPartModels(theirs);
    platform::PhysUniverse& universe = Universe();
    for (const PartModel& a : mine) {
        for (const PartModel& b : theirs) {
            // Pairs that involve a secondary aggregate are switched off, not skipped, so an
            // earlier EnableCollisionWithKey leaves nothing enabled behind.
            if (a.secondary != 0 || b.secondary != 0)
                universe.DisablePair(a.model, b.model);
            else
                universe.EnablePair(a.model, b.model);
        }
    }
}

// Switches off all pairs, secondary aggregates included. Like EnableCollisionWith, it first
// activates this instance if needed, but ignores an inactive other.
void Physics_C::DisableCollisionWith(Physics* other)
{
    if (!other || other == this || !other->IsActive())
        return;
    if (!m_active)
        Activate();
    std::vector<PartModel> mine;
    std::vector<PartModel> theirs;
    CollectPartModels(mine);
    static_cast<Physics_C*>(other)->CollectPartModels(theirs);
    for (const PartModel& a : mine)
        for (const PartModel& b : theirs)
            Universe().DisablePair(a.model, b.model);
}

// Lets one secondary aggregate of this instance collide with the other's main models. With key 2,
// only this instance's aggregate 2 meets them and its own main models stop doing so; key 0 returns
// to main against main.
void Physics_C::EnableCollisionWithKey(Physics* other, int32_t key)
{
    if (!other || other == this)
        return;
    if (other->IsActive()) {
        std::vector<PartModel> mine;
        std::vector<PartModel> theirs;
        CollectPartModels(mine);
        static_cast<Physics_C*>(other)->CollectPartModels(theirs);
        platform::PhysUniverse& universe = Universe();
        for (const PartModel& a : mine) {
            for (const PartModel& b : theirs) {
                const bool enable =
                    key != 0 ? a.secondary == key && b.secondary == 0 : a.secondary == 0 && b.secondary == 0;
                if (enable)
                    universe.EnablePair(a.model, b.model);
                else
                    universe.DisablePair(a.model, b.model);
            }
        }
    }
    // Recorded even when the other is inactive and no pair was set. Key 0 clears the attachment,
    // whichever instance it named.
    m_attachedTo = key != 0 ? other : nullptr;
}

// Enables the bodies and joints of an active instance again, passing over an avatar's feet, which
// only EnableFeet and DisableFeet should switch after activation. An instance without an owner
// counts as no avatar, so all its parts are enabled.
void Physics_C::EnableBodies()
{
    if (!m_active || !m_simulationAllowed)
        return;
    const bool avatar = m_owner && m_owner->IsKindOf(PhysicsOwner::kTypeAvatar);
    for (const PhysicsPart* part : m_parts) {
        if (avatar && IsFeet(part))
            continue;
        if (part->model)
            if (platform::PhysBody* body = part->model->Body())
                body->Enable();
    }
    for (const PhysicsPart* part : m_parts)
        if (!avatar || !IsFeet(part))
            EnableJoints(part);
    if (m_rootConstraint)
        m_rootConstraint->Enable();
    if (m_tiltLimit)
        m_tiltLimit->Enable();
}

void Physics_C::EnableFeet()
{
    platform::PhysVector target;
    if (const platform::PhysBody* root = RootBody()) {
        target = root->Position();
        // With the root at a height of 10, the feet are placed at 9.25.
        target.z -= kFeetDrop;
    }
    for (const PhysicsPart* part : m_parts) {
        if (!IsFeet(part))
            continue;
        // A foot part without a model has no body to reach from here, so its relative-pose joint
        // is switched instead.
        if (!part->model) {
            if (part->relativePose && !part->relativePose->IsEnabled())
                part->relativePose->Enable();
            continue;
        }
        platform::PhysBody* body = part->model->Body();
        // Only a foot that was disabled is moved, so calling this again does not pull working feet
        // back under the root.
        if (body && !body->IsEnabled()) {
            body->Enable();
            body->SetPosition(target);
        }
    }
}

// Counterpart of EnableFeet. The foot models stay in the universe and only their bodies are
// disabled, so no batch of changes is needed.
void Physics_C::DisableFeet()
{
    for (const PhysicsPart* part : m_parts) {
        if (!IsFeet(part))
            continue;
        if (!part->model) {
            if (part->relativePose && part->relativePose->IsEnabled())
                part->relativePose->Disable();
            continue;
        }
        if (platform::PhysBody* body = part->model->Body(); body && body->IsEnabled())
            body->Disable();
    }
}
