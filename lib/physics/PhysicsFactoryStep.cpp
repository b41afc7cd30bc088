// The fixed-step world: the per-frame Process with its 1/60 s kit steps, activation by distance around the
// player, and the world statics that follow each active instance's collision zone.
#include "game_engine/spatial/CollisionZone.h"
#include "physics/CollisionUserData.h"
#include "physics/KitMatrix.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsGameContext.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPools.h"
#include "physics/PhysicsZone.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/DebugFlags.h"

#include <algorithm>

namespace {

constexpr float kStep = Physics_C::kStepSize;
// Used only for the trace output, where angular velocity is printed in degrees; the simulation
// itself never sees this factor.
constexpr float kRadiansToDegrees = 57.2958f;

// Search radii: no player, mounted, a soldier indoors, a soldier outdoors, and offline.
constexpr float kRadiusAlone = 5.0f;
constexpr float kRadiusMounted = 25.0f;
constexpr float kRadiusIndoors = 7.5f;
constexpr float kRadiusOutdoors = 15.0f;
constexpr float kRadiusOffline = 5000.0f;

// Both the debug flag and an open log are needed, so callers can skip gathering trace values when
// nothing would be written.
bool Tracing()
{
    return DebugFlags::Any(DebugFlags::kPhysicsTrace) && PhysicsDebugLog::IsOpen();
}

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A pair matches in either order, so (a, b) and (b, a) count as the same entry and neither list
// that uses this gets a mirrored duplicate.
bool HasPair(const std::vector<std::pair<Physics*, Physics*>>& pairs, Physics* a, Physics* b)
{
    for (const auto& pair : pairs)
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a))
            return true;
    return false;
}

bool IsVehicle(PhysicsOwner* owner)
{
    return owner && owner->IsKindOf(PhysicsOwner::kTypeVehicle);
}

} // namespace

// Compares squared distances between the two owners' positions, so no square root is needed. Radii
// 2 and 3 give a reach of 5 and a limit of 25, unless the square of kPairDistanceLimit is smaller;
// owners 4 apart (16) are then close. An instance that is null or has no owner is never close to
// anything.
bool PhysicsFactory_C::AreClose(Physics* a, Physics* b)
{
    PhysicsOwner* oa = a ? a->GetOwner() : nullptr;
    PhysicsOwner* ob = b ? b->GetOwner() : nullptr;
    if (!oa || !ob)
        return false;
    const float reach = oa->GetRadius() + ob->GetRadius();
    const float limit = std::min(reach * reach, kPairDistanceLimit * kPairDistanceLimit);
    return DistanceSquared(oa->GetGameObjectPosition(), ob->GetGameObjectPosition()) <= limit;
}

// m_activationDistance holds a squared distance in spite of its name, and the sphere radius is
// squared before it is taken off. With a search radius of 15 (225) and a sphere radius of 20
// (400), an owner counts as near up to a squared distance of 625, that is 25 units from the
// centre.
bool PhysicsFactory_C::IsNear(PhysicsOwner* owner, const Vector3d& centre) const
{
    const Vector3d sphere = owner->GetGameObjectPosition() + owner->GetSphereOffset();
    const float radius = owner->GetSphereRadius();
    return DistanceSquared(sphere, centre) - radius * radius <= m_activationDistance;
}

