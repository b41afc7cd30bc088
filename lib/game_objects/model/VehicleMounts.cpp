// The vehicle's seats, weapon, cargo and equipment mount points and mount zones: adding and linking them,
// finding them, the mount check, the nearest zones, and the placement of seated and carried children.
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "utils/AsciiCase.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Keeps the vehicle's seats and mount points in vectors indexed by child slot, and its zones in
// the order they were added. Places and zones go in through the Add methods first; LinkMountZones
// then turns the numbers in their records into pointers, on which the mount check, the search for
// free zones and the seat's weapon lookups depend. The Clear methods empty the lists that point to
// a place before deleting it. When the vehicle moves or turns, its avatars take its own position
// and orientation, while cargo and equipment are placed from the offsets in the records.
constexpr float kFarAway = 3.4028235e38f;
// Names are compared on at most this many characters.
constexpr size_t kNameCompareLength = 20;

// Null means either a slot outside the vector or a gap in it, so callers can't tell the two apart.
template <class Point> Point* AtSlot(const std::vector<Point*>& points, int32_t slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= points.size())
        return nullptr;
    return points[static_cast<size_t>(slot)];
}

// On false the vector is unchanged and doesn't hold the point, which is still the caller's to
// delete.
template <class Point> bool AddAtSlot(std::vector<Point*>& points, int32_t slot, Point* point)
{
    if (point == nullptr || slot < 0 || slot >= Vehicle::kMaxPointSlots)
        return false;
    const size_t index = static_cast<size_t>(slot);
    if (index < points.size() && points[index] != nullptr)
        return false;
    // The vector grows just far enough and fills the gap with nulls: a first point at slot 5 makes
    // six entries, 0 to 4 null. This is why the loops over places test for null.
    if (points.size() < index + 1)
        points.resize(index + 1, nullptr);
    points[index] = point;
    return true;
}

// The number comes from the item's record and is not its slot. If two items share a number, the
// one in the lower slot is found.
template <class Item> Item* FindByNumber(const std::vector<Item*>& items, int32_t number)
{
    for (Item* item : items) {
        if (item != nullptr && item->GetNumber() == number)
            return item;
    }
    return nullptr;
}

template <class Zone> Zone* FindZoneByNumber(const std::vector<Zone*>& zones, int32_t number)
{
    for (Zone* zone : zones) {
        if (zone != nullptr && zone->GetZoneNumber() == number)
            return zone;
    }
    return nullptr;
}

// Whether the name begins with the prefix, without regard to ASCII case, on at most 20 characters.
bool NameBeginsWith(InternedName name, const char* prefix)
{
    if (prefix == nullptr)
        return false;
    const std::string_view text(name.Text());
    std::string_view start(prefix);
    // The length test below uses the shortened prefix: of a 25-character prefix only the first 20
    // have to match.
    if (start.size() > kNameCompareLength)
        start = start.substr(0, kNameCompareLength);
    // A name shorter than the prefix never matches: "driver" fits "DriverSeat" but not "Drive". An
    // empty prefix fits every name.
    return text.size() >= start.size() && AsciiEqualsNoCase(text.substr(0, start.size()), start);
}

// Gives the first match in slot order, so a prefix shared by several items finds the one in the
// lowest slot.
template <class Item> Item* FindByName(const std::vector<Item*>& items, const char* name)
{
    for (Item* item : items) {
        if (item != nullptr && NameBeginsWith(item->GetName(), name))
            return item;
    }
    return nullptr;
}

template <class Item> void DeleteAll(std::vector<Item*>& items)
{
    for (Item*& item : items) {
        delete item;
        // Cleared at once, so that no stale pointer stays in the vector while the remaining items
        // are deleted.
        item = nullptr;
    }
    items.clear();
}

template <class Zone> Zone* AtIndex(const std::vector<Zone*>& zones, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= zones.size())
        return nullptr;
    return zones[static_cast<size_t>(index)];
}

} // namespace

bool Vehicle::AddSeat(int32_t slot, VehicleSeat* seat)
{
    return AddAtSlot(mSeats, slot, seat);
}

