// The factory's contact filter: which contacts the kit keeps, and how soldiers, vehicles and carriers change
// their parameters.
#include "physics/PhysicsFactory_C.h"

#include "physics/CollisionUserData.h"
#include "physics/Physics.h"
#include "physics/PhysicsContactRules.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "physics/StaticModelRecord.h"
#include "platform/physkit/PhysBody.h"
#include "platform/physkit/PhysContact.h"
#include "platform/physkit/PhysGeometry.h"
#include "platform/physkit/PhysModel.h"
#include "utils/DebugFlags.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Decides which contacts survive and changes friction and slip on those that do. OnContact sorts a
// pair by how many of its models belong to an instance: two go through InstancePairRules, one goes
// through the vehicle surface, cargo hold and class rules, and none is accepted as it stands.
// Returning 0 drops the contact; kept contacts pass through Accept, which queues them with their
// fixed-model record for ReportAcceptedContacts. The queue holds addresses, so the contacts must
// stay alive until they are reported, and ClearAcceptedContacts must run before stale entries
// could be reported again.
constexpr PhysicsModelType kAvatarType = 0;
constexpr PhysicsModelType kDropPodType = 6;

// One side of a contact as its model's user data names it. World triangles and the world shapes gathered
// around an instance count as kind 0 without a record; a model without user data likewise, with no instance.
struct Side {
    Physics* instance = nullptr;
    int32_t kind = kStaticKindInstance;
    StaticModelRecord* record = nullptr;
};

Side SideOf(const platform::PhysModel* model)
{
    Side side;
    const auto* data = model ? static_cast<const CollisionUserData*>(model->UserData()) : nullptr;
    if (!data)
        return side;
    side.instance = data->instance;
    // An instance wins over any static kind in the same user data: the side then keeps kind 0 and
    // no record.
    if (side.instance)
        return side;
    // Only kinds other than the two world kinds carry their record on. The world kinds fall back
    // to the defaults, so later tests for kind 0 cover them as well.
    if (data->staticKind != kStaticKindWorldTriangles && data->staticKind != kStaticKindWorldStatic) {
        side.kind = data->staticKind;
        side.record = data->record;
    }
    return side;
}

bool IsKind(PhysicsOwner* owner, int32_t typeCode)
{
    return owner && owner->IsKindOf(typeCode);
}

bool HasCookiePrefix(const PhysicsPart* part, const char* prefix)
{
    // Compares only the length of the prefix, so a longer cookie that starts with it matches too.
    // A missing part counts as no match.
    return part && std::strncmp(part->cookie.Text(), prefix, std::strlen(prefix)) == 0;
}

bool CookieContains(InternedName cookie, const char* word)
{
    return std::strstr(cookie.Text(), word) != nullptr;
}

Vector3d ToVector(const float v[3])
{
    return {v[0], v[1], v[2]};
}

const char* ClassName(PhysicsOwner* owner)
{
    return owner ? owner->GetClassName() : "null";
}

} // namespace

bool PhysicsFactory_C::ContactCallback(void* factory, const platform::PhysIntersectResult& result,
                                       const platform::PhysCollisionContact& point,
                                       platform::PhysContact& contact)
{
    // The kit hands the factory back as a plain pointer, so whatever is registered with this
    // callback must be a PhysicsFactory_C pointer. The integer verdict becomes true for keep and
    // false for drop.
    return static_cast<PhysicsFactory_C*>(factory)->OnContact(result, point, contact) != 0;
}

bool PhysicsFactory_C::IsPendingRelease(const Physics* instance) const
{
    return std::find(m_pendingReleases.begin(), m_pendingReleases.end(), instance) != m_pendingReleases.end();
}

void PhysicsFactory_C::ClearAcceptedContacts()
{
    // Both lists are emptied together because a contact and its record are matched by index alone.
    m_acceptedContacts.clear();
    m_acceptedRecords.clear();
}