// Runs once per frame: picks the radius, makes sure the zones exist, retries suspended pairs, then
// runs as many fixed sub-steps as the accumulated time allows. Pending releases and touching pairs
// are settled only after the last sub-step, outside the m_inStep span.
void PhysicsFactory_C::Process(float frameTime)
{
    m_inStep = true;

    // The player's situation sets how far around him physics exists.
    PhysicsOwner* player = m_game ? m_game->GetControlledObject() : nullptr;
    float radius = kRadiusAlone;
    bool mounted = false;
    bool zoneOption = false;
    if (player) {
        // Any parent counts as mounted and widens the radius, but only a vehicle parent supplies
        // the zone option.
        if (PhysicsOwner* parent = player->GetParent()) {
            radius = kRadiusMounted;
            mounted = true;
            if (parent->IsKindOf(PhysicsOwner::kTypeVehicle))
                zoneOption = parent->GetZoneOption();
        } else {
            radius = (player->GetAvatarStateFlags() & PhysicsOwner::kAvatarIndoors) ? kRadiusIndoors
                                                                                    : kRadiusOutdoors;
        }
        // Cleared on every frame that has a player, so the flag lasts only if something sets it
        // again afterwards.
        player->SetAvatarStateFlags(player->GetAvatarStateFlags() & ~PhysicsOwner::kAvatarOnFlightVehicle);
    }
    // Offline wins over whatever the player's situation chose above, and applies even when there
    // is no player.
    if (m_game && m_game->IsOffline())
        radius = kRadiusOffline;
    // Both forms are kept: the plain radius for the sphere query in ActivateNearPhysics, the
    // square for the comparison in IsNear.
    m_searchRadius = radius;
    m_activationDistance = radius * radius;

    // Take can give nothing, in which case the zone stays null and is tried again next frame. The
    // region is sized only on the frame that obtains the zone.
    if (!m_playerZone) {
        m_playerZone = PhysicsZone::Take(m_services.engine);
        if (m_playerZone)
            m_playerZone->SetRegionSize(radius, zoneOption, mounted);
    }
    if (!m_groundZone) {
        m_groundZone = PhysicsZone::Take(m_services.engine);
        if (m_groundZone)
            m_groundZone->SetRegion({-10.0f, -10.0f, -5.0f}, {10.0f, 10.0f, 3.0f}, 0.5f, 0.5f, false, true);
    }

    // Time left over from a frame is carried to the next. With steps of 1/60 s, a frame of 0.040 s
    // runs two steps and leaves about 0.0067 s here.
    m_accumulator += frameTime;

    // Suspended pairs collide again once both are active, neither is a ghost and they are apart.
    for (size_t i = 0; i < m_suspendedPairs.size();) {
        Physics* a = m_suspendedPairs[i].first;
        Physics* b = m_suspendedPairs[i].second;
        if (a->IsActive() && b->IsActive() && !IsGhost(a) && !IsGhost(b) && !AreClose(a, b)) {
            a->EnableCollisionWith(b);
            // The index stays put after an erase because the next pair has moved into this slot.
            m_suspendedPairs.erase(m_suspendedPairs.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }

    // A frame shorter than one step may run no sub-step at all; the pair check above and the
    // clean-up below still happen.
    if (m_accumulator >= kStep) {
        m_universe->SetSolverParameters(kSolverEpsilon, kSolverGamma);
        int index = 0;
        do {
            SubStep(player, index);
            ++index;
        } while (m_accumulator > kStep);
    }

    // The flag is lowered before the pending releases are flushed. Pairs suspended by
    // ResolveTouching are first looked at again on the next frame, by the loop above.
    m_inStep = false;
    FlushPendingReleases();
    ResolveTouching();
}

// One fixed step. The order matters: bodies and world statics must be in place before the kit
// steps, and contacts and poses can be read only after it. The index is the number of sub-steps
// already run this frame.
void PhysicsFactory_C::SubStep(PhysicsOwner* player, int index)
{
    // Drops the contacts of the previous sub-step, so ReportAcceptedContacts below deals only with
    // this one's.
    ClearAcceptedContacts();
    if (!m_universe->IsChanging())
        m_universe->BeginChanges();

    // The player's root object always has its bodies awake; static kind 5 collides with it alone.
    PhysicsOwner* root = player && m_game->HasObjectManager() ? player->GetRootOwner() : nullptr;
    if (root) {
        Physics* rootPhysics = root->GetPhysics();
        // The root may not have physics yet, so it is created on demand; creation can still leave
        // none, hence the second check.
        if (!rootPhysics) {
            root->CreatePhysics();
            rootPhysics = root->GetPhysics();
        }
        if (rootPhysics) {
            rootPhysics->EnableBodies();
            // Index 0 limits this to once per frame, however many sub-steps follow.
            if (index == 0 && root->IsKindOf(PhysicsOwner::kTypeAvatar))
                root->ClearInvalidPosition();
        }
        // Static kind 5 follows the player's root: when the root changes, the old one stops
        // colliding with those models before the new one starts. While the root stays the same,
        // nothing is touched.
        if (root != m_previousPlayerRoot) {
            if (m_previousPlayerRoot)
                if (Physics* previous = m_previousPlayerRoot->GetPhysics())
                    DisableStaticKindCollision(previous, 5);
            if (rootPhysics)
                EnableStaticKindCollision(rootPhysics, 5);
        }
        m_previousPlayerRoot = root;
        // Moves the zone to the player, which also sets the query location that ReleaseFarPhysics
        // uses as its centre.
        if (m_playerZone)
            m_playerZone->Acquire(root->GetGameObjectPosition());
    } else {
        m_previousPlayerRoot = nullptr;
    }

    // Far objects are looked for on every thirtieth sub-step, about twice a second at 1/60 s,
    // whereas near ones are activated on every sub-step.
    ++m_thirtyStepCounter;
    ++m_stepCount;
    if (m_thirtyStepCounter == 30) {
        ReleaseFarPhysics();
        m_thirtyStepCounter = 0;
    }
    ActivateNearPhysics();

    // Before the kit step: the world around each instance, and the drive input of locally driven objects.
    for (size_t i = 0; i < m_activeInstances.size(); ++i) {
        Physics* instance = m_activeInstances[i];
        PhysicsOwner* owner = instance->GetOwner();
        if (IsVehicle(owner))
            owner->ClearStepContacts();
        // The zone is gathered again at the owner's position every sub-step, but the kit's statics
        // are rebuilt only when the zone reports itself dirty.
        if (PhysicsZone* zone = instance->GetCollisionZone()) {
            zone->Acquire(owner ? owner->GetGameObjectPosition() : Vector3d{});
            if (DebugFlags::Any(DebugFlags::kPhysicsZones))
                zone->Render();
            if (zone->IsDirty())
                SyncWorldStatics(instance);
        }
        // The owner gets the fixed step, not the frame time, so its drive input advances at the
        // same rate as the kit.
        if (owner && owner->IsLocallyControlled() && owner->HasDrivePhysics())
            owner->OnBehaviourUpdate(kStep);
        // Each part's count starts from zero before the kit step, so what it holds afterwards
        // belongs to this step alone.
        for (PhysicsPart* part : static_cast<Physics_C*>(instance)->Parts())
            part->contactCount = 0;
    }
    for (StaticModelRecord* record : m_fixedModels) {
        PhysicsOwner* owner = record->owner;
        if (!owner)
            continue;
        if (IsVehicle(owner))
            owner->ClearStepContacts();
        // Owners that have a physics instance of their own are left out here, since the loop over
        // active instances is the one that updates them.
        if (owner->IsLocallyControlled() && owner->HasDrivePhysics() && !owner->GetPhysics())
            owner->OnBehaviourUpdate(kStep);
    }

    m_universe->Step(kStep);
    // Taken off before the loop below, which compares the remainder with one step to tell whether
    // this was the frame's last.
    m_accumulator -= kStep;
    const int subStep = index + 1;

    ReportAcceptedContacts();

    // After it: results to the owners, and every body's pose to its mesh.
    for (size_t i = 0; i < m_activeInstances.size(); ++i) {
        Physics* instance = m_activeInstances[i];
        PhysicsOwner* owner = instance->GetOwner();
        if (IsVehicle(owner))
            owner->PostPhysicsStep();
        const bool last = m_accumulator < kStep;
        if (owner) {
            // A vehicle reports on the last sub-step even with no contacts, and passes the number
            // of sub-steps run. In a frame of three, the third call passes 3; on the first two, a
            // vehicle reports only if it has contacts, and passes 1, as other owners do.
            if (IsVehicle(owner) && last)
                owner->ProcessContacts(instance->GetContactCount(), subStep);
            else if (instance->GetContactCount() != 0)
                owner->ProcessContacts(instance->GetContactCount(), 1);
        }
        // Reset after the owner has been told, so contacts are not reported a second time in the
        // next sub-step.
        instance->SetContactCount(0);
        instance->SyncMeshToPhysics();
        if (owner && Tracing()) {
            Vector3d angular;
            Vector3d linear;
            instance->GetModelAngularVelocity(static_cast<Physics_C*>(instance)->RootPart(), angular);
            instance->GetVelocityVector(linear);
            const Vector3d at = owner->GetGameObjectPosition();
            PhysicsDebugLog::Write("\n--[%s] AngularVelocity (%.2f, %.2f, %.2f), LinearVelocity (%.2f, %.2f, "
                                   "%.2f) Pos(%.2f, %.2f, %.2f)\n",
                                   owner->GetClassName(), angular.x * kRadiansToDegrees,
                                   angular.y * kRadiansToDegrees, angular.z * kRadiansToDegrees, linear.x,
                                   linear.y, linear.z, at.x, at.y, at.z);
        }
    }
    // Vehicles present only as fixed models are not in the active list, so they get their
    // after-step call here. IsVehicle also filters out records without an owner.
    for (StaticModelRecord* record : m_fixedModels)
        if (IsVehicle(record->owner))
            record->owner->PostPhysicsStep();
}

// Releases the physics of owners outside the activation distance and returns how many were
// released. Instances go first, then owners of fixed models; without a player zone there is no
// centre to measure from, so nothing is released.
int PhysicsFactory_C::ReleaseFarPhysics()
{
    if (!m_playerZone)
        return 0;
    const Vector3d centre = m_playerZone->GetLastQueryLocation();
    int count = 0;
    // Works on a copy, because ReleasePhysics can remove entries from m_instances while the loop
    // is running.
    const std::vector<Physics*> instances = m_instances;
    for (Physics* instance : instances) {
        PhysicsOwner* owner = instance->GetOwner();
        // Besides being far, an instance needs its release mark and must not be registered for
        // stepping; a registered one stays whatever its distance.
        if (!owner || IsNear(owner, centre) || !instance->HasReleaseMark() || IsRegisteredForStepping(instance))
            continue;
        // A vehicle whose substate report time is still above zero is kept until a later pass.
        if (IsVehicle(owner) && owner->GetSubstateReportTime() > 0.0f)
            continue;
        owner->ReleasePhysics();
        ++count;
    }
    const std::vector<StaticModelRecord*> records = m_fixedModels;
    for (size_t i = 0; i < records.size(); ++i) {
        PhysicsOwner* owner = records[i]->owner;
        if (!owner || IsNear(owner, centre))
            continue;
        // An owner can have several records in a row, and it must be released once. Records owned
        // by A, A, B give two releases. The run is skipped before the release, so A's second
        // record is not read after A's physics is gone.
        while (i + 1 < records.size() && records[i + 1]->owner == owner)
            ++i;
        owner->ReleasePhysics();
        ++count;
    }
    return count;
}

// Brings instances to life from two sources, those registered for stepping and those the sphere
// query finds around the player, and returns how many it activated.
int PhysicsFactory_C::ActivateNearPhysics()
{
    if (!m_playerZone)
        return 0;
    PhysicsOwner* player = m_game ? m_game->GetControlledObject() : nullptr;
    // The player's root gets physics here but is not activated directly; it has to come through
    // one of the two loops below, like any other object.
    if (PhysicsOwner* root = player ? player->GetRootOwner() : nullptr) {
        if (!root->GetPhysics())
            root->CreatePhysics();
        m_playerZone->Acquire(root->GetGameObjectPosition());
    }
    const Vector3d centre = m_playerZone->GetLastQueryLocation();
    // The query fills m_nearValues with raw sphere pack values, which the game context turns into
    // owners further down. Without an engine the list is emptied so that old values are not walked
    // again.
    if (m_services.engine)
        m_services.engine->QuerySpherePacks(centre, m_searchRadius, kNearObjectKinds, m_nearValues);
    else
        m_nearValues.clear();
    int count = 0;
    // Registered instances are activated regardless of distance; only those without an owner are
    // left alone.
    for (Physics* instance : m_stepped) {
        if (instance->IsActive() || instance->GetOwner() == nullptr)
            continue;
        ++count;
        instance->Activate();
        instance->EnableBodies();
    }
    for (void* value : m_nearValues) {
        PhysicsOwner* object = m_game ? m_game->OwnerOfSpherePack(value) : nullptr;
        // The query is a first sieve; IsNear then decides with the owner's own sphere, the same
        // test that ReleaseFarPhysics uses.
        if (!object || !object->IsCollidable() || !IsNear(object, centre))
            continue;
        Physics* instance = object->GetPhysics();
        // Physics is created only for objects without a parent. A child takes part only if it
        // already has an instance.
        if (!instance && !object->GetParent()) {
            object->CreatePhysics();
            instance = object->GetPhysics();
        }
        if (!instance || instance->IsActive())
            continue;
        ++count;
        instance->Activate();
        // AddGhost switches off only the instances active at that moment, so one that becomes
        // active later has to be kept from the ghosts here.
        for (size_t g = 0; g < m_ghosts.size(); ++g)
            if (m_ghosts[g]->IsActive())
                m_ghosts[g]->DisableCollisionWith(instance);
        // An object may appear on top of another. Close pairs are marked now, and ResolveTouching
        // suspends those that turn out to interpenetrate.
        for (size_t i = 0; i < m_activeInstances.size(); ++i) {
            Physics* other = m_activeInstances[i];
            if (other != instance && !IsGhost(other) && AreClose(other, instance))
                MarkTouching(other, instance);
        }
    }
    return count;
}

// Pairs and ghosts.

void PhysicsFactory_C::RegisterForStepping(Physics* instance)
{
    if (instance != nullptr && !IsRegisteredForStepping(instance) &&
        std::find(m_instances.begin(), m_instances.end(), instance) != m_instances.end())
        m_stepped.push_back(instance);
}

void PhysicsFactory_C::UnregisterForStepping(Physics* instance)
{
    std::erase(m_stepped, instance);
}

bool PhysicsFactory_C::IsRegisteredForStepping(Physics* instance)
{
    return std::find(m_stepped.begin(), m_stepped.end(), instance) != m_stepped.end();
}

// The pair is remembered once, but collision is switched off on every call. Process switches it
// back on when both are active, neither is a ghost and AreClose no longer holds.
void PhysicsFactory_C::SuspendCollisionUntilSeparated(Physics* a, Physics* b)
{
    if (!a || !b)
        return;
    if (!HasPair(m_suspendedPairs, a, b))
        m_suspendedPairs.emplace_back(a, b);
    a->DisableCollisionWith(b);
}

void PhysicsFactory_C::MarkTouching(Physics* a, Physics* b)
{
    if (!a || !b || HasPair(m_touchingPairs, a, b))
        return;
    m_touchingPairs.emplace_back(a, b);
    a->SetTouching(true);
    b->SetTouching(true);
}

// Empties the list of touching pairs at the end of the frame. A pair is suspended only if both
// sides are flagged as interpenetrating; otherwise it simply goes on colliding. The flags are
// cleared either way.
void PhysicsFactory_C::ResolveTouching()
{
    while (!m_touchingPairs.empty()) {
        // The pair is copied out before the erase, which would leave a reference to the front
        // entry invalid.
        const auto [a, b] = m_touchingPairs.front();
        m_touchingPairs.erase(m_touchingPairs.begin());
        if (a->IsInterpenetrating() && b->IsInterpenetrating())
            SuspendCollisionUntilSeparated(a, b);
        a->SetTouching(false);
        b->SetTouching(false);
        a->SetInterpenetrating(false);
        b->SetInterpenetrating(false);
    }
}

void PhysicsFactory_C::MarkNearbyTouching(Physics* instance)
{
    if (!instance)
        return;
    for (size_t i = 0; i < m_activeInstances.size(); ++i) {
        Physics* other = m_activeInstances[i];
        if (other != instance && !IsGhost(other) && AreClose(other, instance))
            MarkTouching(other, instance);
    }
}

// A ghost is active but collides with no other active instance. Activation comes before the
// membership check, so adding an existing ghost that has gone inactive wakes it again.
void PhysicsFactory_C::AddGhost(Physics* instance)
{
    if (!instance)
        return;
    if (!instance->IsActive()) {
        instance->Activate();
        instance->EnableBodies();
    }
    if (IsGhost(instance))
        return;
    m_ghosts.push_back(instance);
    for (size_t i = 0; i < m_activeInstances.size(); ++i)
        if (m_activeInstances[i] != instance)
            instance->DisableCollisionWith(m_activeInstances[i]);
}

// Collision returns at once with instances that are apart. Those still close go through suspension
// first, so the former ghost does not start colliding while overlapping them. An inactive instance
// is only taken off the list.
void PhysicsFactory_C::RemoveGhost(Physics* instance)
{
    const auto found = std::find(m_ghosts.begin(), m_ghosts.end(), instance);
    if (!instance || found == m_ghosts.end())
        return;
    m_ghosts.erase(found);
    if (!instance->IsActive())
        return;
    for (size_t i = 0; i < m_activeInstances.size(); ++i) {
        Physics* other = m_activeInstances[i];
        // Pairs with another ghost stay off, since that one must still collide with nothing.
        if (other == instance || IsGhost(other))
            continue;
        if (AreClose(other, instance))
            SuspendCollisionUntilSeparated(other, instance);
        else
            instance->EnableCollisionWith(other);
    }
}

// A callback, if set, decides alone; the game context is asked only without one, and having
// neither means false.
bool PhysicsFactory_C::IsTrainingMode() const
{
    if (m_trainingMode)
        return m_trainingMode();
    return m_game != nullptr && m_game->IsTrainingMode();
}

bool PhysicsFactory_C::IsGhost(Physics* instance)
{
    return std::find(m_ghosts.begin(), m_ghosts.end(), instance) != m_ghosts.end();
}

// Acts on the fixed models present at the time of the call. Models without user data carry no kind
// and are passed over.
void PhysicsFactory_C::EnableStaticKindCollision(Physics* instance, int32_t kind)
{
    if (!instance)
        return;
    for (StaticModelRecord* record : m_fixedModels) {
        const auto* data =
            record->model ? static_cast<CollisionUserData*>(record->model->UserData()) : nullptr;
        if (data && data->staticKind == kind)
            instance->EnableCollisionWithModel(record->model);
    }
}

void PhysicsFactory_C::DisableStaticKindCollision(Physics* instance, int32_t kind)
{
    if (!instance)
        return;
    for (StaticModelRecord* record : m_fixedModels) {
        const auto* data =
            record->model ? static_cast<CollisionUserData*>(record->model->UserData()) : nullptr;
        if (data && data->staticKind == kind)
            instance->DisableCollisionWithModel(record->model);
    }
}

// Activation's bookkeeping.

void PhysicsFactory_C::AddActiveInstance(Physics* instance)
{
    // Guards against a second entry, which would make SubStep handle the instance twice in one
    // step.
    if (std::find(m_activeInstances.begin(), m_activeInstances.end(), instance) == m_activeInstances.end())
        m_activeInstances.push_back(instance);
}

void PhysicsFactory_C::RemoveActiveInstance(Physics* instance)
{
    m_activeInstances.erase(std::remove(m_activeInstances.begin(), m_activeInstances.end(), instance),
                            m_activeInstances.end());
}

void PhysicsFactory_C::DisableWorldModelPairs(Physics* instance)
{
    // Kept to its instance's group, the world triangle model meets neither the models nor the world models of
    // the other instances, nor any fixed model, whenever they are made.
    if (platform::PhysModel* world = instance->GetWorldModel())
        m_universe->ConfineToGroup(world, static_cast<Physics_C*>(instance)->CollisionGroup());
}

void PhysicsFactory_C::SetCollisionWithActiveInstances(Physics* instance)
{
    for (size_t i = 0; i < m_activeInstances.size(); ++i) {
        Physics* other = m_activeInstances[i];
        if (other == instance)
            continue;
        // For an attached pair, the call is made on the instance that the other is attached to,
        // with key 1, whichever of the two was just activated. Unrelated pairs use key 0.
        if (other->GetAttachedTo() == instance)
            instance->EnableCollisionWithKey(other, 1);
        else if (instance->GetAttachedTo() == other)
            other->EnableCollisionWithKey(instance, 1);
        else
            instance->EnableCollisionWithKey(other, 0);
    }
}

// World statics.

namespace {

// What the three kinds of world statics have in common for the step.
struct StaticKindText {
    const char* inserted;
    const char* removed;
};
// Indexed by the world static kind, so the rows must stay in the order cylinders, boxes, spheres.
constexpr StaticKindText kStaticTexts[Physics::kWorldStaticKinds] = {
    {"***** Inserted static Cylinder Model with model id %x *************\n",
     "***** Removed static Cylinder Model with model id %x *************\n"},
    {"***** Inserted OBB Model with model id %x *************\n",
     "***** Removed OBB Model with model id %x *************\n"},
    {"***** Inserted static Sphere Model with model id %x *************\n",
     "***** Removed static sphere Model with model id %x *************\n"},
};

bool Listed(const std::vector<StaticModelRecord*>& list, uint32_t id)
{
    for (const StaticModelRecord* record : list)
        if (record->worldId == id)
            return true;
    return false;
}

} // namespace

void PhysicsFactory_C::TraceStaticChange(const char* format, const platform::PhysModel* model) const
{
    // The id in the log is the model's address cut to an unsigned int to suit %x, so it serves to
    // match an insertion with its removal rather than as a usable pointer.
    if (Tracing())
        PhysicsDebugLog::Write(format, static_cast<unsigned>(reinterpret_cast<uintptr_t>(model)));
}

// Undoes what SyncWorldStatics built. The geometry is fetched while the model still exists, and
// the model goes before the geometry it uses. The record returns to the pool even if it has no
// model.
void PhysicsFactory_C::DestroyWorldStatic(StaticModelRecord* record)
{
    if (platform::PhysModel* model = record->model) {
        platform::PhysGeometry* geometry = model->Geometry();
        delete static_cast<CollisionUserData*>(model->UserData());
        m_universe->DestroyModel(model);
        m_universe->DestroyGeometry(geometry);
    }
    PhysicsPools::Get().staticModels.Give(record);
}

// Brings the kit's statics into line with the zone by comparing ids: new entries are added,
// vanished ones removed, and the rest left untouched. The triangle list is instead replaced as a
// whole.
void PhysicsFactory_C::SyncWorldStatics(Physics* instance)
{
    PhysicsZone* zone = instance ? instance->GetCollisionZone() : nullptr;
    if (!zone)
        return;
    int32_t counts[Physics::kWorldStaticKinds] = {0, 0, 0};
    const ZoneCylinder* cylinders = zone->GetCylinders(counts[Physics::kStaticCylinders]);
    const ZoneBox* boxes = zone->GetOBBs(counts[Physics::kStaticBoxes]);
    const ZoneSphere* spheres = zone->GetSpheres(counts[Physics::kStaticSpheres]);
    // Each kind keeps its id in user2 of its own entry type; this lets the add and remove loops
    // treat all three alike.
    const auto idOf = [&](int kind, int32_t i) -> uint32_t {
        switch (kind) {
        case Physics::kStaticCylinders:
            return static_cast<uint32_t>(cylinders[i].user2);
        case Physics::kStaticBoxes:
            return static_cast<uint32_t>(boxes[i].user2);
        default:
            return static_cast<uint32_t>(spheres[i].user2);
        }
    };
    platform::PhysModel* world = instance->GetWorldModel();

    // New entries get their own geometry and model.
    for (int kind = 0; kind < Physics::kWorldStaticKinds; ++kind) {
        std::vector<StaticModelRecord*>& list =
            instance->WorldStatics(static_cast<Physics::WorldStaticKind>(kind));
        for (int32_t i = 0; i < counts[kind]; ++i) {
            const uint32_t id = idOf(kind, i);
            // The match is by id alone, so a listed entry keeps the geometry and transform it was
            // first given.
            if (Listed(list, id))
                continue;
            platform::PhysGeometry* geometry = nullptr;
            Matrix transform;
            transform.SetIdentity();
            if (kind == Physics::kStaticCylinders) {
                // The engine's cylinder rises from its base; the kit's is centred on its origin.
                const ZoneCylinder& cylinder = cylinders[i];
                geometry = m_universe->CreateCylinder(cylinder.radius, cylinder.height);
                transform.m[3][0] = cylinder.base.x;
                transform.m[3][1] = cylinder.base.y;
                // A base at z 10 with height 4 puts the centre at z 12.
                transform.m[3][2] = cylinder.base.z + 0.5f * cylinder.height;
            } else if (kind == Physics::kStaticBoxes) {
                const ZoneBox& box = boxes[i];
                // The kit's box is made from its size alone, so the offset of its centre has to go
                // into the transform. Corners at x 2 and 6 give a size of 4 and a centre at 4,
                // which is then combined with the box's own transform.
                const Vector3d size = box.maximum - box.minimum;
                const Vector3d centre{box.maximum.x - 0.5f * size.x, box.maximum.y - 0.5f * size.y,
                                      box.maximum.z - 0.5f * size.z};
                geometry = m_universe->CreateBox(size.x, size.y, size.z);
                Matrix translation;
                translation.SetIdentity();
                translation.m[3][0] = centre.x;
                translation.m[3][1] = centre.y;
                translation.m[3][2] = centre.z;
                Matrix::Multiply(translation, box.transform, transform);
            } else {
                const ZoneSphere& sphere = spheres[i];
                geometry = m_universe->CreateSphere(sphere.radius);
                transform.m[3][0] = sphere.centre.x;
                transform.m[3][1] = sphere.centre.y;
                transform.m[3][2] = sphere.centre.z;
            }
            // An exhausted pool or model limit skips the entry until the zone changes again.
            StaticModelRecord* record = PhysicsPools::Get().staticModels.Take();
            platform::PhysModel* model =
                record ? m_universe->CreateModel(geometry, ToKitMatrix(transform)) : nullptr;
            if (!model) {
                if (record)
                    PhysicsPools::Get().staticModels.Give(record);
                // No model took the geometry, so it is destroyed here, or it would be left behind
                // in the universe.
                m_universe->DestroyGeometry(geometry);
                continue;
            }
            record->worldId = id;
            record->model = model;
            record->transform = transform;
            m_universe->Insert(model);
            model->SetMaterial(0);
            // The user data is allocated here and deleted in DestroyWorldStatic. It points back to
            // the record, so a static can be traced from its model.
            model->SetUserData(new CollisionUserData{nullptr, kStaticKindWorldStatic, record});
            if (world)
                m_universe->DisablePair(world, model);
            TraceStaticChange(kStaticTexts[kind].inserted, model);
            list.push_back(record);
        }
    }

    // Entries the zone no longer has lose theirs.
    for (int kind = 0; kind < Physics::kWorldStaticKinds; ++kind) {
        std::vector<StaticModelRecord*>& list =
            instance->WorldStatics(static_cast<Physics::WorldStaticKind>(kind));
        for (size_t r = 0; r < list.size();) {
            bool present = false;
            for (int32_t i = 0; i < counts[kind] && !present; ++i)
                present = idOf(kind, i) == list[r]->worldId;
            if (present) {
                ++r;
                continue;
            }
            // Traced before the destruction, while the record still holds its model.
            TraceStaticChange(kStaticTexts[kind].removed, list[r]->model);
            DestroyWorldStatic(list[r]);
            list.erase(list.begin() + static_cast<long>(r));
        }
    }

    // The triangles replace the world triangle list's.
    int32_t triangleCount = 0;
    const CollisionTri* triangles = zone->GetWorld(triangleCount);
    if (platform::PhysGeometry* list = instance->GetWorldGeometry()) {
        // m_triangles is a shared scratch buffer, cleared for each sync; AppendWaterTriangles adds
        // to the same buffer before it is handed to the kit.
        m_triangles.clear();
        for (int32_t i = 0; i < triangleCount; ++i) {
            platform::PhysTriangle triangle;
            for (int corner = 0; corner < 3; ++corner) {
                const Vector3d* v = triangles[i].vertices[corner];
                triangle.corners[corner] = {v->x, v->y, v->z};
            }
            // The contacts with the triangle report its material's surface type, which the feet sound by.
            if (m_services.engine)
                triangle.word = m_services.engine->GetSurfaceType(triangles[i].material);
            m_triangles.push_back(triangle);
        }
        if (zone->GathersWater() && instance->GetOwner() != nullptr)
            AppendWaterTriangles(*zone, *instance->GetOwner());
        m_universe->SetTriangles(list, m_triangles.data(), static_cast<int>(m_triangles.size()));
    }
}

void PhysicsFactory_C::AppendWaterTriangles(const PhysicsZone& zone, PhysicsOwner& owner)
{
    // The map's water comes as level rectangles from the owner; each inside the gathered box becomes two
    // triangles facing up, lowered or raised by the zone's water offset as gathered water is.
    Vector3d minimum;
    Vector3d maximum;
    zone.GetGatheredBox(minimum, maximum);
    m_waterPatches.clear();
    owner.GetWaterPatches(minimum, maximum, m_waterPatches);
    for (const PhysicsOwner::WaterPatch& patch : m_waterPatches) {
        // A patch at height 3 with an offset of -0.5 gives water at 2.5, and it is this shifted
        // height that must lie inside the box.
        const float z = patch.height + zone.GetWaterOffset();
        // The rectangle is clipped to the gathered box: a patch from x 0 to 100 in a box from 40
        // to 60 becomes 40 to 60.
        const float x0 = std::max(patch.minimumX, minimum.x);
        const float y0 = std::max(patch.minimumY, minimum.y);
        const float x1 = std::min(patch.maximumX, maximum.x);
        const float y1 = std::min(patch.maximumY, maximum.y);
        // Strict comparisons in x and y drop patches that miss the box or only touch its edge.
        // Written as a negation, the test also rejects a NaN height.
        if (!(x0 < x1 && y0 < y1 && z >= minimum.z && z <= maximum.z))
            continue;
        const platform::PhysVector corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        // Splits the rectangle into corners 0, 1, 2 and 0, 2, 3. Both run counter-clockwise seen
        // from above, which is what makes them face up.
        for (const int third : {2, 3}) {
            platform::PhysTriangle triangle;
            triangle.corners[0] = corners[0];
            triangle.corners[1] = corners[third - 1];
            triangle.corners[2] = corners[third];
            triangle.word = CollisionZone::kSurfaceWater;
            m_triangles.push_back(triangle);
        }
    }
}

// Destroys all statics of the instance and empties its lists, so a later SyncWorldStatics finds no
// ids listed and builds them anew.
void PhysicsFactory_C::ReleaseWorldStatics(Physics* instance)
{
    if (!instance)
        return;
    for (int kind = 0; kind < Physics::kWorldStaticKinds; ++kind) {
        std::vector<StaticModelRecord*>& list =
            instance->WorldStatics(static_cast<Physics::WorldStaticKind>(kind));
        for (StaticModelRecord* record : list)
            DestroyWorldStatic(record);
        list.clear();
    }
}