bool Vehicle::AddWeaponMountPoint(int32_t slot, WeaponMountPoint* point)
{
    return AddAtSlot(mWeaponMountPoints, slot, point);
}

bool Vehicle::AddCargoMountPoint(int32_t slot, CargoMountPoint* point)
{
    return AddAtSlot(mCargoMountPoints, slot, point);
}

bool Vehicle::AddEquipmentMountPoint(int32_t slot, EquipmentMountPoint* point)
{
    return AddAtSlot(mEquipmentMountPoints, slot, point);
}

// A zone's index is simply its place in the order of adding. Its seat list isn't filled here but
// in LinkMountZones.
bool Vehicle::AddMountZone(VehicleMountZone* zone)
{
    if (zone == nullptr)
        return false;
    zone->SetOwner(this);
    mMountZones.push_back(zone);
    return true;
}

bool Vehicle::AddCargoMountZone(CargoMountZone* zone)
{
    if (zone == nullptr)
        return false;
    zone->SetOwner(this);
    mCargoMountZones.push_back(zone);
    return true;
}

bool Vehicle::AddEquipmentMountZone(EquipmentMountZone* zone)
{
    if (zone == nullptr)
        return false;
    zone->SetOwner(this);
    mEquipmentMountZones.push_back(zone);
    return true;
}

// Run this after all places and zones have been added, and again whenever places change. Each list
// is emptied before it is filled, so a second run leaves no duplicates. A number that no place
// carries is skipped: a zone listing 1, 2 and 9 on a vehicle without a seat 9 gets seats 1 and 2.
void Vehicle::LinkMountZones()
{
    for (VehicleSeat* seat : mSeats) {
        if (seat != nullptr)
            seat->ClearWeaponMountPoints();
    }
    for (VehicleSeat* seat : mSeats) {
        if (seat == nullptr)
            continue;
        for (const int32_t number : seat->GetProperties()->weaponmountpointindexes) {
            if (WeaponMountPoint* point = FindWeaponMountPointByNumber(number))
                seat->AddWeaponMountPoint(point);
        }
    }
    for (VehicleMountZone* zone : mMountZones) {
        zone->SetOwner(this);
        zone->ClearPoints();
        // The order of the record is kept and matters: FindFreeMountPoint offers the seats in this
        // order.
        for (const int32_t number : zone->GetProperties()->mountpointindexes) {
            if (VehicleSeat* seat = FindSeatByNumber(number))
                zone->AddPoint(seat);
        }
    }
    for (CargoMountZone* zone : mCargoMountZones) {
        zone->SetOwner(this);
        zone->ClearPoints();
        for (const int32_t number : zone->GetProperties()->cargomountpointindexes) {
            if (CargoMountPoint* point = FindCargoMountPointByNumber(number))
                zone->AddPoint(point);
        }
    }
    for (EquipmentMountZone* zone : mEquipmentMountZones) {
        zone->SetOwner(this);
        zone->ClearPoints();
        for (const int32_t number : zone->GetProperties()->equipmentmountpointindexes) {
            if (EquipmentMountPoint* point = FindEquipmentMountPointByNumber(number))
                zone->AddPoint(point);
        }
    }
}

VehicleSeat* Vehicle::GetSeat(int32_t slot) const
{
    return AtSlot(mSeats, slot);
}

GameObject* Vehicle::GetSeatOccupant(int32_t slot) const
{
    const VehicleSeat* seat = GetSeat(slot);
    return seat != nullptr ? seat->mOccupant : nullptr;
}

VehicleSeat* Vehicle::FindSeatByNumber(int32_t number) const
{
    return FindByNumber(mSeats, number);
}

VehicleSeat* Vehicle::FindSeatByName(const char* name) const
{
    return FindByName(mSeats, name);
}

// Goes by the slot alone and doesn't look at the parent, so the child must be one of this
// vehicle's. A slot of 0xFFFFFFFF turns into -1 in the cast and gives null.
VehicleSeat* Vehicle::GetSeatOfChild(const GameObject* child) const
{
    return child != nullptr ? GetSeat(static_cast<int32_t>(child->mSlotIndex)) : nullptr;
}

