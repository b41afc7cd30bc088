// The vehicle: construction by the factory, ownership, access, deployment, power and resource state, the
// trunk, and the children it seats, mounts and carries.
#include "game_objects/model/Vehicle.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/FacilityMembership.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/MountZone.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "utils/LogSink.h"

#include <cmath>
#include <new>

// Builds vehicles from their property records and keeps each child's place in step with its slot.
// Assemble numbers seats and mount points in one shared range; AddChild, ChangeChildSlotIndex and
// RemoveChild then keep the base class's children, the seat or point naming an occupant, and the
// trunk grid in agreement. MountAt fills a place, Unmount empties it, and UpdateSeatControl hands
// out controllers once occupancy is settled. The owner and the respawn tubes are plain pointers,
// observed so that a deletion clears them. Setters for owner, access, deployment and power raise
// their events only on a real change.
bool VehicleDefaultChildrenEnabled = false;

namespace {

constexpr const char* kCategory = "GameObjectManager";

// The kind check is what makes the static_cast valid; null and objects of other kinds both come
// back as null, so callers need a single test.
Weapon* AsWeapon(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(object)
                                                                        : nullptr;
}

Avatar* AsAvatar(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                        : nullptr;
}

} // namespace

Vehicle::Vehicle(VehicleProperties* properties, uint16_t guid)
    : GameObject(properties, guid), mVehicleProperties(properties)
{
}

Vehicle::~Vehicle()
{
    if (mOwner != nullptr)
        StopObservingObject(mOwner, kEventObjectDeleted);
    // The observations name this vehicle as the observer, so they are ended before it goes away.
    for (GameObject* tube : mRespawnTubes)
        StopObservingObject(tube, kEventObjectDeleted);
    mRespawnTubes.clear();
    ClearSeats();
    ClearWeaponMountPoints();
    ClearMountZones();
    ClearCargoMountPoints();
    ClearCargoMountZones();
    ClearEquipmentMountPoints();
    ClearEquipmentMountZones();
    if (mTrunk != nullptr) {
        if (mManager != nullptr)
            mManager->DestroyInventoryGrid(mTrunk);
        else
            delete mTrunk;
        mTrunk = nullptr;
    }
}

GameObject* Vehicle::Create(GameObjectManager& manager, InternedName className, uint16_t guid)
{
    return CreateOfClass<Vehicle>(manager, className, guid, "CreateVehicle", Parts::kAll);
}

void Vehicle::LogMissingProperties(const char* source, InternedName className)
{
    LogWrite(LOG_ERROR, kCategory, source, "No vehicle properties found for class '%s'", className.Text());
}

