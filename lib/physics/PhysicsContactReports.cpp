// The contact reports after each kit step: which client objects hear about each accepted contact, and how.
#include "physics/PhysicsFactory_C.h"

#include "physics/CollisionUserData.h"
#include "physics/Physics.h"
#include "physics/PhysicsGameContext.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "physics/StaticModelRecord.h"
#include "platform/physkit/PhysBody.h"
#include "platform/physkit/PhysContact.h"
#include "platform/physkit/PhysGeometry.h"
#include "platform/physkit/PhysModel.h"

#include <cfloat>
#include <cmath>

namespace {

// Tells the owners of touching instances about the contacts the filter accepted, using the forces
// stored in each contact. ReportAcceptedContacts walks the two parallel lists, and
// DispatchContactReport picks one of three paths: a record means a fixed model, two bodies mean
// two instances, and one body means the world geometry. Each path goes from body to model to
// instance through user data and gives up quietly where that chain breaks. CountReport runs before
// each report, so that the first one clears the owner's old contacts before new ones arrive.
const char* const kNoName = "null";

// A body's collision model is its user data; the model's user data names its instance.
platform::PhysModel* ModelOf(const platform::PhysBody* body)
{
    // The cast relies on every body that reaches these reports holding a PhysModel pointer, or
    // null, as its user data.
    return body ? static_cast<platform::PhysModel*>(body->UserData()) : nullptr;
}

Physics* InstanceOf(const platform::PhysModel* model)
{
    const auto* data = model ? static_cast<const CollisionUserData*>(model->UserData()) : nullptr;
    return data ? data->instance : nullptr;
}

const char* PartName(const Physics* instance, const platform::PhysModel* model)
{
    const PhysicsPart* part = instance ? instance->FindPartByModel(model) : nullptr;
    return part ? part->cookie.Text() : kNoName;
}

int MaterialOf(const platform::PhysModel* model)
{
    return model ? model->Material() : 0;
}

Vector3d ToVector(const float v[3])
{
    return {v[0], v[1], v[2]};
}

bool IsKind(PhysicsOwner* owner, int32_t typeCode)
{
    return owner && owner->IsKindOf(typeCode);
}

} // namespace

void PhysicsFactory_C::CountReport(Physics* instance)
{
    const uint8_t count = instance->GetContactCount();
    // A count of 0 marks the first report of a round, and only then are the owner's contacts
    // reset. This has to happen before the report is delivered, or the reset would come after it.
    if (count == 0)
        if (PhysicsOwner* owner = instance->GetOwner())
            owner->ResetContacts();
    // The count stops at 255. One more step would wrap the byte to 0, and the next report would
    // reset the owner's contacts in the middle of a round.
    if (count < 255)
        instance->SetContactCount(static_cast<uint8_t>(count + 1));
}

void PhysicsFactory_C::ReportAcceptedContacts()
{
    for (size_t i = 0; i < m_acceptedContacts.size(); ++i)
        if (m_acceptedContacts[i])
            DispatchContactReport(*m_acceptedContacts[i], m_acceptedRecords[i]);
}

void PhysicsFactory_C::DispatchContactReport(platform::PhysContact& contact, StaticModelRecord* record)
{
    platform::PhysBody* b0 = contact.body1;
    platform::PhysBody* b1 = contact.body2;
    // The record is tested before the bodies, because a fixed-model contact would otherwise be
    // taken for a world or instance contact.
    if (record) {
        ReportFixedModelContact(contact, b0 ? b0 : b1, record);
        return;
    }
    if (b0 && b1) {
        ReportInstanceContact(contact, b0, b1, contact.userWord);
        return;
    }
    if (!b0 && !b1)
        return;

    // A contact with the world geometry.
    const bool first = b0 != nullptr;
    platform::PhysModel* model = ModelOf(first ? b0 : b1);
    Physics* instance = InstanceOf(model);
    if (!instance)
        return;
    PhysicsOwner* owner = instance->GetOwner();
    if (!owner)
        return;
    const PhysicsPart* part = instance->FindPartByModel(model);
    const char* name = part ? part->cookie.Text() : kNoName;
    // Force and torque are taken from the side the instance is on; the normal is passed on as the
    // contact has it.
    const Vector3d force = ToVector(first ? contact.force1 : contact.force2);
    const Vector3d torque = ToVector(first ? contact.torque1 : contact.torque2);
    const Vector3d normal = ToVector(contact.normal);
    const Vector3d position = ToVector(contact.position);
    // Counted only once an owner is known, so contacts that nobody hears about leave the count
    // alone.
    CountReport(instance);
    if (part && part->isAggregate && owner->IsKindOf(PhysicsOwner::kTypeAvatar) && model) {
        // A soldier's contact goes to the member nearest to it in height.
        const platform::PhysMatrix pose = model->Transform();
        // Members and geometry elements are matched by index, so both must keep the same order.
        // The loop stops at the shorter list, and if either is empty the name of the whole part is
        // used.
        const auto& elements = model->Geometry()->Elements();
        float nearest = FLT_MAX;
        for (size_t i = 0; i < part->members.size() && i < elements.size(); ++i) {
            // The element's centre is moved into world space before its height is compared. For a
            // contact at z 1.0 and members at 0.2 and 1.1, the distances are 0.8 and 0.1, so the
            // second is named. On a tie the earlier member stays.
            const float z = pose.TransformPoint(elements[i].relative.TranslationPart()).z;
            const float dz = std::fabs(z - position.z);
            if (dz < nearest) {
                nearest = dz;
                name = part->members[i]->cookie.Text();
            }
        }
    }
    owner->OnContact(name, force, torque, normal, position, contact.userWord);
}