// The result points to the seat's own list, not to a copy: LinkMountZones refills it, and it must
// not be used after ClearSeats.
const std::vector<WeaponMountPoint*>* Vehicle::GetSeatRecordForChild(const GameObject* child) const
{
    const VehicleSeat* seat = GetSeatOfChild(child);
    return seat != nullptr ? &seat->GetWeaponMountPoints() : nullptr;
}

bool Vehicle::IsWeaponOfChildSeat(const GameObject* child, const GameObject* weapon) const
{
    const VehicleSeat* seat = GetSeatOfChild(child);
    // A null weapon is refused here because it would otherwise equal the mWeapon of an empty mount
    // point.
    if (seat == nullptr || weapon == nullptr)
        return false;
    for (const WeaponMountPoint* point : seat->GetWeaponMountPoints()) {
        if (point->mWeapon == weapon)
            return true;
    }
    return false;
}

// An empty driver's seat doesn't end the search, so on a vehicle with several such seats the first
// one occupied counts.
GameObject* Vehicle::GetDriver() const
{
    for (const VehicleSeat* seat : mSeats) {
        if (seat != nullptr && seat->IsDriverSeat() && seat->mOccupant != nullptr)
            return seat->mOccupant;
    }
    return nullptr;
}

// Judges by the object's slot, so the caller must already know that the object rides in this
// vehicle. A destroyed vehicle has no driver by this test, although GetDriver may still return an
// occupant.
bool Vehicle::IsDriver(const GameObject* object) const
{
    if (IsDestroyed() || object == nullptr)
        return false;
    return IsDriverSeatIndex(static_cast<int32_t>(object->mSlotIndex));
}

bool Vehicle::IsDriverSeatIndex(int32_t slot) const
{
    const VehicleSeat* seat = GetSeat(slot);
    return seat != nullptr && seat->IsDriverSeat();
}

// Unlike IsDriver, this checks the parent, so an object that has the same slot number on another
// vehicle is not taken for a gunner here.
bool Vehicle::IsGunner(const GameObject* object) const
{
    if (object == nullptr || object->mParent != this)
        return false;
    const VehicleSeat* seat = GetSeat(static_cast<int32_t>(object->mSlotIndex));
    return seat != nullptr && seat->IsGunnerSeat();
}

WeaponMountPoint* Vehicle::GetWeaponMountPoint(int32_t slot) const
{
    return AtSlot(mWeaponMountPoints, slot);
}

WeaponMountPoint* Vehicle::FindWeaponMountPointByNumber(int32_t number) const
{
    return FindByNumber(mWeaponMountPoints, number);
}

WeaponMountPoint* Vehicle::FindWeaponMountPointOfWeapon(const GameObject* weapon) const
{
    // Without this test null would find the first mount point that has no weapon.
    if (weapon == nullptr)
        return nullptr;
    for (WeaponMountPoint* point : mWeaponMountPoints) {
        if (point != nullptr && point->mWeapon == weapon)
            return point;
    }
    return nullptr;
}

CargoMountPoint* Vehicle::GetCargoMountPoint(int32_t slot) const
{
    return AtSlot(mCargoMountPoints, slot);
}

GameObject* Vehicle::GetCargoOccupant(int32_t slot) const
{
    const CargoMountPoint* point = GetCargoMountPoint(slot);
    return point != nullptr ? point->mOccupant : nullptr;
}

CargoMountPoint* Vehicle::FindCargoMountPointByNumber(int32_t number) const
{
    return FindByNumber(mCargoMountPoints, number);
}

CargoMountPoint* Vehicle::FindCargoMountPointByName(const char* name) const
{
    return FindByName(mCargoMountPoints, name);
}

// As with seats, only the slot is used. The same slot may also have a seat or another kind of
// point, since each kind has its own vector.
CargoMountPoint* Vehicle::GetCargoMountPointOfChild(const GameObject* child) const
{
    return child != nullptr ? GetCargoMountPoint(static_cast<int32_t>(child->mSlotIndex)) : nullptr;
}

EquipmentMountPoint* Vehicle::GetEquipmentMountPoint(int32_t slot) const
{
    return AtSlot(mEquipmentMountPoints, slot);
}

