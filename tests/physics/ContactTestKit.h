// Shared pieces of the contact tests: an owner that answers as configured and records every hook, templates
// of each class of instance, fixed models of each static kind, and synthetic contact records that drive the
// factory's contact filter without stepping.
#pragma once

#include "PhysicsTestKit.h"

#include "physics/CollisionUserData.h"
#include "physics/PhysicsContactRules.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsGameContext.h"
#include "physics/PhysicsOwner.h"
#include "physics/StaticModelRecord.h"
#include "platform/physkit/PhysContact.h"
#include "utils/SinCosTables.h"

#include <list>
#include <set>
#include <string>
#include <vector>

namespace contacttest {

// Answers as its fields say; records every hook the physics calls.
class FakeOwner final : public PhysicsOwner {
public:
    // OnContact fills this by brace order, so the hook's impulse lands in force, its velocity in
    // torque, its scale in normal, its point in position and its material in word. Reordering
    // these fields changes what the reports mean. The name is copied into a string, so a report
    // stays readable after the caller's pointer is gone.
    struct WorldReport {
        std::string name;
        Vector3d force;
        Vector3d torque;
        Vector3d normal;
        Vector3d position;
        uint32_t word = 0;
    };
    // Filled by position in OnContactWith: the impulse goes to force and the velocity to normal.
    // The hook's third vector has no field here and is dropped.
    struct ObjectReport {
        PhysicsOwner* other = nullptr;
        Vector3d force;
        Vector3d normal;
        int ownMaterial = -1;
        int otherMaterial = -1;
        std::string ownName;
        std::string otherName;
    };

    // The kinds are the codes IsKindOf answers yes to; an owner built without them matches code 0
    // alone.
    explicit FakeOwner(std::set<int32_t> kinds = {}) : kinds(std::move(kinds)) {}

    void SetPositionFromPhysics(const Vector3d&) override {}
    void SetOrientationFromPhysics(const EulerAngles16&) override {}
    Vector3d GetGameObjectPosition() override { return position; }
    bool ControllerTurnsBones() override { return false; }
    const char* GetModelName() override { return "fake"; }

    // Code 0 matches whatever the set holds, so a test does not need to list it.
    bool IsKindOf(int32_t code) override { return code == 0 || kinds.count(code) != 0; }
    const char* GetClassName() override { return "FakeClass"; }
    EulerAngles16 GetGameObjectAngles() override { return angles; }
    Vector3d GetGameObjectVelocity() override { return velocity; }
    bool HasLinkedObject() override { return linked; }
    uint32_t GetClientFlags() override { return clientFlags; }
    uint32_t GetAvatarStateFlags() override { return stateFlags; }
    void SetAvatarStateFlags(uint32_t flags) override { stateFlags = flags; }
    float GetSpeed() override { return speed; }
    Vector3d GetMotionVector() override { return motion; }
    PhysicsOwner* GetParent() override { return parent; }
    bool IsLocallyControlled() override { return local; }
    EngineHandle* GetMeshSequence(int) override { return mesh; }
    float GetForwardSpeed() override { return forwardSpeed; }
    void SetDrivePower(float factor) override { drivePower = factor; }
    void SetDriveCommand(float command) override { driveCommand = command; }
    bool HasThrottleInput() override { return throttle; }
    bool HasSteeringInput() override { return steering; }
    InternedName GetDrivePart() override { return InternedName(drivePart.c_str()); }
    bool GetSurfaceContact(InternedName cookie, const Vector3d&, float& pf, float& sf, float& ps,
                           float& ss) override
    {
        // The cookie is recorded before the answer is chosen, so a refused question still shows up
        // in the records. On refusal the four outputs keep the caller's values.
        surfaceCookies.push_back(cookie.Text());
        if (!surfaceAnswer)
            return false;
        // The surface array holds its answers in the order of the out parameters: pf, sf, ps, ss.
        pf = surface[0];
        sf = surface[1];
        ps = surface[2];
        ss = surface[3];
        return true;
    }
    Vector3d GetThrustVector() override { return thrust; }
    void GetLateralThrust(float& x, float& y) override
    {
        x = lateral[0];
        y = lateral[1];
    }
    int32_t GetFlightState() override { return flightState; }
    // Masking with 1 keeps the index inside the two-entry array for any slot: slot 2 reads
    // cargo[0] and slot 3 reads cargo[1].
    PhysicsOwner* GetCargoVehicle(int slot) override { return cargo[slot & 1]; }
    bool GetVehicleInertiaScale(Vector3d&) override { return false; }
    Vector3d GetSphereOffset() override { return {}; }
    float GetSphereRadius() override { return 0.0f; }

