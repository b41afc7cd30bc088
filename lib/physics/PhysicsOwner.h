// The game object a physics instance or a deployed fixed model belongs to (a client object).
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

struct EngineHandle;
class Physics;

// The client's object class implements this; the physics reaches its owners only through it. What every
// object has (its velocity, motion, activation sphere, linked object, a vehicle's inertia and a carrier's
// cargo) each kind must answer; for the rest, whatever a kind does not have answers as an object without it
// (no flags, no speed, not a vehicle), and the contact hooks do nothing unless a class reacts. The contact
// filter calls its hooks from inside the kit's collision stage: they must not create or release physics
// instances or collision models (releases asked for there wait for the end of the step).
class PhysicsOwner {
public:
    // Game object type codes that the contact rules and reports ask about (IsKindOf is true for a class's own
    // code, its bases' codes and 0).
    enum TypeCode : int32_t {
        kTypeAvatar = 1,
        kTypeShifter = 2,
        kTypeVehicle = 3,
        kTypeFlightVehicle = 4,
        kTypeHoverVehicle = 27,
    };
    // Avatar state flags read and set by the contact filter.
    static constexpr uint32_t kAvatarIgnoresContacts = 0x1000;
    static constexpr uint32_t kAvatarPassesThroughWorld = 0x1000000;
    static constexpr uint32_t kAvatarOnFlightVehicle = 0x10000000;
    // Client flag of the local player's own object.
    static constexpr uint32_t kClientLocalPlayer = 0x2;
    // Avatar state flag of a soldier indoors: the physics around him is gathered closer.
    static constexpr uint32_t kAvatarIndoors = 0x100000;
    // Vehicle kinds whose collision zones reach below them by their model's extent.
    enum VehicleKind : int32_t {
        kVehicleApc = 2,
        kVehicleDropship = 4,
        kVehicleProwler = 12,
        kVehicleVanguard = 20,
    };

    virtual ~PhysicsOwner() = default;

    // The game object's pose, set from the simulation without being fed back into it.
    virtual void SetPositionFromPhysics(const Vector3d& position) = 0;
    virtual void SetOrientationFromPhysics(const EulerAngles16& angles) = 0;
    // The game object's position.
    virtual Vector3d GetGameObjectPosition() = 0;
    // True when the owner has a controller whose query lets the simulation turn the mesh's bones.
    virtual bool ControllerTurnsBones() = 0;
    // The name of the owner's model, as the physics debug file shows it.
    virtual const char* GetModelName() = 0;
    // The owner's inertia scale when it is a vehicle with a vehicle physics record; false otherwise.
    virtual bool GetVehicleInertiaScale(Vector3d& scale) = 0;
    // Contacts counted for the owner in a step; the instance reports (1, 1) when it is released. Plain
    // objects do nothing with them.
    virtual void ProcessContacts(int /*count*/, int /*step*/) {}

    // The step's calls. GetPhysics: the object's instance, or null. CreatePhysics makes it when the object
    // has none; ReleasePhysics gives it back through the factory. IsCollidable: whether the object wants
    // physics near the player. OnBehaviourUpdate: the drive input of a locally driven object before each kit
    // step (the step's time). ClearInvalidPosition: the soldier forgets the listed part he touched.
    // PostPhysicsStep: a vehicle reads the step's results. ClearStepContacts: a vehicle clears its per-step
    // contact flag and force sums before each kit step.
    virtual Physics* GetPhysics() { return nullptr; }
    virtual void CreatePhysics() {}
    virtual void ReleasePhysics() {}
    virtual bool IsCollidable() { return false; }
    virtual void OnBehaviourUpdate(float /*seconds*/) {}
    virtual void ClearInvalidPosition() {}
    virtual void PostPhysicsStep() {}
    virtual void ClearStepContacts() {}
    // The vehicle's option of its player collision zone.
    virtual bool GetZoneOption() { return false; }
    // The client object of the root of the game object's parents (itself when it has none; null when the root
    // has no client object, which the step treats as no player).
    virtual PhysicsOwner* GetRootOwner() { return this; }
    // The game object's radius, and its definition's activation sphere (offset from the position, radius).
    virtual float GetRadius() { return 0.0f; }
    virtual Vector3d GetSphereOffset() = 0;
    virtual float GetSphereRadius() = 0;
    // The flag of objects whose drive input moves their physics (the vehicle classes set it).
    virtual bool HasDrivePhysics() { return false; }
    // A vehicle's sub-state report time: positive while the game reports it, -1 otherwise.
    virtual float GetSubstateReportTime() { return -1.0f; }
    // A vehicle's kind (-1 for other objects).
    virtual int32_t GetVehicleKind() { return -1; }
    // The two collision-zone options of a vehicle's class properties; false when it has none.
    virtual bool GetZoneOptions(bool& /*first*/, bool& /*second*/) { return false; }
    // The water offset of a vehicle whose class properties mark it as floating; false for others.
    virtual bool GetFloatingWaterOffset(float& /*offset*/) { return false; }
    // A level rectangle of the map's water surface.
    struct WaterPatch {
        float minimumX = 0.0f;
        float minimumY = 0.0f;
        float maximumX = 0.0f;
        float maximumY = 0.0f;
        float height = 0.0f;
    };
    // The map's water surface inside the box, as level rectangles, for the collision zone of an object that
    // gathers water (a vehicle whose class wants water).
    virtual void GetWaterPatches(const Vector3d& /*minimum*/, const Vector3d& /*maximum*/,
                                 std::vector<WaterPatch>& /*patches*/)
    {
    }
    // The object's own name (an avatar's character name), as the physics debug file shows it.
    virtual const char* GetObjectName() { return "null"; }