EquipmentMountPoint* Vehicle::FindEquipmentMountPointByNumber(int32_t number) const
{
    return FindByNumber(mEquipmentMountPoints, number);
}

EquipmentMountPoint* Vehicle::FindEquipmentMountPointByName(const char* name) const
{
    return FindByName(mEquipmentMountPoints, name);
}

EquipmentMountPoint* Vehicle::GetEquipmentMountPointOfChild(const GameObject* child) const
{
    return child != nullptr ? GetEquipmentMountPoint(static_cast<int32_t>(child->mSlotIndex)) : nullptr;
}

VehicleMountZone* Vehicle::GetMountZone(int32_t index) const
{
    return AtIndex(mMountZones, index);
}

VehicleMountZone* Vehicle::FindMountZoneByNumber(int32_t number) const
{
    return FindZoneByNumber(mMountZones, number);
}

CargoMountZone* Vehicle::GetCargoMountZone(int32_t index) const
{
    return AtIndex(mCargoMountZones, index);
}

CargoMountZone* Vehicle::FindCargoMountZoneByNumber(int32_t number) const
{
    return FindZoneByNumber(mCargoMountZones, number);
}

EquipmentMountZone* Vehicle::GetEquipmentMountZone(int32_t index) const
{
    return AtIndex(mEquipmentMountZones, index);
}

EquipmentMountZone* Vehicle::FindEquipmentMountZoneByNumber(int32_t number) const
{
    return FindZoneByNumber(mEquipmentMountZones, number);
}

// Compares whole names, unlike the prefix searches above. Seats come first, then weapon, cargo and
// equipment points, so if a seat and a cargo point share a name, the seat's slot is returned.
int32_t Vehicle::GetSlotIndexByName(InternedName name) const
{
    for (const VehicleSeat* seat : mSeats) {
        if (seat != nullptr && seat->GetName() == name)
            return seat->mSlotIndex;
    }
    for (const WeaponMountPoint* point : mWeaponMountPoints) {
        if (point != nullptr && point->GetName() == name)
            return point->mSlotIndex;
    }
    for (const CargoMountPoint* point : mCargoMountPoints) {
        if (point != nullptr && point->GetName() == name)
            return point->mSlotIndex;
    }
    for (const EquipmentMountPoint* point : mEquipmentMountPoints) {
        if (point != nullptr && point->GetName() == name)
            return point->mSlotIndex;
    }
    return -1;
}

// The tests run in a fixed order and the first that fails sets the reason: an avatar with both the
// wrong armor and no access is told about the armor.
bool Vehicle::CheckMount(GameObject* avatar, const VehicleMountZone* zone, int32_t& reason) const
{
    // Only the first free seat is judged, and no later one is tried if it is refused. If a zone
    // lists the driver's seat and then a passenger seat and the driver's is taken, an only-driver
    // vehicle answers kMountOnlyDriver.
    const VehicleSeat* seat = zone != nullptr ? zone->FindFreeMountPoint() : nullptr;
    if (seat == nullptr) {
        reason = kMountNoFreeSeat;
        return false;
    }
    if (GetOnlyDriverCanMount() && !seat->IsDriverSeat()) {
        reason = kMountOnlyDriver;
        return false;
    }
    // The cast is valid only for avatars; for any other object, or null, the armor test is
    // skipped.
    const Avatar* soldier = avatar != nullptr && avatar->IsKindOf(kGameObjectTypeAvatar)
                                ? static_cast<const Avatar*>(avatar)
                                : nullptr;
    if (soldier != nullptr && !seat->AllowsArmorType(soldier->GetArmorType())) {
        reason = kMountArmorNotAllowed;
        return false;
    }
    // Stands for access values other than owner (0) and empire (2): a value of 1, for example,
    // lets anyone in.
    bool admitted = true;
    if (mMountAccess == kAccessOwner)
        admitted = avatar != nullptr && avatar == mOwner;
    else if (mMountAccess == kAccessEmpire)
        admitted = (avatar != nullptr && avatar->mEmpire == mEmpire) || IsHacked();
    if (!admitted) {
        reason = kMountNoAccess;
        return false;
    }
    reason = kMountAllowed;
    return true;
}