    bool StartPathTravel(const Vector3d&, int32_t kind) override
    {
        // The kind is kept even when pathAnswer is false, so a test can tell a refused travel from
        // one that was not asked for.
        pathKinds.push_back(kind);
        return pathAnswer;
    }
    void OnLanded() override { ++landed; }
    void MarkInvalidPosition(const char* name, PhysicsOwner* other, const Vector3d& point,
                             const Vector3d&) override
    {
        // The names pile up, one per call, while invalidOther and invalidPoint hold the latest
        // call's values only.
        invalid.push_back(name);
        invalidOther = other;
        invalidPoint = point;
    }
    bool OnSkidContact(bool isDirt, const Vector3d&) override
    {
        skids.push_back(isDirt);
        return skidAnswer;
    }
    void ResetContacts() override
    {
        ++resets;
        // Stores how many reports of both sorts had arrived when the reset came. A 0 means the
        // reset preceded the reports, while a 2 means two reports were already recorded. This is
        // how a test checks the order of resets and reports.
        resetAtReport.push_back(static_cast<int>(world.size() + objects.size()));
    }
    void OnContact(const char*& name, const Vector3d& impulse, const Vector3d& velocity,
                   const Vector3d& scale, const Vector3d& point, uint32_t material) override
    {
        // The name must not be null, since a std::string is built from it. The hook receives the
        // pointer by reference but leaves it as it was, so the caller's name is unchanged
        // afterwards.
        world.push_back({name, impulse, velocity, scale, point, material});
    }
    void OnContactWith(PhysicsOwner* other, const Vector3d& impulse, const Vector3d& velocity,
                       const Vector3d&, int ownMaterial, int otherMaterial, const char*& ownName,
                       const char*& otherName) override
    {
        // Both names are turned into strings here, so neither may be null. The reference
        // parameters are read and not redirected.
        objects.push_back({other, impulse, velocity, ownMaterial, otherMaterial, ownName, otherName});
    }