// Slots follow the order seats, weapon points, cargo points, equipment points. With two seats,
// three weapon points and one cargo point, the seats get 0 and 1, the weapons 2 to 4, the cargo
// point 5, and equipment starts at 6. Changing the order of these loops would renumber the slots
// that children are added by.
GameObject* Vehicle::Assemble(GameObjectManager& manager, Vehicle* vehicle, VehicleProperties* properties,
                              InternedName className, Parts parts)
{
    const bool cargo = parts == Parts::kAll;
    const bool equipment = parts != Parts::kSeatsAndWeapons;

    // One running slot number over the records of every point kind; a missing record keeps its number.
    int32_t slot = 0;
    for (const auto& record : properties->seats) {
        VehicleSeat* seat = manager.CreateVehicleSeat(record.get());
        if (seat != nullptr) {
            seat->mSlotIndex = slot;
            // A refused seat was not taken over by the vehicle, so it is still this function's to
            // delete; the point loops below follow the same rule.
            if (!vehicle->AddSeat(slot, seat))
                delete seat;
        }
        ++slot;
    }
    for (const auto& record : properties->weapon_mount_points) {
        WeaponMountPoint* point = manager.CreateWeaponMountPoint(record.get());
        if (point != nullptr) {
            point->mSlotIndex = slot;
            if (!vehicle->AddWeaponMountPoint(slot, point))
                delete point;
        }
        ++slot;
    }
    for (const auto& record : properties->cargo_mount_points) {
        // Leaving before the increment means that a kind left out uses up no numbers: in the
        // example above equipment would start at 5 instead of 6.
        if (!cargo)
            break;
        CargoMountPoint* point = manager.CreateCargoMountPoint(record.get());
        if (point != nullptr) {
            point->mSlotIndex = slot;
            if (!vehicle->AddCargoMountPoint(slot, point))
                delete point;
        }
        ++slot;
    }
    for (const auto& record : properties->equipment_mount_points) {
        if (!equipment)
            break;
        EquipmentMountPoint* point = manager.CreateEquipmentMountPoint(record.get());
        if (point != nullptr) {
            point->mSlotIndex = slot;
            if (!vehicle->AddEquipmentMountPoint(slot, point))
                delete point;
        }
        ++slot;
    }

    const char* name = className.Text();
    for (size_t i = 0; i < properties->mount_zones.size(); ++i) {
        VehicleMountZone* zone = manager.CreateMountZone(properties->mount_zones[i].get());
        // Zones are numbered by their index within their own kind, apart from the running slot
        // number. A false result means that there is no zone to add.
        if (MountZone::InitializeOrDiscard(zone, MountZone::Kind::kVehicle, i, name))
            vehicle->AddMountZone(zone);
    }
    for (size_t i = 0; cargo && i < properties->cargo_mount_zones.size(); ++i) {
        CargoMountZone* zone = manager.CreateCargoMountZone(properties->cargo_mount_zones[i].get());
        if (MountZone::InitializeOrDiscard(zone, MountZone::Kind::kCargo, i, name))
            vehicle->AddCargoMountZone(zone);
    }
    for (size_t i = 0; equipment && i < properties->equipment_mount_zones.size(); ++i) {
        EquipmentMountZone* zone =
            manager.CreateEquipmentMountZone(properties->equipment_mount_zones[i].get());
        if (MountZone::InitializeOrDiscard(zone, MountZone::Kind::kEquipment, i, name))
            vehicle->AddEquipmentMountZone(zone);
    }
    // Runs last, when the points and zones of the chosen parts have all been added.
    vehicle->LinkMountZones();
    return vehicle;
}

void Vehicle::StartObserving(GameObject* object, int32_t eventId)
{
    if (mManager != nullptr && object != nullptr)
        mManager->StartObservingObject(this, object, eventId);
}

void Vehicle::StopObservingObject(GameObject* object, int32_t eventId)
{
    if (mManager != nullptr && object != nullptr)
        mManager->StopObservingObject(this, object, eventId);
}

void Vehicle::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.id == kEventObjectDeleted && event.object != nullptr) {
        if (event.object == mOwner) {
            StopObservingObject(mOwner, kEventObjectDeleted);
            // Cleared before the event is raised, so that a listener asking for the owner no
            // longer gets the deleted object.
            mOwner = nullptr;
            RaiseEvent(kEventVehicleOwnerChanged);
        }
        // Called for any deleted object; one that is not a listed tube changes nothing.
        DropRespawnTube(event.object);
    }
    GameObject::NotifyObjectChanged(event);
    UpdateFacilityMembership(*this, event);
}

bool Vehicle::Initialize()
{
    // The base result is kept until the end, so the vehicle kind and the trunk are set up even
    // when the base reports failure.
    const bool initialized = GameObject::Initialize();
    mVehicleKind = GetVehicleKindByName(GetClassName() != nullptr ? GetClassName() : "");
    // Created only once; a repeated call sets up the same grid again.
    if (mTrunk == nullptr && mManager != nullptr)
        mTrunk = mManager->CreateInventoryGrid();
    if (mTrunk == nullptr)
        return false;
    if (!mTrunk->Init(kTrunkFirstSlot, mVehicleProperties->inventory_x_dim,
                      mVehicleProperties->inventory_y_dim))
        return false;
    return initialized;
}

