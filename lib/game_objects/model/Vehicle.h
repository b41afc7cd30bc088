// A vehicle (type 3): its owner, trunk, seats, weapon, cargo and equipment mount points and the mount zones
// through which they are entered, with the access rules, deployment, power and resource state that the
// server sets.
#pragma once

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/VehicleKind.h"

#include <array>
#include <cstdint>
#include <new>
#include <vector>

class CargoMountPoint;
class CargoMountZone;
class EquipmentMountPoint;
class EquipmentMountZone;
class InventoryGrid;
class VehicleMountZone;
class VehicleProperties;
class VehicleSeat;
class WeaponMountPoint;

// Whether a vehicle makes its default weapons and equipment itself (CreateDefaultChildren). Off by
// default: in play the server sends every child; client code turns it on while it builds objects from
// their definitions alone.
extern bool VehicleDefaultChildrenEnabled;

class Vehicle : public GameObject {
public:
    // Bits of mVehicleFlags.
    enum VehicleFlag : uint32_t {
        kVehicleFlagOnlyDriverCanMount = 0x2,
        kVehicleFlagDeconstructing = 0x4,
        kVehicleFlagInitialPositionSet = 0x8,
    };
    // Who may mount (mMountAccess) and open the trunk (mTrunkAccess).
    static constexpr int32_t kAccessOwner = 0;
    static constexpr int32_t kAccessEmpire = 2;
    // The first child slot of the trunk.
    static constexpr uint32_t kTrunkFirstSlot = 30;
    // Seats and points take slots below this.
    static constexpr int32_t kMaxPointSlots = 256;
    // Queued commands: mount onto the carrier whose guid is the first argument, at the slot of the second;
    // get off the carrier; and what an avatar is posted when it leaves its seat.
    static constexpr int32_t kCommandMount = 6;
    static constexpr int32_t kCommandDismount = 7;
    static constexpr int32_t kCommandLeftVehicle = 21;
    // Why CheckMount refused.
    enum MountRefusal : int32_t {
        kMountAllowed = 0,
        kMountNoFreeSeat = 1,
        kMountOnlyDriver = 2,
        kMountArmorNotAllowed = 3,
        kMountNoAccess = 4,
    };

    Vehicle(VehicleProperties* properties, uint16_t guid);
    ~Vehicle() override;

    // The factory's creator: the vehicle of the class with its seats, points and zones added and linked;
    // null (logged) without a vehicle definition.
    static GameObject* Create(GameObjectManager& manager, InternedName className, uint16_t guid);
    // Which mount points and zones a vehicle class takes from its definition.
    enum class Parts {
        kAll,             // seats, weapons, cargo and equipment
        kNoCargo,         // all but the cargo points and zones
        kSeatsAndWeapons, // seats, weapon mount points and mount zones only
    };
    // The creator of a vehicle class T (constructed from the definition and the guid).
    template <class T>
    static GameObject* CreateOfClass(GameObjectManager& manager, InternedName className, uint16_t guid,
                                     const char* source, Parts parts);

    void NotifyObjectChanged(const GameObjectEvent& event) override;
    bool Initialize() override;
    bool IsKindOf(GameObjectTypeId type) const override;
    void CreateDefaultChildren() override;
    void SetPosition(const Vector3d& position) override;
    void SetOrientation(const EulerAngles16& orientation) override;
    void SetHealth(float health) override;
    InventoryGrid* GetInventoryGrid() const override { return mTrunk; }
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    int32_t GetSlotIndexByName(InternedName name) const override;
    bool AddChild(GameObject* child, uint32_t slot) override;
    void ChangeChildSlotIndex(GameObject* child, uint32_t slot) override;
    void RemoveChild(GameObject* child) override;
    void SetTriggerPulled(bool pulled) override;
    using GameObject::GetSphereCenter;
    void GetSphereCenter(Vector3d& center) const override;
    bool IsDestructible() const override;
    int32_t GetRadarStealthLevel() const override;
    void OnDestroyed() override;
    void WriteStateToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;