    // Answers.
    std::set<int32_t> kinds;
    Vector3d position;
    EulerAngles16 angles;
    Vector3d velocity;
    bool linked = false;
    uint32_t clientFlags = 0;
    uint32_t stateFlags = 0;
    float speed = 0.0f;
    Vector3d motion;
    PhysicsOwner* parent = nullptr;
    bool local = false;
    EngineHandle* mesh = nullptr;
    float forwardSpeed = 0.0f;
    bool throttle = false;
    bool steering = false;
    // The same name as the first primitive of each model in kTemplates, so an owner left at its
    // defaults names a part that those models have.
    std::string drivePart = "root";
    bool surfaceAnswer = false;
    float surface[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector3d thrust;
    float lateral[2] = {0.0f, 0.0f};
    int32_t flightState = 0;
    PhysicsOwner* cargo[2] = {nullptr, nullptr};
    bool pathAnswer = false;
    bool skidAnswer = false;

    // Records.
    float drivePower = -1.0f;
    // Starts at -1 like drivePower, so a command of 0 can be told from no command at all.
    float driveCommand = -1.0f;
    std::vector<std::string> surfaceCookies;
    std::vector<int32_t> pathKinds;
    int landed = 0;
    std::vector<std::string> invalid;
    PhysicsOwner* invalidOther = nullptr;
    Vector3d invalidPoint;
    std::vector<bool> skids;
    int resets = 0;
    // Gets one entry per ResetContacts call, so its size equals resets.
    std::vector<int> resetAtReport;
    std::vector<WorldReport> world;
    std::vector<ObjectReport> objects;
};

// The game controller's player.
class FakeGame final : public PhysicsGameContext {
public:
    PhysicsOwner* GetControlledObject() override { return player; }
    bool IsOffline() override { return true; }
    // Null until a test assigns it, which means that no object is under control by default. The
    // pointer is not owned.
    PhysicsOwner* player = nullptr;
};

// One template per class of instance, named as the model type table names them. Aggregate members get
// distinct sizes so that each has its own geometry.
inline const char* const kTemplates = R"(
phys_model avatar
phys_sphere root 80 0.4 0 0 0.9
phys_cookie body
phys_sphere feet 10 0.3 0 0 0.3
phys_cookie feetland
phys_rpro ankles root feet

phys_model player
phys_sphere root 80 0.4 0 0 0.9
phys_cookie torso
phys_aggregate torso
phys_sphere head 5 0.25 0 0 1.55
phys_cookie head
phys_aggregate head
phys_sphere boots 10 0.3 0 0 0.3
phys_cookie boots
phys_aggregate boots

phys_model droppod
phys_sphere root 500 1.0

phys_model two_man_assault_buggy
phys_box root 900 2 3.6 0.8 0 0 0.9
phys_cookie chassis
phys_sphere wheel 40 0.45 0.9 1.2 0.45
phys_cookie dirt_wheel
phys_carwheel axle root wheel

phys_model vanguard
phys_box root 5000 3 6 1.5 0 0 1
phys_cookie hull
phys_aggregate hull
phys_box track 100 0.6 6.2 0.5 1.5 0 0.25
phys_cookie dirt_track
phys_aggregate track

phys_model ams
phys_box root 3000 3 7 2 0 0 1.5
phys_cookie hull
phys_aggregate hull
phys_box track 100 0.7 6.9 0.6 1.5 0 0.3
phys_cookie dirt_track
phys_aggregate track
phys_box deck 10 2.5 5 0.1 0 0 2.6
phys_cookie floor_deck
phys_aggregate deck

phys_model mosquito
phys_box root 2000 4 5 1.2 0 0 1.5
phys_cookie hull
phys_aggregate hull
phys_box gear 20 0.3 0.31 0.8 0 1 0.4
phys_cookie dirt_gear
phys_aggregate gear

phys_model dropship
phys_box root 8000 8 12 3 0 0 2
phys_cookie hull

phys_model lightning
phys_box root 4000 3 5 1.4 0 0 1
phys_cookie hull
phys_sphere skid 50 0.35 0 1.5 0.35
phys_cookie dirt_skidbone
phys_rpro skidmount root skid

phys_model twomanhoverbuggy
phys_box root 900 2.2 3.4 0.9 0 0 1
phys_cookie hull
phys_aggregate hull
phys_box nose 10 0.5 0.51 0.5 0 1.6 1
phys_cookie nose
phys_aggregate nose
phys_sphere pad 20 0.3 0 0 0.3
phys_cookie dirt_pad
phys_rpro padmount root pad
)";

// A dynamics contact with its pair's result and points.
struct ContactRecord {
    // The record owns its points, and result.contacts points into this vector. Adding points after
    // that pointer is set may move the storage and leave it dangling.
    std::vector<platform::PhysCollisionContact> points;
    platform::PhysIntersectResult result;
    platform::PhysContact contact;