bool Vehicle::IsKindOf(GameObjectTypeId type) const
{
    // The base class is not asked, so these two kinds are the only ones a vehicle answers to.
    return type == kGameObjectTypeGeneric || type == kGameObjectTypeVehicle;
}

bool Vehicle::IsTurret() const
{
    return mVehicleKind == kVehicleKindMannedTurret || mVehicleKind == kVehicleKindSpitfireTurret;
}

void Vehicle::CreateDefaultChildren()
{
    if (!VehicleDefaultChildrenEnabled || mManager == nullptr)
        return;
    // A vehicle with a guid gets local objects at its own position and orientation; one with guid
    // 0 gets objects that are created with guid 0 as well.
    const auto create = [this](InternedName className) -> GameObject* {
        if (mGuid != 0)
            return mManager->CreateLocalGameObject(className, mPosition, mOrientation);
        return mManager->CreateGameObject(className, 0, 0);
    };

    for (int32_t i = 0; i < mVehicleProperties->GetWeaponCount(); ++i) {
        GameObject* object = create(mVehicleProperties->GetWeapon(i));
        if (object == nullptr)
            continue;
        const WeaponMountPoint* point = FindWeaponMountPointByNumber(i + 1);
        // Weapon points are looked up by a number from 1, while the weapon index starts at 0.
        // Without a point the slot is worked out as Assemble numbers it: with two seats, weapon 1
        // goes to slot 3, the place of the second weapon point.
        const int32_t slot = point != nullptr ? point->mSlotIndex : static_cast<int32_t>(mSeats.size()) + i;
        AddChild(object, static_cast<uint32_t>(slot));
        object->SetOrientation(EulerAngles16{0, 0, mVehicleProperties->GetWeaponOrientation(i)});
        Weapon* weapon = AsWeapon(object);
        if (weapon == nullptr)
            continue;
        const int32_t modes = static_cast<int32_t>(weapon->mWeaponProperties->GetFireModeCount());
        for (int32_t j = 0; j < modes; ++j) {
            InternedName ammoType;
            // A weapon keeps its ammunition in the child slot of the same number as the fire mode.
            // A mode that already has a child there is left alone, as is one that names no
            // ammunition type.
            if (weapon->GetChildAt(static_cast<uint32_t>(j)) != nullptr ||
                !weapon->GetAmmoTypeName(ammoType, j))
                continue;
            GameObject* ammo = create(ammoType);
            if (ammo == nullptr)
                continue;
            weapon->AddChild(ammo, static_cast<uint32_t>(j));
            ammo->SetQuantity(weapon->GetFireModeMaxAmmo(j));
        }
    }

    const int32_t pointCount = static_cast<int32_t>(mEquipmentMountPoints.size());
    for (int32_t n = 1; n <= pointCount; ++n) {
        const EquipmentMountPoint* point = FindEquipmentMountPointByNumber(n);
        // Points marked as needing no occupant stay empty on purpose.
        if (point == nullptr || point->GetProperties()->occupantnotneeded)
            continue;
        GameObject* equipment = create(point->GetProperties()->type);
        if (equipment != nullptr)
            AddChild(equipment, static_cast<uint32_t>(point->mSlotIndex));
    }
}

void Vehicle::SetHealth(float health)
{
    // The kind is set in Initialize, so this exemption takes effect only after that call.
    if (mVehicleKind == kVehicleKindOrbitalShuttle)
        return;
    GameObject::SetHealth(health);
}