    // What the contact rules read of the game object and its client object.
    virtual bool IsKindOf(int32_t typeCode) { return typeCode == 0; }
    // The game object's class name, as the physics debug file shows it.
    virtual const char* GetClassName() { return "null"; }
    virtual EulerAngles16 GetGameObjectAngles() { return {}; }
    virtual Vector3d GetGameObjectVelocity() = 0;
    // True when the game object is linked to another object.
    virtual bool HasLinkedObject() = 0;
    virtual uint32_t GetClientFlags() { return 0; }
    virtual uint32_t GetAvatarStateFlags() { return 0; }
    virtual void SetAvatarStateFlags(uint32_t /*flags*/) {}
    // The client object's speed, and its motion vector: the velocity it moves at now.
    virtual float GetSpeed() { return 0.0f; }
    virtual Vector3d GetMotionVector() = 0;
    // The client object this one sits in, or null.
    virtual PhysicsOwner* GetParent() { return nullptr; }
    // True when the object's behaviour is fed by the local player's input.
    virtual bool IsLocallyControlled() { return false; }
    // The first mesh sequence's mesh, or null.
    virtual EngineHandle* GetMeshSequence(int /*index*/) { return nullptr; }

    // Vehicles: the forward speed, the drive command and power, the two drive-input flags, the part the drive
    // pushes, and the friction and slip values of a touching part (cookie, contact normal, then primary and
    // secondary friction and primary and secondary slip, which are rewritten when the answer is true).
    virtual float GetForwardSpeed() { return 0.0f; }
    virtual void SetDrivePower(float /*factor*/) {}
    virtual void SetDriveCommand(float /*command*/) {}
    virtual bool HasThrottleInput() { return false; }
    virtual bool HasSteeringInput() { return false; }
    virtual InternedName GetDrivePart() { return {}; }
    virtual bool GetSurfaceContact(InternedName /*cookie*/, const Vector3d& /*normal*/,
                                   float& /*primaryFriction*/, float& /*secondaryFriction*/,
                                   float& /*primarySlip*/, float& /*secondarySlip*/)
    {
        return false;
    }
    // Hover vehicles: the thrust vector and the lateral thrust (x and y).
    virtual Vector3d GetThrustVector() { return {}; }
    virtual void GetLateralThrust(float& x, float& y) { x = y = 0.0f; }
    // Flight vehicles: the flight state and the two cargo vehicles, the one being loaded (slot 0) and the one
    // being unloaded (slot 1); null when there is none.
    virtual int32_t GetFlightState() { return 0; }
    virtual PhysicsOwner* GetCargoVehicle(int slot) = 0;

    // Contact hooks. StartPathTravel: the body touched a fixed model of a trigger kind at a point; true drops
    // the contact. OnLanded: something struck the soldier's feet. MarkInvalidPosition: the player's soldier
    // touched a listed part (its cookie) of another object, at a point with a normal. OnSkidContact: a flight
    // vehicle's part touched the ground (whether the part is a skid, the point); true drops the contact.
    virtual bool StartPathTravel(const Vector3d& /*point*/, int32_t /*kind*/) { return false; }
    virtual void OnLanded() {}
    virtual void MarkInvalidPosition(const char* /*partName*/, PhysicsOwner* /*other*/,
                                     const Vector3d& /*point*/, const Vector3d& /*normal*/)
    {
    }
    virtual bool OnSkidContact(bool /*isDirt*/, const Vector3d& /*point*/) { return false; }

    // Contact reports after each kit step. ResetContacts comes before the first report of a step that
    // concerns the object. OnContact reports a contact with the world: the touched part's name, the contact's
    // force on the body as impulse, its torque on the body as velocity, the contact normal as scale, the
    // point, and the surface word as material. OnContactWith reports a contact with another object: that
    // object, a contact force as impulse, the contact normal as velocity, the point, the two kit material ids
    // and the two part names (this object's first).
    virtual void ResetContacts() {}
    virtual void OnContact(const char*& /*modelName*/, const Vector3d& /*impulse*/,
                           const Vector3d& /*velocity*/, const Vector3d& /*scale*/, const Vector3d& /*point*/,
                           uint32_t /*material*/)
    {
    }
    virtual void OnContactWith(PhysicsOwner* /*other*/, const Vector3d& /*impulse*/,
                               const Vector3d& /*velocity*/, const Vector3d& /*point*/, int /*ownMaterial*/,
                               int /*otherMaterial*/, const char*& /*ownPartName*/,
                               const char*& /*otherPartName*/)
    {
    }
};