    ContactRecord() = default;
    // Needed because a memberwise copy would leave result.contacts aimed at the other record's
    // vector, which may be gone before the copy is used.
    ContactRecord(const ContactRecord& other)
        : points(other.points), result(other.result), contact(other.contact)
    {
        result.contacts = points.data();
    }
    // Deleted because the default assignment would copy result.contacts as it is and tie this
    // record to the other one's points.
    ContactRecord& operator=(const ContactRecord&) = delete;

    // The same contact with the two models, their bodies and their elements swapped; the normal, position and
    // parameters are kept.
    ContactRecord Swapped() const
    {
        // Works on a copy, so the original can still be filtered for comparison. The copy's result
        // points at its own points, so the swapped elements below are also seen through
        // result.contacts.
        ContactRecord swapped(*this);
        std::swap(swapped.result.model1, swapped.result.model2);
        std::swap(swapped.contact.body1, swapped.contact.body2);
        for (platform::PhysCollisionContact& point : swapped.points)
            std::swap(point.element1, point.element2);
        return swapped;
    }
};

// A record between two models: one point per separation given (each at the position, with the normal), and
// the dynamics contact of the first point with the pair's default parameters.
inline ContactRecord MakeRecord(platform::PhysModel* model1, platform::PhysModel* model2,
                                const Vector3d& normal, const Vector3d& position,
                                std::vector<float> separations = {-0.01f}, int element1 = -1,
                                int element2 = -1)
{
    ContactRecord record;
    for (float separation : separations) {
        platform::PhysCollisionContact point;
        point.position[0] = position.x;
        point.position[1] = position.y;
        point.position[2] = position.z;
        point.normal[0] = normal.x;
        point.normal[1] = normal.y;
        point.normal[2] = normal.z;
        // The separation is the one value that differs between the points; position, normal and
        // elements are the same for each.
        point.separation = separation;
        point.element1 = element1;
        point.element2 = element2;
        record.points.push_back(point);
    }
    record.result.model1 = model1;
    record.result.model2 = model2;
    // Set only after the loop, because push_back may reallocate the vector and invalidate an
    // earlier pointer.
    record.result.contacts = record.points.data();
    record.result.count = static_cast<int>(record.points.size());
    record.result.normal[0] = normal.x;
    record.result.normal[1] = normal.y;
    record.result.normal[2] = normal.z;
    // A null model is accepted and gives a null body, so a record with one side missing can be
    // built.
    record.contact.body1 = model1 ? model1->Body() : nullptr;
    record.contact.body2 = model2 ? model2->Body() : nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        // Copied from the first point, so the contact and the point that Filter passes along
        // describe the same place.
        record.contact.position[axis] = record.points[0].position[axis];
        record.contact.normal[axis] = record.points[0].normal[axis];
    }
    // Penetration is the negated separation of the first point: the default -0.01 gives a depth of
    // 0.01.
    record.contact.penetration = separations.empty() ? 0.0f : -separations[0];
    // The parameters are set to known values here, so a test can tell which of them the filter
    // changed.
    record.contact.params.SetFriction(5.0f);
    record.contact.params.SetPrimarySlip(0.5f);
    record.contact.params.SetSecondarySlip(0.5f);
    record.contact.params.SetRestitution(0.3f);
    return record;
}

// A factory with the class templates, real instances made and activated on demand, and fixed models of any
// static kind.
class ContactFixture : public physicstest::FactoryFixture {
protected:
    ContactFixture()
    {
        Make(kTemplates);
        // Instance casts what the factory creates to Physics_C, so this builder has to be in place
        // before the first instance is made.
        factory->SetInstanceBuilder(&Physics_C::Builder());
        factory->SetGameContext(&game);
        BuildSinCosTables();
    }
    ~ContactFixture() override
    {
        // The models' user data points into m_fixed, so the links are cut before the factory and
        // its universe go.
        for (auto& [model, data] : m_fixed)
            model->SetUserData(nullptr);
        // Base members are destroyed after this class's own. Dropping the factory here lets it
        // shut down while the game, the owners and the fixed models' data still exist.
        factory.reset();
    }