VehicleMountZone* Vehicle::FindNearestMountZone(const Vector3d& point, bool freeOnly, float& distance) const
{
    // The zone locations are offsets in this object's frame. Zones that are not attached to the
    // vehicle are measured from its parent, and without a parent they have no place in the world,
    // so none is found.
    const GameObject* frame = this;
    if (!mVehicleProperties->hasattachedmountzones) {
        if (mParent == nullptr)
            return nullptr;
        frame = mParent;
    }
    float best = kFarAway;
    VehicleMountZone* nearest = nullptr;
    for (VehicleMountZone* zone : mMountZones) {
        if (freeOnly && zone->FindFreeMountPoint() == nullptr)
            continue;
        const Vector3d at = frame->mPosition + Rotate(zone->GetProperties()->location, frame->mOrientation);
        const Vector3d d = at - point;
        // Squares are enough for comparing, and the root is taken once for the winner: offsets (3,
        // 4, 0) and (0, 0, 6) give 25 and 36, so the first wins with distance 5. With equal
        // distances the zone added first stays.
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (squared < best) {
            best = squared;
            nearest = zone;
        }
    }
    if (nearest != nullptr)
        distance = std::sqrt(best);
    return nearest;
}

// Always measures from the vehicle itself; hasattachedmountzones plays no part for cargo zones.
CargoMountZone* Vehicle::FindNearestCargoMountZone(const Vector3d& point, bool freeOnly,
                                                   float& distance) const
{
    float best = kFarAway;
    CargoMountZone* nearest = nullptr;
    for (CargoMountZone* zone : mCargoMountZones) {
        if (freeOnly && zone->FindFreeMountPoint() == nullptr)
            continue;
        const Vector3d d = mPosition + Rotate(zone->GetProperties()->location, mOrientation) - point;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (squared < best) {
            best = squared;
            nearest = zone;
        }
    }
    if (nearest != nullptr)
        distance = std::sqrt(best);
    return nearest;
}

EquipmentMountZone* Vehicle::FindNearestEquipmentMountZone(const Vector3d& point, bool freeOnly,
                                                           float& distance) const
{
    float best = kFarAway;
    EquipmentMountZone* nearest = nullptr;
    for (EquipmentMountZone* zone : mEquipmentMountZones) {
        if (freeOnly && zone->FindFreeMountPoint() == nullptr)
            continue;
        const Vector3d d = mPosition + Rotate(zone->GetProperties()->location, mOrientation) - point;
        // Height is left out here: a zone 3 and 4 away across the ground and 10 higher up is at
        // distance 5.
        const float squared = d.x * d.x + d.y * d.y;
        if (squared < best) {
            best = squared;
            nearest = zone;
        }
    }
    if (nearest != nullptr)
        distance = std::sqrt(best);
    return nearest;
}

bool Vehicle::GetMountZonePosition(int32_t index, Vector3d& position, bool mirror) const
{
    const VehicleMountZone* zone = GetMountZone(index);
    if (zone == nullptr)
        return false;
    Vector3d location = zone->GetProperties()->location;
    if (mVehicleProperties->hasattachedmountzones) {
        // The sign is changed before the turn, so the place is mirrored in the vehicle's own frame
        // and not in the world's: (2, 3, 0) becomes (2, -3, 0) and is then rotated. Zones that are
        // not attached are never mirrored.
        if (mirror && zone->GetProperties()->mirroryposfordismount)
            location.y = -location.y;
    } else if (mParent == nullptr) {
        return false;
    }
    position = mPosition + Rotate(location, mOrientation);
    return true;
}

void Vehicle::SetPosition(const Vector3d& position)
{
    // The base goes first because PlaceCarriedChild works from mPosition, which must already be
    // the new one.
    GameObject::SetPosition(position);
    // A flag marks the first call, since no position value could stand for "not set yet". Later
    // moves leave mInitialPosition alone.
    if ((mVehicleFlags & kVehicleFlagInitialPositionSet) == 0) {
        mInitialPosition = position;
        mVehicleFlags |= kVehicleFlagInitialPositionSet;
    }
    for (GameObject* child : mChildren) {
        if (child == nullptr)
            continue;
        // Seated avatars get the vehicle's own position, without any offset for the seat.
        if (child->IsKindOf(kGameObjectTypeAvatar))
            child->SetPosition(position);
        else
            PlaceCarriedChild(child, false);
    }
}