int PhysicsFactory_C::OnContact(const platform::PhysIntersectResult& result,
                                const platform::PhysCollisionContact&, platform::PhysContact& contact)
{
    const Side side1 = SideOf(result.model1);
    const Side side2 = SideOf(result.model2);
    Physics* i1 = side1.instance;
    Physics* i2 = side2.instance;
    // The kind and record of the side that is not an instance; model 2's when neither is.
    const Side& fixed = !i2 ? side2 : side1;
    const int32_t kind = fixed.kind;

    // One instance that is inactive or waiting for release is enough to drop the contact, whatever
    // the other side is. This comes before the owners are asked anything.
    for (Physics* instance : {i1, i2})
        if (instance && (IsPendingRelease(instance) || !instance->IsActive()))
            return 0;
    const Vector3d n = ToVector(contact.normal);
    // A normal shorter than about 0.01 gives no usable direction. Dropping it here also keeps the
    // division by the normal's squared length in InstancePairRules away from zero.
    if (Dot(n, n) <= 0.0001f)
        return 0;
    if (i1 && i2) {
        float penetration = 0.0f;
        // Separations are negative where the shapes overlap, so subtracting them gives a positive
        // depth. Three points at -0.05 each add up to 0.15, which is over the 0.1 limit in
        // InstancePairRules.
        for (int i = 0; i < result.count; ++i)
            penetration -= result.contacts[i].separation;
        if (InstancePairRules(result, contact, i1, i2, penetration) == 0)
            return 0;
        return Accept(contact, nullptr, 0);
    }
    // The record of the non-instance side (model 1's when neither side is an instance).
    StaticModelRecord* record = !i1 ? side1.record : side2.record;
    if (!i1 && !i2)
        return Accept(contact, kind != 0 ? record : nullptr, 0);

    // Exactly one instance, touching a fixed model or the world geometry.
    Physics* instance = i1 ? i1 : i2;
    platform::PhysModel* model = i1 ? result.model1 : result.model2;
    PhysicsOwner* owner = instance->GetOwner();
    // The touched world triangle's word: its material's surface type. Other shapes report none.
    uint32_t surfaceWord = 0;
    if (!record && result.count > 0) {
        // The triangle index is taken from the side opposite the instance, and only from the first
        // contact point. It is checked against the triangle count before use, so an index out of
        // range leaves the word at 0.
        const int element = i1 ? result.contacts[0].element2 : result.contacts[0].element1;
        const platform::PhysModel* touched = i1 ? result.model2 : result.model1;
        const platform::PhysGeometry* geometry = touched ? touched->Geometry() : nullptr;
        if (geometry && geometry->Kind() == platform::kPhysTriangleList && element >= 0 &&
            element < geometry->TriangleCount())
            surfaceWord = geometry->Triangles()[static_cast<size_t>(element)].word;
    }
    // Only vehicles have their surface looked up; for other owners the part stays null and the
    // block below is skipped.
    PhysicsPart* part =
        IsKind(owner, PhysicsOwner::kTypeVehicle) ? instance->FindPartByModel(model) : nullptr;
    if (part) {
        platform::PhysContactParams& p = contact.params;
        // The owner works on copies, so when it answers false the contact keeps the parameters it
        // came with.
        float primaryFriction = p.Friction();
        float secondaryFriction = p.SecondaryFriction();
        float primarySlip = p.PrimarySlip();
        float secondarySlip = p.SecondarySlip();
        if (owner->GetSurfaceContact(part->cookie, n, primaryFriction, secondaryFriction, primarySlip,
                                     secondarySlip)) {
            p.SetPrimaryFriction(primaryFriction);
            p.SetSecondaryFriction(secondaryFriction);
            p.SetPrimarySlip(primarySlip);
            p.SetSecondarySlip(secondarySlip);
        }
    }
    const PhysicsModelType type = instance->GetModelType();
    if (kind == kStaticKindDropshipFixed && record &&
        IsKind(record->owner, PhysicsOwner::kTypeFlightVehicle)) {
        // Only the carrier's own cargo touches its cargo hold.
        PhysicsOwner* carrier = record->owner;
        // An instance without an owner is dropped as well, since it cannot be one of the two cargo
        // vehicles.
        if (!owner || (owner != carrier->GetCargoVehicle(0) && owner != carrier->GetCargoVehicle(1)))
            return 0;
    }
    // True from the rules means drop. By this point the contact may already carry changed
    // parameters, which no longer matter for a dropped one.
    if (ApplyStaticContactRules(type, result, contact, model, instance, kind, record))
        return 0;
    // A contact carries either a record or a surface word, not both: kind 0 passes the word and a
    // null record, and other kinds pass their record and a word of 0. DispatchContactReport picks
    // its path by whether the record is null.
    return Accept(contact, kind != 0 ? record : nullptr, kind != 0 ? 0 : surfaceWord);
}