void PhysicsFactory_C::ReportInstanceContact(platform::PhysContact& contact, platform::PhysBody* body0,
                                             platform::PhysBody* body1, uint32_t)
{
    platform::PhysModel* m0 = ModelOf(body0);
    platform::PhysModel* m1 = ModelOf(body1);
    Physics* i0 = InstanceOf(m0);
    Physics* i1 = InstanceOf(m1);
    if (!i0 || !i1)
        return;
    PhysicsOwner* o0 = i0->GetOwner();
    PhysicsOwner* o1 = i1->GetOwner();
    // Contacts between two soldiers are not reported to either of them.
    if (IsKind(o0, PhysicsOwner::kTypeAvatar) && IsKind(o1, PhysicsOwner::kTypeAvatar))
        return;
    const Vector3d f0 = ToVector(contact.force1);
    const Vector3d f1 = ToVector(contact.force2);
    const Vector3d normal = ToVector(contact.normal);
    const Vector3d position = ToVector(contact.position);
    // Each receiver gets its own material and part name first.
    const int material0 = MaterialOf(m0);
    const int material1 = MaterialOf(m1);
    const char* name0 = PartName(i0, m0);
    const char* name1 = PartName(i1, m1);
    // The receiver's owner is used without a null test, so each call must first have established
    // that it exists; the other owner may be null.
    auto report0 = [&](PhysicsOwner* other, const Vector3d& force, const Vector3d& n) {
        CountReport(i0);
        o0->OnContactWith(other, force, n, position, material0, material1, name0, name1);
    };
    auto report1 = [&](PhysicsOwner* other, const Vector3d& force, const Vector3d& n) {
        CountReport(i1);
        o1->OnContactWith(other, force, n, position, material1, material0, name1, name0);
    };

    // The player's report: a driver hears about everything his vehicle hits; a soldier on foot makes what he
    // touches hear about him.
    if (PhysicsOwner* player = m_game ? m_game->GetControlledObject() : nullptr) {
        PhysicsOwner* parent = player->GetParent();
        if (parent && parent->IsKindOf(PhysicsOwner::kTypeVehicle)) {
            // The driver is matched through his parent, so the vehicle's owner hears, with the
            // force on its own body. The other side may have no owner here.
            if (parent == o0)
                report0(o1, f0, normal);
            else if (parent == o1)
                report1(o0, f1, normal);
        } else if (player == o0 && o1) {
            // On foot the roles are turned round: the touched object is the receiver, so both
            // owners have to exist.
            report1(o0, f1, normal);
        } else if (player == o1 && o0) {
            report0(o1, f0, normal);
        }
    }
    // Parts of one owner, or two instances without owners, go no further; the player's report
    // above has already been made.
    if (o0 == o1)
        return;
    // These reports come on top of the player's, so one contact can reach the same owner twice and
    // count twice.
    if (IsKind(o0, PhysicsOwner::kTypeShifter) || IsKind(o0, PhysicsOwner::kTypeAvatar))
        report0(o1, f1, normal);
    // The second side gets the normal reversed, so each of the two sees it from its own side.
    if (IsKind(o1, PhysicsOwner::kTypeShifter) || IsKind(o1, PhysicsOwner::kTypeAvatar))
        report1(o0, f0, normal.Scaled(-1.0f));
}

void PhysicsFactory_C::ReportFixedModelContact(platform::PhysContact& contact, platform::PhysBody* body,
                                               StaticModelRecord* record)
{
    platform::PhysModel* model = ModelOf(body);
    Physics* instance = InstanceOf(model);
    if (!instance || !record)
        return;
    PhysicsOwner* player = m_game ? m_game->GetControlledObject() : nullptr;
    PhysicsOwner* vehicle = player ? player->GetParent() : nullptr;
    // Fixed-model contacts are heard only while the player is in a vehicle; on foot, or without a
    // game context, nothing is sent.
    if (!vehicle || !vehicle->IsKindOf(PhysicsOwner::kTypeVehicle))
        return;
    PhysicsOwner* owner = instance->GetOwner();
    PhysicsOwner* deployer = record->owner;
    const Vector3d force = ToVector(contact.force1);
    const Vector3d normal = ToVector(contact.normal);
    const Vector3d position = ToVector(contact.position);
    const int ownMaterial = MaterialOf(model);
    const int fixedMaterial = MaterialOf(record->model);
    const char* ownName = PartName(instance, model);
    const char* fixedName = record->cookie.Text();
    // The player's vehicle touched the fixed model, so its own material and part name come first.
    if (vehicle == owner) {
        CountReport(instance);
        owner->OnContactWith(deployer, force, normal, position, ownMaterial, fixedMaterial, ownName,
                             fixedName);
    } else if (vehicle == deployer) {
        // Here the fixed model belongs to the player's vehicle and something else touched it.
        // Materials and names swap places so that the receiver's own still come first, while the
        // count stays with the touching instance.
        CountReport(instance);
        deployer->OnContactWith(owner, force, normal, position, fixedMaterial, ownMaterial, fixedName,
                                ownName);
    }
}