// Turning also moves the carried children, because their offsets turn with the vehicle. The base
// call comes first so that mOrientation is already the new one when they are placed.
void Vehicle::SetOrientation(const EulerAngles16& orientation)
{
    GameObject::SetOrientation(orientation);
    for (GameObject* child : mChildren) {
        if (child == nullptr)
            continue;
        if (child->IsKindOf(kGameObjectTypeAvatar))
            child->SetOrientation(orientation);
        else
            PlaceCarriedChild(child, true);
    }
}

// Children other than vehicles, respawn tubes and terminals, weapons for instance, are left as
// they are. With turn false only the position is updated.
void Vehicle::PlaceCarriedChild(GameObject* child, bool turn)
{
    const int32_t slot = static_cast<int32_t>(child->mSlotIndex);
    if (child->IsKindOf(kGameObjectTypeVehicle)) {
        const CargoMountPoint* point = GetCargoMountPoint(slot);
        // A vehicle that has a cargo slot but isn't docked keeps its own position and orientation.
        if (point == nullptr || point->mState != CargoMountPoint::kStateDocked)
            return;
        if (turn)
            child->SetOrientation(mOrientation);
        // The setters are virtual, so a docked vehicle places its own children in the same way,
        // down through each level of carrying.
        child->SetPosition(mPosition + Rotate(point->GetProperties()->stoppointoffset, mOrientation));
    } else if (child->IsKindOf(kGameObjectTypeSpawnTube) || child->IsKindOf(kGameObjectTypeTerminal)) {
        if (turn)
            child->SetOrientation(mOrientation);
        const EquipmentMountPoint* point = GetEquipmentMountPoint(slot);
        // Without a mount point or its record the child sits at the vehicle's own position.
        // Otherwise, on an unturned vehicle at (100, 50, 10), a location of (2, 0, 1) puts it at
        // (102, 50, 11).
        Vector3d at = mPosition;
        if (point != nullptr && point->GetProperties() != nullptr)
            at = at + Rotate(point->GetProperties()->location, mOrientation);
        child->SetPosition(at);
    }
}

// Neither the zones nor the other kind of place keep a pointer to a deleted place.
void Vehicle::ClearSeats()
{
    for (VehicleSeat* seat : mSeats) {
        if (seat != nullptr)
            seat->ClearWeaponMountPoints();
    }
    // The zones stay but offer no seats until LinkMountZones runs again; until then CheckMount
    // answers kMountNoFreeSeat.
    for (VehicleMountZone* zone : mMountZones)
        zone->ClearPoints();
    DeleteAll(mSeats);
}

// The seats stay but lose their weapon links, so IsWeaponOfChildSeat is false until new points are
// added and linked.
void Vehicle::ClearWeaponMountPoints()
{
    for (VehicleSeat* seat : mSeats) {
        if (seat != nullptr)
            seat->ClearWeaponMountPoints();
    }
    DeleteAll(mWeaponMountPoints);
}

void Vehicle::ClearCargoMountPoints()
{
    // Emptied before the delete, because FindFreeMountPoint on a zone would otherwise read deleted
    // points.
    for (CargoMountZone* zone : mCargoMountZones)
        zone->ClearPoints();
    DeleteAll(mCargoMountPoints);
}

void Vehicle::ClearEquipmentMountPoints()
{
    for (EquipmentMountZone* zone : mEquipmentMountZones)
        zone->ClearPoints();
    DeleteAll(mEquipmentMountPoints);
}

// Only the zones go; the seats they listed stay. It may run before or after ClearSeats, which then
// simply finds no zones to empty.
void Vehicle::ClearMountZones()
{
    DeleteAll(mMountZones);
}

void Vehicle::ClearCargoMountZones()
{
    DeleteAll(mCargoMountZones);
}

void Vehicle::ClearEquipmentMountZones()
{
    DeleteAll(mEquipmentMountZones);
}