int PhysicsFactory_C::InstancePairRules(const platform::PhysIntersectResult& result,
                                        platform::PhysContact& contact, Physics* i1, Physics* i2,
                                        float penetration)
{
    PhysicsOwner* o1 = i1->GetOwner();
    PhysicsOwner* o2 = i2->GetOwner();
    const bool trace = DebugFlags::Any(DebugFlags::kPhysicsTrace) && PhysicsDebugLog::IsOpen();
    if (trace && penetration > 0.1f)
        PhysicsDebugLog::Write("\nHave a penetration sum of %.2f between %s (ques ? %d) and %s (ques ? %d)",
                               penetration, ClassName(o1), i1->IsTouching() ? 1 : 0, ClassName(o2),
                               i2->IsTouching() ? 1 : 0);

    // A soldier and a vehicle.
    PhysicsOwner* vehicle = nullptr;
    PhysicsOwner* soldier = nullptr;
    Physics* soldierInstance = nullptr;
    // The pair can arrive in either order, so both are tried. The pointers stay null unless one
    // side is a soldier and the other a vehicle, and the sliding rule at the end depends on that.
    if (IsKind(o1, PhysicsOwner::kTypeAvatar) && IsKind(o2, PhysicsOwner::kTypeVehicle)) {
        soldier = o1;
        soldierInstance = i1;
        vehicle = o2;
    } else if (IsKind(o2, PhysicsOwner::kTypeAvatar) && IsKind(o1, PhysicsOwner::kTypeVehicle)) {
        soldier = o2;
        soldierInstance = i2;
        vehicle = o1;
    }

    // Both instances must have their contact flag set; one without it drops the contact before any
    // overlap mark or report.
    if (!i1->GetInstanceContactFlag() || !i2->GetInstanceContactFlag())
        return 0;
    if (i1->IsTouching() && i2->IsTouching()) {
        // Instances placed overlapping never push each other apart: their contacts go while they overlap.
        const bool overlapping = penetration > 0.1f || (i1->IsInterpenetrating() && i2->IsInterpenetrating());
        // The overlap mark is sticky: once both instances carry it, even a depth of 0.02 is
        // dropped, because only one of the two conditions has to hold. Attached instances are
        // exempt in either direction, so their contacts are kept.
        if (overlapping && i1->GetAttachedTo() != i2 && i2->GetAttachedTo() != i1) {
            i1->SetInterpenetrating(true);
            i2->SetInterpenetrating(true);
            if (trace)
                PhysicsDebugLog::Write(
                    " - throwing away contact, as the objects were interpenetrating too much");
            return 0;
        }
        // Two touching instances end here with their parameters unchanged; the feet, soldier and
        // vehicle rules below apply only when at least one of them is not touching.
        return 1;
    }

    const PhysicsModelType k1 = i1->GetModelType();
    const PhysicsModelType k2 = i2->GetModelType();
    if (k1 == kDropPodType && k2 == kDropPodType)
        return 0;

    // Feet: a soldier's feet touched by something moving fast enough tell him he was struck.
    PhysicsOwner* soldierOfType = nullptr;
    if (k1 == kAvatarType || k2 == kAvatarType) {
        // When both are soldiers the first one is taken, so only its feet are tested.
        const bool first = k1 == kAvatarType;
        soldierOfType = first ? o1 : o2;
        Physics* feetInstance = first ? i1 : i2;
        platform::PhysModel* feetModel = first ? result.model1 : result.model2;
        PhysicsOwner* other = first ? o2 : o1;
        if (HasCookiePrefix(feetInstance->FindPartByModel(feetModel), "feetland")) {
            const Vector3d motion = other ? other->GetMotionVector() : Vector3d{};
            const platform::PhysBody* body = feetModel->Body();
            // The limit is on the squared length, so speeds above about 3.16 count: a motion of
            // (3, 2, 0) gives 13 and passes, while (3, 1, 0) gives exactly 10 and does not. The
            // feet's body must also be enabled.
            if (Dot(motion, motion) > 10.0f && body && body->IsEnabled() && soldierOfType)
                soldierOfType->OnLanded();
            // Feet contacts are dropped whether or not the soldier was told.
            return 0;
        }
    }
    // Tested after the feet, so a soldier who ignores contacts can still be told that he was
    // struck.
    if (soldierOfType && (soldierOfType->GetAvatarStateFlags() & PhysicsOwner::kAvatarIgnoresContacts))
        return 0;

    // The player's soldier touching a listed part of an aggregate.
    if ((k1 == kAvatarType) != (k2 == kAvatarType) && o1 &&
        (o1->GetClientFlags() & PhysicsOwner::kClientLocalPlayer)) {
        const bool avatarFirst = k1 == kAvatarType;
        platform::PhysModel* otherModel = avatarFirst ? result.model2 : result.model1;
        Physics* otherInstance = avatarFirst ? i2 : i1;
        PhysicsOwner* avatarOwner = avatarFirst ? o1 : o2;
        if (otherModel->Geometry()->Kind() == platform::kPhysAggregate && avatarOwner) {
            // MatchingContactPoint falls back to 0 when no point fits, even for an empty result.
            // TouchedPart then returns null for an index outside the result, so the point is read
            // only once a part has been found.
            const int index = MatchingContactPoint(result, contact);
            if (PhysicsPart* touched = TouchedPart(result, index, otherModel, otherInstance)) {
                const platform::PhysCollisionContact& point = result.contacts[index];
                avatarOwner->MarkInvalidPosition(touched->cookie.Text(), avatarFirst ? o2 : o1,
                                                 ToVector(point.position), ToVector(contact.normal));
            }
        }
    }

    // A soldier against a vehicle slides off it instead of riding on it.
    if (vehicle && soldier) {
        platform::PhysContactParams& p = contact.params;
        float slip = 10.0f;
        if (soldier->GetClientFlags() & PhysicsOwner::kClientLocalPlayer) {
            const Vector3d vehicleVelocity = vehicle->GetGameObjectVelocity();
            // The vehicle's limit is squared, about 1.41 in speed, while the soldier's limit of 1
            // is a plain speed.
            if (Dot(vehicleVelocity, vehicleVelocity) <= 2.0f && soldier->GetSpeed() >= 1.0f) {
                // Walking into a parked vehicle: keep only the velocity along the contact plane.
                Vector3d v;
                soldierInstance->GetVelocityVector(v);
                // The normal is reversed when the soldier is the second instance, so that a
                // negative product below means he is moving into the vehicle in both orders.
                Vector3d m = ToVector(contact.normal);
                if (k1 != kAvatarType)
                    m = m.Scaled(-1.0f);
                const float along = Dot(v, m);
                if (along < 0.0f) {
                    // Takes out the part of the velocity that runs into the vehicle. With v = (3,
                    // 1, 0) and m = (-1, 0, 0), along is -3 and v becomes (0, 1, 0). Dividing by
                    // the squared length keeps this right for normals that are not of unit length.
                    v = v - m.Scaled(along / Dot(m, m));
                    soldierInstance->SetVelocityVector(v);
                }
            }
            if (vehicle->IsKindOf(PhysicsOwner::kTypeFlightVehicle)) {
                // Only the local player's soldier gets this far larger slip; other soldiers keep
                // 10 against aircraft too.
                slip = 10000.0f;
                // A normal with z above 0.7 is within about 45 degrees of vertical, so this covers
                // surfaces flat enough to stand on, not the sides.
                if (soldierOfType && contact.normal[2] > 0.7f) {
                    soldierOfType->SetAvatarStateFlags(soldierOfType->GetAvatarStateFlags() |
                                                       PhysicsOwner::kAvatarOnFlightVehicle);
                    p.SetPrimarySlideVelocity(10000.0f);
                    p.SetSecondarySlideVelocity(10000.0f);
                }
            }
        }
        // Set after the branches above so that every soldier and vehicle pair ends without
        // friction, with the slip chosen there in both directions.
        p.SetFriction(0.0f);
        p.SetPrimarySlip(slip);
        p.SetSecondarySlip(slip);
    }
    return 1;
}