void Vehicle::ProcessEvent(int32_t type, int32_t first, int32_t second)
{
    // Here the vehicle is the one being carried. The low 16 bits of the first value are the
    // carrier's guid, so 0x10005 means guid 5, and the second value is the slot on the carrier. An
    // unknown carrier leaves the vehicle where it is, and the base handles the event in either
    // case.
    if (type == kCommandMount) {
        GameObject* carrier =
            mManager != nullptr ? mManager->GetObject(static_cast<uint16_t>(first & 0xFFFF)) : nullptr;
        if (carrier != nullptr)
            carrier->AddChild(this, static_cast<uint32_t>(second));
    } else if (type == kCommandDismount) {
        if (mParent != nullptr)
            mParent->RemoveChild(this);
    }
    GameObject::ProcessEvent(type, first, second);
}

bool Vehicle::InTrunk(uint32_t slot) const
{
    return mTrunk != nullptr && mTrunk->ContainsSlot(slot);
}

// The child is put in its trunk cell, seat or point first and only then offered to the base, which
// may refuse it; ForgetRefusedChild takes the early placement back. Controllers are handed out
// after the base has accepted, so a refused avatar never gains control of the vehicle or its
// weapons through this call.
bool Vehicle::AddChild(GameObject* child, uint32_t slot)
{
    if (child == nullptr)
        return GameObject::AddChild(child, slot);
    const int32_t index = static_cast<int32_t>(slot);
    if (InTrunk(slot) && child->IsKindOf(kGameObjectTypeInventoryObject))
        mTrunk->Place(static_cast<InventoryObject*>(child), slot);
    MountAt(child, index);

    const bool added = GameObject::AddChild(child, slot);
    if (!added) {
        // A child the base refused is in no place of the vehicle.
        ForgetRefusedChild(child, index);
        return false;
    }
    if (Avatar* avatar = AsAvatar(child)) {
        UpdateSeatControl(index);
        // A seated avatar steers and is not steered, so a controller it still has is dropped.
        if (avatar->mController != nullptr)
            GameObject::SetController(avatar, nullptr);
    }
    return added;
}

// The child's kind decides which sort of place is looked up, so a weapon given a seat's slot fills
// nothing. Slots without a matching place are ignored, which lets callers pass trunk slots too.
// Controllers are left to UpdateSeatControl.
void Vehicle::MountAt(GameObject* child, int32_t slot)
{
    if (Avatar* avatar = AsAvatar(child)) {
        if (VehicleSeat* seat = GetSeat(slot)) {
            seat->mOccupant = child;
            seat->mOccupied = true;
            child->SetPosition(mPosition);
            // Only the driver's seat affects ownership. When someone other than the owner sits
            // down there, the previous owner, if an avatar, lets go of its owned vehicle before
            // the new driver is given this one.
            if (seat->IsDriverSeat() && child != mOwner) {
                if (Avatar* previous = AsAvatar(mOwner))
                    previous->SetOwnedVehicle(nullptr);
                avatar->SetOwnedVehicle(this);
            }
        }
    } else if (child->IsKindOf(kGameObjectTypeWeapon)) {
        if (WeaponMountPoint* point = GetWeaponMountPoint(slot))
            point->mWeapon = child;
    } else if (child->IsKindOf(kGameObjectTypeVehicle)) {
        if (CargoMountPoint* point = GetCargoMountPoint(slot))
            point->mOccupant = child;
    } else if (child->IsKindOf(kGameObjectTypeSpawnTube) || child->IsKindOf(kGameObjectTypeTerminal)) {
        if (child->IsKindOf(kGameObjectTypeSpawnTube)) {
            // ChangeChildSlotIndex brings a tube through here again when it changes slots.
            // DropRespawnTube erases a single entry, so a second one would outlive the tube.
            bool known = false;
            for (const GameObject* tube : mRespawnTubes)
                known = known || tube == child;
            if (!known) {
                mRespawnTubes.push_back(child);
                StartObserving(child, kEventObjectDeleted);
            }
        }
        // Spawn tubes and terminals share the equipment points.
        if (EquipmentMountPoint* point = GetEquipmentMountPoint(slot))
            point->mOccupant = child;
    }
}

