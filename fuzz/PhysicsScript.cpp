// Runs arbitrary bytes as the physics script through the phys_ commands of a fresh physics factory, then
// again as typed lines with the physics trace on, places and moves the fixed models of every barrier and
// deploy template the script made, and builds instances of the templates it names, drives them through
// their operations and steps them.
#include "game_engine/core/EulerAngles16.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "physics/PhysicsTrace.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/CommandParser.h"
#include "utils/DebugFlags.h"
#include "utils/FileSource.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves the fuzz input as "physics.lst"; "physics_barrier.lst" is missing.
class InputSource final : public FileSource {
public:
    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        if (!(name == InternedName(PhysicsFactory_C::kScript)))
            return false;
        contents = input;
        return true;
    }
    std::string input;
};

class QuietOwner final : public PhysicsOwner {
public:
    void SetPositionFromPhysics(const Vector3d&) override {}
    void SetOrientationFromPhysics(const EulerAngles16&) override {}
    Vector3d GetGameObjectPosition() override { return {}; }
    bool ControllerTurnsBones() override { return true; }
    const char* GetModelName() override { return "fuzz"; }
    bool GetVehicleInertiaScale(Vector3d&) override { return false; }
    Vector3d GetSphereOffset() override { return {}; }
    float GetSphereRadius() override { return 0.0f; }
    Vector3d GetGameObjectVelocity() override { return {}; }
    bool HasLinkedObject() override { return false; }
    Vector3d GetMotionVector() override { return {}; }
    PhysicsOwner* GetCargoVehicle(int) override { return nullptr; }
};

// The names after "phys_model" in the script, at most a few.
std::vector<std::string> ModelNames(const std::string& script)
{
    std::vector<std::string> names;
    std::istringstream lines(script);
    std::string line;
    while (names.size() < 6 && std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command, name;
        if (words >> command >> name && command == "phys_model")
            names.push_back(name);
    }
    return names;
}

// Builds an instance of the template and puts every operation that takes a part to every part.
void DriveInstance(PhysicsFactory_C& factory, const std::string& name,
                   const std::vector<std::string>& partNames)
{
    static QuietOwner owner;
    auto* instance = static_cast<Physics_C*>(factory.CreatePhysics(nullptr, name.c_str(), partNames));
    if (!instance)
        return;
    instance->SetGameObject(&owner);
    instance->Activate();
    const Vector3d at{1.0f, 2.0f, 3.0f};
    instance->ConstrainPosition(1.0f, 0.5f, 0.0f);
    instance->ConstrainOrientation(0.0001f, 1.0f, 2.0f);
    instance->SetInertiaScale({0.1f, 0.2f, 0.3f});
    instance->SetSecondMemberHeight(0.5f);
    instance->SetRotationalVelocity({-1, 20000, 3});
    for (PhysicsPart* part : instance->Parts()) {
        instance->SetModelSteeringAngle(part, 4.0f);
        instance->SetModelDesiredVelocityAndPower(part, 5.0f, 100.0f);
        instance->AddModelForceAtPosition(part, at, at);
        instance->AddModelImpulseAtPosition(part, at, at);
        instance->SetPartFriction(part, 2.0f);
        instance->SetWheelRadius(part, 0.6f);
        instance->SetSuspensionHighLimit(part, 0.3f);
        instance->SetPartSphereRadius(part, 0.2f);
        instance->SetModelRPRO(part, at);
    }
    instance->SyncMeshToPhysics();
    instance->SyncConstraintToBody();
    instance->EnableFeet();
    instance->FreezeModels(1);
    instance->UnfreezeModels(0);
    instance->EnableCollisionWithKey(nullptr, 1);
    instance->DisableWorldCollision();
    instance->EnableWorldCollision();
    factory.AddGhost(instance);
    factory.RemoveGhost(instance);
    // Three kit steps of the fixed-step world, then out of the simulation and back.
    factory.Process(0.05f);
    instance->Deactivate();
    instance->Activate();
    instance->SyncMeshToPhysics();
    factory.ReleasePhysics(instance);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CommandParser parser;
    static InputSource source;
    static const bool quiet = [] {
        platform::SetPhysDiagnosticHandler([](const char*) {});
        SetPhysicsTraceSink([](const char*) {});
        return true;
    }();
    (void)quiet;
    parser.SetFileSource(&source);
    source.input.assign(reinterpret_cast<const char*>(data), size);

    DebugFlags::Set(0); // no debug file
    PhysicsFactory_C factory({nullptr, &parser, nullptr});
    DebugFlags::Set(DebugFlags::kPhysicsTrace);
    parser.ExecuteLine(source.input);
    DebugFlags::Set(0);

    const Vector3d at{1.0f, 2.0f, 3.0f};
    const EulerAngles16 angles{100, -2000, 40000};
    for (const char* name :
         {"avatar_barrier", "vehicle_barrier", "warpgate_barrier", "pad_landing_barrier"}) {
        StaticModelRecord* box = factory.CreateFixedPhysics(name, at, angles, 1);
        StaticModelRecord* sphere = factory.CreateFixedPhysics(name, at, 2.0f, 2);
        factory.MoveFixedPhysics(box, at, angles, name, true);
        factory.ReleaseFixedPhysics(box, false);
        factory.ReleaseFixedPhysics(sphere, false);
    }
    for (const char* name : {"dropship_fixed", "ams_fixed"}) {
        std::vector<StaticModelRecord*> records;
        factory.CreateFixedPhysics(name, at, angles, nullptr, records);
        for (StaticModelRecord* record : records)
            factory.MoveFixedPhysics(record, at, angles, name, false);
        for (StaticModelRecord* record : records)
            factory.ReleaseFixedPhysics(record, true);
    }
    factory.Universe().Step(1.0f / 60.0f);

    for (const std::string& name : ModelNames(source.input)) {
        DriveInstance(factory, name, {});
        DriveInstance(factory, name, {"turret1", "tur2", "null3", "wheel-1"});
    }
    return 0;
}