    const VehicleProperties* GetVehicleProperties() const { return mVehicleProperties; }
    VehicleKind GetVehicleKind() const { return mVehicleKind; }
    bool IsTurret() const;

    // Ownership, access and state, each raising its event when it changes.
    void SetOwner(GameObject* owner);
    GameObject* GetOwner() const { return mOwner; }
    void SetMountAccess(int32_t access);
    int32_t GetMountAccess() const { return mMountAccess; }
    void SetTrunkAccess(int32_t access);
    int32_t GetTrunkAccess() const { return mTrunkAccess; }
    void SetOnlyDriverCanMount(bool only);
    bool GetOnlyDriverCanMount() const { return (mVehicleFlags & kVehicleFlagOnlyDriverCanMount) != 0; }
    void SetDeconstructing(bool deconstructing);
    bool IsDeconstructing() const { return (mVehicleFlags & kVehicleFlagDeconstructing) != 0; }
    // The seat lock: -1 keeps the occupants from the doors they pass.
    void SetSeatLock(int32_t lock) { mSeatLock = lock; }
    int32_t GetSeatLock() const { return mSeatLock; }
    void SetDeployState(int32_t state);
    // The deploy state of a deployable vehicle; 0 for any other.
    int32_t GetDeployState() const;
    void SetPowerState(int32_t state);
    int32_t GetPowerState() const { return mPowerState; }
    bool IsPowered() const { return mPowered != 0; }
    void SetResourceLevel(float level);
    float GetResourceLevel() const { return mResourceLevel; }
    void SetResourceLevelTenths(int32_t tenths);
    int32_t GetResourceLevelTenths() const { return mResourceTenths; }
    float GetMaxResourceLevel() const;
    float GetMaxForwardSpeed() const;
    const Vector3d& GetInitialPosition() const { return mInitialPosition; }
    float GetDetailValue() const { return mDetailValue; }
    const std::vector<GameObject*>& GetRespawnTubes() const { return mRespawnTubes; }

    bool HasChildOfKind(GameObjectTypeId type) const;
    // The ammunition of the class in the trunk, summed.
    int32_t CountTrunkAmmunition(InternedName className) const;
    bool HasTrunk() const;
    // The distance from the trunk to the point; false (distance 3.4028235e38) without a trunk.
    bool GetTrunkDistance(const Vector3d& point, float& distance) const;
    bool CanAccessTrunk(GameObject* avatar, int32_t& reason) const;
    // Gives the seat's weapons its occupant as controller, and a driver's seat the vehicle too.
    void UpdateSeatControl(int32_t slot);

    // Places by child slot; false when the slot is 256 or more or taken.
    bool AddSeat(int32_t slot, VehicleSeat* seat);
    bool AddWeaponMountPoint(int32_t slot, WeaponMountPoint* point);
    bool AddCargoMountPoint(int32_t slot, CargoMountPoint* point);
    bool AddEquipmentMountPoint(int32_t slot, EquipmentMountPoint* point);
    // Zones, given this vehicle as owner; false for null.
    bool AddMountZone(VehicleMountZone* zone);
    bool AddCargoMountZone(CargoMountZone* zone);
    bool AddEquipmentMountZone(EquipmentMountZone* zone);
    // Links seats to their weapon mount points and zones to their places, from the records' numbers.
    void LinkMountZones();