// Searches every place by pointer and not by slot, so it still works after the child's slot index
// has changed. The vacated seat is returned, null if there was none, because its controllers may
// be updated only after the caller has finished moving the child.
VehicleSeat* Vehicle::Unmount(const GameObject* child)
{
    VehicleSeat* vacated = nullptr;
    for (VehicleSeat* seat : mSeats) {
        if (seat != nullptr && seat->mOccupant == child) {
            seat->mOccupant = nullptr;
            seat->mOccupied = false;
            vacated = seat;
        }
    }
    for (WeaponMountPoint* point : mWeaponMountPoints) {
        if (point != nullptr && point->mWeapon == child) {
            LogWrite(LOG_DEBUG, "Vehicle", "Unmount",
                     "Child weapon at address 0x%08X removed from weapon mount point %d",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(child)), point->mSlotIndex);
            point->mWeapon = nullptr;
        }
    }
    for (CargoMountPoint* point : mCargoMountPoints) {
        if (point != nullptr && point->mOccupant == child)
            point->mOccupant = nullptr;
    }
    for (EquipmentMountPoint* point : mEquipmentMountPoints) {
        if (point != nullptr && point->mOccupant == child)
            point->mOccupant = nullptr;
    }
    return vacated;
}

// Undoes what AddChild did ahead of the base. Seats and points are checked only at the refused
// slot, unlike in Unmount, so a child already seated or mounted elsewhere on this vehicle keeps
// that place.
void Vehicle::ForgetRefusedChild(GameObject* child, int32_t slot)
{
    // Refused because it is in that slot already: it keeps its place.
    if (child->mParent == this && static_cast<int32_t>(child->mSlotIndex) == slot)
        return;
    if (mTrunk != nullptr && mTrunk->Contains(child))
        mTrunk->Remove(child);
    if (VehicleSeat* seat = GetSeat(slot); seat != nullptr && seat->mOccupant == child) {
        seat->mOccupant = nullptr;
        seat->mOccupied = false;
    }
    if (WeaponMountPoint* point = GetWeaponMountPoint(slot); point != nullptr && point->mWeapon == child)
        point->mWeapon = nullptr;
    if (CargoMountPoint* point = GetCargoMountPoint(slot); point != nullptr && point->mOccupant == child)
        point->mOccupant = nullptr;
    if (EquipmentMountPoint* point = GetEquipmentMountPoint(slot);
        point != nullptr && point->mOccupant == child)
        point->mOccupant = nullptr;
    DropRespawnTube(child);
}

// Works for arrivals and departures alike: it reads the occupant from the seat, and an empty seat
// passes null on, which releases the seat's weapons. The seat must therefore be filled or emptied
// before this is called.
void Vehicle::UpdateSeatControl(int32_t slot)
{
    VehicleSeat* seat = GetSeat(slot);
    if (seat == nullptr)
        return;
    GameObject* occupant = seat->mOccupant;
    for (WeaponMountPoint* point : seat->GetWeaponMountPoints()) {
        if (point->mWeapon != nullptr)
            GameObject::SetController(point->mWeapon, occupant);
    }
    // Only the driver's seat controls the vehicle itself, and not while the vehicle is a child of
    // another object.
    if (!seat->IsDriverSeat() || mParent != nullptr)
        return;
    // Breaks the link in the other direction first, or vehicle and driver would each be the
    // other's controller.
    if (occupant != nullptr && occupant->mController == this)
        GameObject::SetController(occupant, nullptr);
    GameObject::SetController(this, occupant);
}