    // An active instance of a template for an owner.
    Physics_C* Instance(const char* name, PhysicsOwner* owner)
    {
        auto* instance = static_cast<Physics_C*>(factory->CreatePhysics(nullptr, name, {}));
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value. A failed creation is reported and null is returned, so callers may receive null.
        EXPECT_NE(instance, nullptr) << name;
        if (!instance)
            return nullptr;
        PhysicsInstanceTestAccess::Activate(*instance);
        instance->SetGameObject(owner);
        return instance;
    }

    // The collision model of an instance's part with the cookie (a member's: the aggregate's model), or the
    // root part's.
    static platform::PhysModel* ModelOf(Physics_C* instance, const char* cookie = nullptr)
    {
        // Goes through the parts in order and tests a part's own cookie before its members'.
        // Without a cookie the first part that has a model is taken; a cookie found nowhere gives
        // null.
        for (PhysicsPart* part : instance->Parts()) {
            if (part->model && (!cookie || part->cookie == InternedName(cookie)))
                return part->model;
            for (PhysicsPart* member : part->members)
                if (cookie && member->cookie == InternedName(cookie))
                    return part->model;
        }
        return nullptr;
    }

    // The element index of a member with the cookie in its aggregate.
    static int MemberIndex(Physics_C* instance, const char* cookie)
    {
        // The position in members serves as the element index to hand to MakeRecord. A cookie that
        // no aggregate holds gives -1, which is also MakeRecord's default element.
        for (PhysicsPart* part : instance->Parts())
            for (size_t i = 0; i < part->members.size(); ++i)
                if (part->members[i]->cookie == InternedName(cookie))
                    return static_cast<int>(i);
        return -1;
    }

    // A fixed box of a static kind with its record (null for the world kinds 10 and 11).
    // A fixed model of the kind: a unit box, or the geometry given.
    platform::PhysModel* Fixed(int32_t kind, StaticModelRecord* record = nullptr,
                               platform::PhysGeometry* geometry = nullptr)
    {
        platform::PhysUniverse& universe = factory->Universe();
        platform::PhysModel* model = universe.CreateModel(geometry ? geometry : universe.CreateBox(1.0f, 1.0f, 1.0f),
                                                          platform::PhysMatrix::Identity());
        if (record)
            record->model = model;
        m_fixed.emplace_back(model, CollisionUserData{nullptr, kind, record});
        // The model keeps the address of the list entry's data. List nodes do not move when more
        // models are added, so the address holds until the fixture is destroyed.
        model->SetUserData(&m_fixed.back().second);
        return model;
    }

    // Calls the factory's filter directly with the record's first point. The record is taken by
    // non-const reference, so what the filter changes in it can be checked afterwards.
    int Filter(ContactRecord& record)
    {
        return factory->OnContact(record.result, record.points[0], record.contact);
    }
    // Accepts temporaries such as Filter(record.Swapped()). Inside the body the named parameter is
    // an lvalue, so the call reaches the overload above and does not recurse.
    int Filter(ContactRecord&& record) { return Filter(record); }

    // An owner that outlives the instances made for it.
    FakeOwner& NewOwner(std::set<int32_t> kinds = {})
    {
        // A list keeps the returned reference valid when later owners are added; a vector could
        // move the earlier ones while instances still point at them.
        m_owners.emplace_back(std::move(kinds));
        return m_owners.back();
    }

    // Handed to the factory by address in the constructor, so it has to outlive the factory; the
    // destructor sees to that.
    FakeGame game;

private:
    // Must stay a container with stable addresses, since each model's user data points at the
    // second half of its pair.
    std::list<std::pair<platform::PhysModel*, CollisionUserData>> m_fixed;
    std::list<FakeOwner> m_owners;
};

} // namespace contacttest