    VehicleSeat* GetSeat(int32_t slot) const;
    GameObject* GetSeatOccupant(int32_t slot) const;
    VehicleSeat* FindSeatByNumber(int32_t number) const;
    // The first seat whose name begins with the text, without regard to ASCII case (at most 20 characters).
    VehicleSeat* FindSeatByName(const char* name) const;
    VehicleSeat* GetSeatOfChild(const GameObject* child) const;
    // The weapon mount points of the child's seat; null without one.
    const std::vector<WeaponMountPoint*>* GetSeatRecordForChild(const GameObject* child) const;
    bool IsWeaponOfChildSeat(const GameObject* child, const GameObject* weapon) const;
    GameObject* GetDriver() const;
    bool HasDriver() const { return GetDriver() != nullptr; }
    bool IsDriver(const GameObject* object) const;
    bool IsDriverSeatIndex(int32_t slot) const;
    bool IsGunner(const GameObject* object) const;

    WeaponMountPoint* GetWeaponMountPoint(int32_t slot) const;
    WeaponMountPoint* FindWeaponMountPointByNumber(int32_t number) const;
    WeaponMountPoint* FindWeaponMountPointOfWeapon(const GameObject* weapon) const;
    CargoMountPoint* GetCargoMountPoint(int32_t slot) const;
    GameObject* GetCargoOccupant(int32_t slot) const;
    CargoMountPoint* FindCargoMountPointByNumber(int32_t number) const;
    CargoMountPoint* FindCargoMountPointByName(const char* name) const;
    CargoMountPoint* GetCargoMountPointOfChild(const GameObject* child) const;
    EquipmentMountPoint* GetEquipmentMountPoint(int32_t slot) const;
    EquipmentMountPoint* FindEquipmentMountPointByNumber(int32_t number) const;
    EquipmentMountPoint* FindEquipmentMountPointByName(const char* name) const;
    EquipmentMountPoint* GetEquipmentMountPointOfChild(const GameObject* child) const;

    VehicleMountZone* GetMountZone(int32_t index) const;
    VehicleMountZone* FindMountZoneByNumber(int32_t number) const;
    int32_t GetMountZoneCount() const { return static_cast<int32_t>(mMountZones.size()); }
    CargoMountZone* GetCargoMountZone(int32_t index) const;
    CargoMountZone* FindCargoMountZoneByNumber(int32_t number) const;
    int32_t GetCargoMountZoneCount() const { return static_cast<int32_t>(mCargoMountZones.size()); }
    EquipmentMountZone* GetEquipmentMountZone(int32_t index) const;
    EquipmentMountZone* FindEquipmentMountZoneByNumber(int32_t number) const;
    int32_t GetEquipmentMountZoneCount() const { return static_cast<int32_t>(mEquipmentMountZones.size()); }
    // The zone nearest the point (only zones with a free place when freeOnly), with its distance; null,
    // the distance unchanged, when there is none. Equipment zones are measured across the ground only.
    VehicleMountZone* FindNearestMountZone(const Vector3d& point, bool freeOnly, float& distance) const;
    CargoMountZone* FindNearestCargoMountZone(const Vector3d& point, bool freeOnly, float& distance) const;
    EquipmentMountZone* FindNearestEquipmentMountZone(const Vector3d& point, bool freeOnly,
                                                      float& distance) const;
    // The world position of mount zone index (its y mirrored for dismounting when asked and the zone says
    // so); false when there is none.
    bool GetMountZonePosition(int32_t index, Vector3d& position, bool mirror) const;
    // Whether the avatar may enter through the zone; reason is a MountRefusal.
    bool CheckMount(GameObject* avatar, const VehicleMountZone* zone, int32_t& reason) const;

    void ClearSeats();
    void ClearWeaponMountPoints();
    void ClearCargoMountPoints();
    void ClearEquipmentMountPoints();
    void ClearMountZones();
    void ClearCargoMountZones();
    void ClearEquipmentMountZones();