void Vehicle::ChangeChildSlotIndex(GameObject* child, uint32_t slot)
{
    if (child != nullptr && mTrunk != nullptr && child->IsKindOf(kGameObjectTypeInventoryObject) &&
        child->mParent == this) {
        auto* item = static_cast<InventoryObject*>(child);
        // Must be read before the base call below, which changes the slot index. From trunk to
        // trunk the item is moved, from outside it is placed, and from trunk to outside it is
        // removed.
        const bool wasInTrunk = InTrunk(child->mSlotIndex);
        if (InTrunk(slot)) {
            if (wasInTrunk)
                mTrunk->Move(item, slot);
            else
                mTrunk->Place(item, slot);
        } else if (wasInTrunk) {
            mTrunk->Remove(child);
        }
    }
    const uint32_t oldSlot = child != nullptr ? child->mSlotIndex : 0;
    GameObject::ChangeChildSlotIndex(child, slot);
    // An unchanged slot index means that the base did not carry out the move, so seats, points and
    // controllers stay as they are.
    if (child == nullptr || child->mParent != this || child->mSlotIndex == oldSlot)
        return;
    // The seat or point of the old slot lets go of the child and that of the new slot takes it: a gunner
    // who moves to the driver's seat drives, and no place keeps naming a child that has left it.
    VehicleSeat* vacated = Unmount(child);
    // Has to follow Unmount, which clears every place naming the child and would empty the new one
    // as well.
    MountAt(child, static_cast<int32_t>(slot));
    // The old seat goes first: if both seats list the same weapon point, the reverse order would
    // take the weapon away from the child that has just received it.
    if (vacated != nullptr)
        UpdateSeatControl(vacated->mSlotIndex);
    if (Avatar* avatar = AsAvatar(child)) {
        UpdateSeatControl(static_cast<int32_t>(slot));
        if (avatar->mController != nullptr)
            GameObject::SetController(avatar, nullptr);
    }
}

void Vehicle::RemoveChild(GameObject* child)
{
    if (child == nullptr) {
        GameObject::RemoveChild(child);
        return;
    }
    // Parent and slot are checked before the base call, while they still describe where the child
    // was. The parent test keeps another object's child with a similar slot number from touching
    // this trunk.
    if (child->IsKindOf(kGameObjectTypeInventoryObject) && child->mParent == this &&
        InTrunk(child->mSlotIndex))
        mTrunk->Remove(child);
    GameObject::RemoveChild(child);
    const bool isAvatar = child->IsKindOf(kGameObjectTypeAvatar);
    if (isAvatar)
        child->PostEvent(kCommandLeftVehicle, 0, 0);

    VehicleSeat* vacated = Unmount(child);
    // Must run before UpdateSeatControl below. That call clears the controllers of the vacated
    // seat's weapons, after which this loop could no longer recognise them by their controller and
    // they would go on firing.
    for (WeaponMountPoint* point : mWeaponMountPoints) {
        if (point == nullptr || point->mWeapon == nullptr || point->mWeapon->mController != child)
            continue;
        GameObject* weapon = point->mWeapon;
        GameObject::SetController(weapon, nullptr);
        if (Weapon* firing = AsWeapon(weapon))
            firing->StopFiring();
    }
    DropRespawnTube(child);
    if (vacated != nullptr)
        UpdateSeatControl(vacated->mSlotIndex);
}

// An object that is not listed returns without ending any observation, so callers may pass any
// child. The return straight after the erase matters, since the erase invalidates the iterator.
void Vehicle::DropRespawnTube(GameObject* tube)
{
    for (auto it = mRespawnTubes.begin(); it != mRespawnTubes.end(); ++it) {
        if (*it == tube) {
            mRespawnTubes.erase(it);
            StopObservingObject(tube, kEventObjectDeleted);
            return;
        }
    }
}

// Only the first point that holds a weapon reacts, because the loop returns after it; empty points
// before it are skipped.
void Vehicle::SetTriggerPulled(bool pulled)
{
    for (WeaponMountPoint* point : mWeaponMountPoints) {
        Weapon* weapon = point != nullptr ? AsWeapon(point->mWeapon) : nullptr;
        if (weapon == nullptr)
            continue;
        if (pulled)
            weapon->StartFiring();
        else
            weapon->StopFiring();
        return;
    }
}

void Vehicle::GetSphereCenter(Vector3d& center) const
{
    center = mPosition;
}

