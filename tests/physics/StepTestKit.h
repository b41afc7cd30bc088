// Shared pieces of the activation and step tests: owners that make and give back their instances through the
// factory and record what the step tells them, a game controller with a player, and a factory over scripted
// engine zones that hold a flat ground.
#pragma once

#include "PhysicsTestKit.h"
#include "ZoneTestKit.h"

#include "physics/PhysicsGameContext.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsZone.h"
#include "utils/SinCosTables.h"

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace steptest {

// Templates named as the model type table names them: a soldier with feet, a three-body buggy with dirt
// wheels (and the same without a low limit), a tank whose turret can be a secondary aggregate, and a
// dropship.
inline const char* const kStepTemplates = R"(
phys_model avatar
phys_sphere root 80 0.4 0 0 0.9
phys_cookie body
phys_sphere feet 10 0.3 0 0 0.3
phys_cookie feetland

phys_model threemanheavybuggy
phys_box root 900 2 3.6 0.8 0 0 0.9
phys_cookie chassis
phys_sphere wheel_l 40 0.45 -1.2 0 0.45
phys_cookie dirt_wheel
phys_offset_lowlimit 0 0 -0.25
phys_sphere wheel_r 40 0.45 1.2 0 0.45
phys_cookie dirt_wheel
phys_offset_lowlimit 0 0 -0.25
phys_carwheel axle_l root wheel_l
phys_carwheel axle_r root wheel_r

phys_model flatbuggy
phys_box root 900 2 3.6 0.8 0 0 0.9
phys_cookie chassis
phys_sphere wheel_l 40 0.45 -1.2 0 0.45
phys_cookie dirt_wheel
phys_sphere wheel_r 40 0.45 1.2 0 0.45
phys_cookie dirt_wheel
phys_carwheel axle_l root wheel_l
phys_carwheel axle_r root wheel_r

phys_model prowler
phys_box root 5000 3 6 1.5 0 0 1
phys_aggregate hull
phys_box gun 100 0.5 2 0.5 0 1 2
phys_cookie turret
phys_aggregate turret

phys_model avatar_barrier
phys_sphere root 1 1

phys_model dropship
phys_box root 8000 8 12 3 0 0 2
phys_cookie hull
)";

// A client object as the step reaches it.
class StepOwner final : public PhysicsOwner {
public:
    // The owner keeps only a reference to the factory, so the factory must outlive any call of
    // CreatePhysics or ReleasePhysics. No instance is made here; the pointer stays null until
    // CreatePhysics runs.
    StepOwner(PhysicsFactory_C& factory, std::string model, std::set<int32_t> kinds)
        : factory(factory), model(std::move(model)), kinds(std::move(kinds))
    {
    }

    void SetPositionFromPhysics(const Vector3d& at) override
    {
        // With followPhysics off the owner ignores what the step reports and stays where the test
        // put it, so body and game object can be held apart.
        if (followPhysics)
            position = at;
    }
    void SetOrientationFromPhysics(const EulerAngles16&) override {}
    Vector3d GetGameObjectPosition() override { return position; }
    bool ControllerTurnsBones() override { return false; }
    const char* GetModelName() override { return model.c_str(); }
    // Code 0 matches any owner, even one with an empty set; other codes must have been listed when
    // the owner was made.
    bool IsKindOf(int32_t code) override { return code == 0 || kinds.count(code) != 0; }
    const char* GetClassName() override { return model.c_str(); }
    const char* GetObjectName() override { return "Tester"; }
    EulerAngles16 GetGameObjectAngles() override { return angles; }
    uint32_t GetClientFlags() override { return clientFlags; }
    uint32_t GetAvatarStateFlags() override { return stateFlags; }
    void SetAvatarStateFlags(uint32_t flags) override { stateFlags = flags; }
    PhysicsOwner* GetParent() override { return parent; }
    bool IsLocallyControlled() override { return local; }

    Physics* GetPhysics() override { return instance; }
    void CreatePhysics() override
    {
        // Counted before the factory is asked, so an attempt that yields no instance still shows
        // in the count.
        ++creations;
        instance = factory.CreatePhysics(nullptr, model.c_str(), {});
        if (instance)
            instance->SetGameObject(this);
    }
    void ReleasePhysics() override
    {
        // The factory gets the instance back first and the pointer is cleared after, so GetPhysics
        // answers null from then on. The count rises even when there was no instance.
        ++releases;
        factory.ReleasePhysics(instance);
        instance = nullptr;
    }
    bool IsCollidable() override { return collidable; }
    void OnBehaviourUpdate(float) override { ++behaviourUpdates; }
    void ClearInvalidPosition() override { ++invalidClears; }
    void PostPhysicsStep() override { ++postSteps; }
    void ClearStepContacts() override { ++stepClears; }
    bool GetZoneOption() override { return zoneOption; }
    // An owner without a root is its own root, so this does not return null.
    PhysicsOwner* GetRootOwner() override { return root ? root : this; }
    float GetRadius() override { return radius; }
    Vector3d GetSphereOffset() override { return sphereOffset; }
    float GetSphereRadius() override { return sphereRadius; }
    bool GetVehicleInertiaScale(Vector3d&) override { return false; }
    Vector3d GetGameObjectVelocity() override { return {}; }
    bool HasLinkedObject() override { return false; }
    Vector3d GetMotionVector() override { return {}; }
    PhysicsOwner* GetCargoVehicle(int) override { return nullptr; }
    bool HasDrivePhysics() override { return drivePhysics; }
    float GetSubstateReportTime() override { return substateTime; }
    int32_t GetVehicleKind() override { return vehicleKind; }
    bool GetZoneOptions(bool& first, bool& second) override
    {
        // Without options the two outputs are left as the caller had them; only a true answer
        // means they were filled.
        if (!hasZoneOptions)
            return false;
        first = zoneOptions[0];
        second = zoneOptions[1];
        return true;
    }
    bool GetFloatingWaterOffset(float& offset) override
    {
        // The offset is written whether or not the owner floats, so the return value alone tells
        // if it applies.
        offset = waterOffset;
        return floating;
    }
    void ProcessContacts(int count, int step) override { contactReports.emplace_back(count, step); }