int PhysicsFactory_C::Accept(platform::PhysContact& contact, StaticModelRecord* record, uint32_t surfaceWord)
{
    // The word travels inside the contact itself, and the world branch of DispatchContactReport
    // hands it to the owner.
    contact.userWord = surfaceWord;
    // Both lists must grow together, even for a null record, or later contacts would be paired
    // with the wrong record.
    m_acceptedContacts.push_back(&contact);
    m_acceptedRecords.push_back(record);
    return 1;
}

bool PhysicsFactory_C::ApplyStaticContactRules(PhysicsModelType t,
                                               const platform::PhysIntersectResult& result,
                                               platform::PhysContact& contact, platform::PhysModel* model,
                                               Physics* instance, int32_t staticKind,
                                               StaticModelRecord* record)
{
    PhysicsOwner* owner = instance ? instance->GetOwner() : nullptr;
    platform::PhysContactParams& p = contact.params;
    if (record && IsKind(record->owner, PhysicsOwner::kTypeFlightVehicle)) {
        // The surfaces of a carrier aircraft.
        PhysicsOwner* carrier = record->owner;
        // The words are searched for anywhere in the cookie and in this order, so a name holding
        // both "scoop" and "ramp" is treated as a scoop.
        if (CookieContains(record->cookie, "scoop")) {
            p.SetFriction(0.0f);
            p.SetPrimarySlip(100.0f);
            p.SetSecondarySlip(100.0f);
        } else if (CookieContains(record->cookie, "ramp") || CookieContains(record->cookie, "plat")) {
            const bool hover = IsKind(owner, PhysicsOwner::kTypeHoverVehicle);
            PhysicsOwner* cargo =
                owner && (owner == carrier->GetCargoVehicle(0) || owner == carrier->GetCargoVehicle(1))
                    ? owner
                    : nullptr;
            // The part is looked up only for hover vehicles, so other vehicles always take the
            // branch that changes slip alone.
            const PhysicsPart* part = hover && instance ? instance->FindPartByModel(model) : nullptr;
            if (part && CookieContains(part->cookie, "dirt")) {
                DriveOnCarrierSurface(instance, contact);
            } else {
                // Cargo standing without throttle or steering gets almost no primary slip, so that
                // it stays put on the ramp; with either input the primary slip is left as it was.
                if (cargo && !cargo->HasThrottleInput() && !cargo->HasSteeringInput())
                    p.SetPrimarySlip(0.0001f);
                p.SetSecondarySlip(1.0f);
            }
        }
    }
    // The class rule runs after the carrier changes and may overwrite them. Types without a rule,
    // such as the drop pod's 6, keep their contacts.
    const ContactRule rule = ContactRuleFor(t);
    return rule && rule(result, contact, model, instance, staticKind, record, m_services.engine);
}