bool Vehicle::IsDestructible() const
{
    return true;
}

int32_t Vehicle::GetRadarStealthLevel() const
{
    // A stored deploy state counts only for vehicles that can be deployed. Deployed or cloaking
    // vehicles take their level from the properties, the alternate one if the flag is set;
    // otherwise the base decides.
    const bool deployed = mVehicleProperties->canvehiclebedeployed && mDeployState != 0;
    if (deployed || IsCloaking()) {
        if ((mVehicleProperties->flags & GameObjectProperties::kFlagHasAlternateRadarStealthLevel) != 0)
            return mVehicleProperties->alternate_radar_stealth_level;
        return mVehicleProperties->radar_stealth_level;
    }
    return GameObject::GetRadarStealthLevel();
}

void Vehicle::OnDestroyed()
{
    GameObject::OnDestroyed();
    // Stops every mounted weapon, not just the first as SetTriggerPulled does.
    for (WeaponMountPoint* point : mWeaponMountPoints) {
        if (Weapon* weapon = point != nullptr ? AsWeapon(point->mWeapon) : nullptr)
            weapon->StopFiring();
    }
}

void Vehicle::SetOwner(GameObject* owner)
{
    if (owner == mOwner)
        return;
    // The old owner is released before mOwner is overwritten. Either owner may be null, which both
    // helpers skip.
    StopObservingObject(mOwner, kEventObjectDeleted);
    StartObserving(owner, kEventObjectDeleted);
    mOwner = owner;
    RaiseEvent(kEventVehicleOwnerChanged);
}

void Vehicle::SetMountAccess(int32_t access)
{
    if (access == mMountAccess)
        return;
    mMountAccess = access;
    RaiseEvent(kEventVehicleMountAccessChanged);
}

void Vehicle::SetTrunkAccess(int32_t access)
{
    if (access == mTrunkAccess)
        return;
    mTrunkAccess = access;
    RaiseEvent(kEventVehicleTrunkAccessChanged);
}

void Vehicle::SetOnlyDriverCanMount(bool only)
{
    if (only == GetOnlyDriverCanMount())
        return;
    // Toggling gives the wanted value only because the check above has established that the flag
    // differs from it; without that return, setting true twice would clear it. SetDeconstructing
    // relies on the same order.
    mVehicleFlags ^= kVehicleFlagOnlyDriverCanMount;
    RaiseEvent(kEventVehicleOnlyDriverCanMountChanged);
}

void Vehicle::SetDeconstructing(bool deconstructing)
{
    if (deconstructing == IsDeconstructing())
        return;
    mVehicleFlags ^= kVehicleFlagDeconstructing;
    RaiseEvent(kEventVehicleDeconstructingChanged);
}

void Vehicle::SetDeployState(int32_t state)
{
    if (state == mDeployState)
        return;
    // Kept because the event carries both the new and the old state, while listeners already see
    // the new one in the vehicle.
    const int32_t old = mDeployState;
    mDeployState = state;
    RaiseEvent(StateTransitionEvent(this, kEventVehicleDeployStateChanged, state, old));
}

int32_t Vehicle::GetDeployState() const
{
    // A state stored on a vehicle that cannot be deployed is hidden, not rejected.
    return mVehicleProperties->canvehiclebedeployed ? mDeployState : 0;
}

void Vehicle::SetPowerState(int32_t state)
{
    if (state == mPowerState)
        return;
    const int32_t old = mPowerState;
    mPowerState = state;
    // Every state but 3 counts as powered, and this is settled before the event goes out.
    mPowered = state != 3 ? 1 : 0;
    RaiseEvent(StateTransitionEvent(this, kEventVehiclePowerStateChanged, state, old));
}