    PhysicsFactory_C& factory;
    std::string model;
    std::set<int32_t> kinds;
    // Borrowed from the factory: set by CreatePhysics, cleared by ReleasePhysics. Destroying the
    // owner does not give the instance back.
    Physics* instance = nullptr;
    Vector3d position;
    bool followPhysics = true;
    EulerAngles16 angles;
    uint32_t clientFlags = 0;
    uint32_t stateFlags = 0;
    PhysicsOwner* parent = nullptr;
    PhysicsOwner* root = nullptr;
    bool local = false;
    bool collidable = true;
    bool zoneOption = false;
    float radius = 1.0f;
    Vector3d sphereOffset;
    float sphereRadius = 1.0f;
    bool drivePhysics = false;
    float substateTime = -1.0f;
    int32_t vehicleKind = -1;
    bool hasZoneOptions = false;
    bool zoneOptions[2] = {false, false};
    bool floating = false;
    float waterOffset = 0.0f;

    int creations = 0;
    int releases = 0;
    int behaviourUpdates = 0;
    int invalidClears = 0;
    int postSteps = 0;
    int stepClears = 0;
    // One (count, step) pair for each report, in the order the calls came.
    std::vector<std::pair<int, int>> contactReports;
};

// The game controller: its player, the offline flag, and sphere packs that name owners directly.
class StepGame final : public PhysicsGameContext {
public:
    PhysicsOwner* GetControlledObject() override { return player; }
    bool IsOffline() override { return offline; }
    bool HasObjectManager() override { return objectManager; }
    // The cast from void* is valid only for a pointer stored as PhysicsOwner*, so a test should
    // convert a StepOwner* to that base before putting it in the zones' spherePacks.
    PhysicsOwner* OwnerOfSpherePack(void* value) override { return static_cast<PhysicsOwner*>(value); }

    PhysicsOwner* player = nullptr;
    bool offline = false;
    bool objectManager = true;
};

// A factory with the step templates over scripted zones whose ground is a flat square at height 0.
class StepFixture : public physicstest::FactoryFixture {
protected:
    StepFixture()
    {
        BuildSinCosTables();
        // Set before the factory exists, so no zone it makes can miss the ground. The lambda reads
        // the ground flag at each call, not once here, which lets a test switch it between zones.
        zones.onCreate = [this](physicstest::FakeZoneServices::Zone& zone) {
            if (ground)
                zone.SetTriangles(Ground(0.0f));
        };
        // The template script has to be on disk before the new factory can come to read it.
        dir.Write(PhysicsFactory_C::kScript, kStepTemplates);
        // Destroying the manager first makes the Instance() call below start anew, so database
        // state from an earlier test is not carried over.
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&zones, &parser, DatabaseManager::Instance()});
        factory->SetGameContext(&game);
    }
    // The factory is inherited and would otherwise be destroyed after this class's members. It
    // points at the zones, the game and the parser, and its instances point at the owners, so it
    // has to go while those still exist.
    ~StepFixture() override { factory.reset(); }

    // Two triangles covering the square of half side s at height z.
    static std::vector<Vector3d> Ground(float z, float s = 200.0f)
    {
        // With s = 200 and z = 0 the triangles are (-200,-200), (200,-200), (200,200) and
        // (-200,-200), (200,200), (-200,200), sharing a diagonal. Both run counter-clockwise seen
        // from above, which agrees with the zone's upward normal.
        return {{-s, -s, z}, {s, -s, z}, {s, s, z}, {-s, -s, z}, {s, s, z}, {-s, s, z}};
    }

    StepOwner& Owner(const char* model, std::set<int32_t> kinds, const Vector3d& at = {})
    {
        // Built in place in a list, so the returned reference stays good however many owners the
        // test adds later. The owner has no instance yet.
        m_owners.emplace_back(*factory, model, std::move(kinds));
        m_owners.back().position = at;
        return m_owners.back();
    }
    // An owner with its instance made and activated.
    StepOwner& Active(const char* model, std::set<int32_t> kinds, const Vector3d& at = {})
    {
        StepOwner& owner = Owner(model, std::move(kinds), at);
        owner.CreatePhysics();
        // An ASSERT cannot be used in a function that returns a value, so the failure is only
        // noted here and the check below keeps Activate from being called on null.
        EXPECT_NE(owner.instance, nullptr) << model;
        if (owner.instance)
            owner.instance->Activate();
        return owner;
    }
    // Needs an owner that has an instance. The cast is unchecked and relies on the factory making
    // Physics_C objects.
    static Physics_C& Of(StepOwner& owner) { return *static_cast<Physics_C*>(owner.instance); }

    // Frames of the given times.
    void Frames(std::initializer_list<float> times)
    {
        // One Process call per entry, in order: {0.1f, 0.2f} runs two frames, not one of 0.3.
        for (float dt : times)
            factory->Process(dt);
    }

    physicstest::FakeZoneServices zones;
    StepGame game;
    // Looked at when a zone is made, so clear it before that; zones that exist already keep their
    // triangles.
    bool ground = true;

private:
    // A list because the instances and the tests hold addresses of the owners, which must not move
    // as more are added.
    std::list<StepOwner> m_owners;
};

} // namespace steptest