void PhysicsFactory_C::DriveOnCarrierSurface(Physics* instance, platform::PhysContact& contact)
{
    PhysicsOwner* owner = instance ? instance->GetOwner() : nullptr;
    // Vehicles that are not controlled locally get neither the force nor the slip change.
    if (!owner || !owner->IsLocallyControlled())
        return;
    Vector3d drive = owner->GetThrustVector();
    float x = 0.0f;
    float y = 0.0f;
    owner->GetLateralThrust(x, y);
    // Lateral input of 0.01 or less is ignored, so a resting control adds no drift.
    if (std::sqrt(x * x + y * y) > 0.01f)
        drive.Add(x, y, 0.0f);
    // Caps the drive at length 1 but leaves weaker input alone: (1, 1, 0) becomes about (0.71,
    // 0.71, 0), while (0.5, 0, 0) stays.
    if (Dot(drive, drive) > 1.0f)
        drive = drive.Normalized();
    // Scaling by the total mass makes the resulting acceleration independent of how heavy the
    // vehicle is. Each contact that gets here adds its own force at its own position.
    instance->AddModelForceAtPosition(instance->FindModelById(owner->GetDrivePart()),
                                      drive.Scaled(instance->GetTotalMass()), ToVector(contact.position));
    contact.params.SetPrimarySlip(1e-5f);
    contact.params.SetSecondarySlip(1e-5f);
}