    VehicleProperties* mVehicleProperties;
    uint32_t mVehicleFlags = 0;
    GameObject* mOwner = nullptr;
    InventoryGrid* mTrunk = nullptr;
    std::vector<VehicleSeat*> mSeats;
    std::vector<WeaponMountPoint*> mWeaponMountPoints;
    std::vector<VehicleMountZone*> mMountZones;
    std::vector<CargoMountPoint*> mCargoMountPoints;
    std::vector<CargoMountZone*> mCargoMountZones;
    std::vector<EquipmentMountPoint*> mEquipmentMountPoints;
    std::vector<EquipmentMountZone*> mEquipmentMountZones;
    // The second 16-bit value of the detailed state.
    float mDetailValue = 0.0f;
    int32_t mDeployState = 0;
    int32_t mMountAccess = kAccessEmpire;
    int32_t mTrunkAccess = kAccessOwner;
    int32_t mSeatLock = 0;
    VehicleKind mVehicleKind = kVehicleKindInvalid;
    // Kept for the client vehicle; the object model never reads them.
    std::array<int32_t, 3> mClientWords{-1, 0, 0};
    int32_t mPowered = 1;
    int32_t mPowerState = 0;
    // Every respawn tube added as a child (not owned); a tube is dropped when it leaves or is deleted.
    std::vector<GameObject*> mRespawnTubes;
    Vector3d mInitialPosition;
    float mResourceLevel = 0.0f;
    int32_t mResourceTenths = 0;
    // Set by hits the player saw (one of the four at random); the vehicle's sub-state report sends them as
    // a mask and clears them.
    std::array<uint8_t, 4> mHitFlags{};
    // The driver's control values: the steering input (-1 to 1, positive to the left) and its previous
    // value, the brake, and the building path it drives out along (-1: none). The client reports them for
    // the vehicle its player drives.
    float mSteeringInput = 0.0f;
    float mPrevSteeringInput = 0.0f;
    bool mBrake = false;
    int32_t mAutoDrivePath = -1;

    // The four side-hit flags as a mask, bit i for side i.
    uint32_t GetHitMask() const
    {
        uint32_t mask = 0;
        for (size_t i = 0; i < mHitFlags.size(); ++i)
            mask |= mHitFlags[i] != 0 ? 1u << i : 0u;
        return mask;
    }

private:
    static void LogMissingProperties(const char* source, InternedName className);
    // Adds the points and zones of the definition to a new vehicle and links them; returns the vehicle.
    static GameObject* Assemble(GameObjectManager& manager, Vehicle* vehicle, VehicleProperties* properties,
                                InternedName className, Parts parts);

    // Whether the slot lies in the trunk.
    bool InTrunk(uint32_t slot) const;
    // The offset turned with the orientation.
    static Vector3d Rotate(const Vector3d& offset, const EulerAngles16& orientation);
    // Moves a docked cargo vehicle, or a respawn tube or terminal, to its place on the vehicle.
    void PlaceCarriedChild(GameObject* child, bool turn);
    void DropRespawnTube(GameObject* tube);
    // Puts the child in the seat or point of the slot that takes its kind (an avatar in a seat, a weapon on a
    // weapon mount point, a vehicle on a cargo mount point, a respawn tube or terminal on an equipment mount
    // point); an avatar in the driver's seat owns the vehicle.
    void MountAt(GameObject* child, int32_t slot);
    // Takes the child out of every seat and point that names it; returns the seat it left (null: none).
    VehicleSeat* Unmount(const GameObject* child);
    // Takes a child that the base refused out of the places AddChild gave it, unless it is in that slot.
    void ForgetRefusedChild(GameObject* child, int32_t slot);
    void StartObserving(GameObject* object, int32_t eventId);
    void StopObservingObject(GameObject* object, int32_t eventId);
};

template <class T>
GameObject* Vehicle::CreateOfClass(GameObjectManager& manager, InternedName className, uint16_t guid,
                                   const char* source, Parts parts)
{
    VehicleProperties* properties = manager.GetVehicleProperties(className);
    T* vehicle = properties != nullptr ? new (std::nothrow) T(properties, guid) : nullptr;
    if (vehicle == nullptr) {
        LogMissingProperties(source, className);
        return nullptr;
    }
    return Assemble(manager, vehicle, properties, className, parts);
}