void Vehicle::SetResourceLevel(float level)
{
    const float maximum = mVehicleProperties->max_resource_level;
    // NaN fails every comparison and would slip past both limits below, so it is taken as 0.
    if (std::isnan(level))
        level = 0.0f;
    // The empty and full events are raised on each call that reaches a limit, even if the level
    // was there already, and before the new level is stored. The changed event comes only after a
    // real change.
    if (level <= 0.0f) {
        RaiseEvent(kEventResourceLevelEmpty);
        level = 0.0f;
    } else if (level >= maximum) {
        RaiseEvent(kEventResourceLevelFull);
        level = maximum;
    }
    if (level != mResourceLevel) {
        mResourceLevel = level;
        RaiseEvent(kEventResourceLevelChanged);
    }
    // Tenths of the maximum, halves to the even neighbour; none of a maximum of 0.
    const int32_t tenths =
        maximum > 0.0f ? static_cast<int32_t>(std::nearbyint(level / maximum * 10.0f + 0.5f)) : 0;
    // A full store gives 10.5, which rounds to 10, and an empty one 0.5, which rounds to 0. A
    // level of 42 out of 100 gives 4.7 and so 5 tenths.
    SetResourceLevelTenths(tenths);
}

void Vehicle::SetResourceLevelTenths(int32_t tenths)
{
    if (tenths == mResourceTenths)
        return;
    mResourceTenths = tenths;
    RaiseEvent(kEventResourceTenthsChanged);
}

float Vehicle::GetMaxResourceLevel() const
{
    return mVehicleProperties->max_resource_level;
}

float Vehicle::GetMaxForwardSpeed() const
{
    return mVehicleProperties->maxforward;
}

bool Vehicle::HasChildOfKind(GameObjectTypeId type) const
{
    for (const GameObject* child : mChildren) {
        if (child != nullptr && child->IsKindOf(type))
            return true;
    }
    return false;
}

int32_t Vehicle::CountTrunkAmmunition(InternedName className) const
{
    if (mTrunk == nullptr)
        return 0;
    int32_t total = 0;
    for (const GameObject* child : mChildren) {
        // Goes through the children and tells trunk contents by slot, so ammunition held elsewhere
        // on the vehicle is left out, as are objects flagged deleted. Quantities are added up, not
        // objects: boxes of 50 and 30 rounds give 80.
        if (child == nullptr || !InTrunk(child->mSlotIndex) || !child->IsKindOf(kGameObjectTypeAmmunition) ||
            (child->mFlags & kFlagDeleted) != 0 || child->mProperties->name != className)
            continue;
        total += child->GetQuantity();
    }
    return total;
}

bool Vehicle::HasTrunk() const
{
    // Decided by the dimensions alone, because Initialize creates a grid object even if one of
    // them is 0.
    return mVehicleProperties->inventory_x_dim != 0 && mVehicleProperties->inventory_y_dim != 0;
}

bool Vehicle::GetTrunkDistance(const Vector3d& point, float& distance) const
{
    if (!HasTrunk()) {
        // The largest float, so a caller that only compares the distance with a range finds the
        // trunk out of reach.
        distance = 3.4028235e38f;
        return false;
    }
    // The trunk's location is relative to the vehicle, so it is turned by the orientation before
    // the position is added.
    const Vector3d trunk = mPosition + Rotate(mVehicleProperties->trunklocation, mOrientation);
    distance = (point - trunk).Length();
    return true;
}

bool Vehicle::CanAccessTrunk(GameObject* avatar, int32_t& reason) const
{
    // Any setting other than owner access admits everyone, even a null avatar. Under owner access
    // the null test keeps a missing avatar from matching a missing owner.
    if (mTrunkAccess != kAccessOwner || (avatar != nullptr && avatar == mOwner)) {
        reason = 0;
        return true;
    }
    reason = 1;
    return false;
}

Vector3d Vehicle::Rotate(const Vector3d& v, const EulerAngles16& orientation)
{
    Matrix m;
    MatrixFromAngles16(m, orientation);
    // Multiplies the vector as a row, so (1, 0, 0) yields the first row of the matrix. Only the 3
    // by 3 part is used and no translation is applied.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}
