// The client vehicle's mounted weapons: a weapon's mesh set back on its attach bone by the vehicle's root
// offset, and the weapons of a seat turned with the vehicle as soldiers take and leave the seat.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/WeaponMountPointProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

constexpr int32_t kWeaponYawMask = 0x3fff;

} // namespace

void ClientVehicle::PlaceMountedWeaponMesh(GameObject* weapon)
{
    ClientGameObject* client = weapon != nullptr ? weapon->mClientObject : nullptr;
    EngineHandle* vehicleMesh = GetMainMesh();
    EngineHandle* weaponMesh = client != nullptr ? client->GetMeshSequence(0) : nullptr;
    if (vehicleMesh == nullptr || weaponMesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    Vector3d rest;
    if (!engine.GetSkeletonBonePos(vehicleMesh, 0, rest))
        return;
    engine.SetPos(weaponMesh, Vector3d{-rest.x, -rest.y, -rest.z});
}

void ClientVehicle::TurnSeatWeaponsWithVehicle(GameObject* occupant, VehicleSeat* seat, bool entering)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || occupant == nullptr || seat == nullptr)
        return;
    for (WeaponMountPoint* mount : seat->GetWeaponMountPoints()) {
        const WeaponMountPointProperties* properties = mount != nullptr ? mount->GetProperties() : nullptr;
        GameObject* weapon = mount != nullptr ? mount->mWeapon : nullptr;
        if (weapon == nullptr)
            continue;
        if (!entering)
            if (auto* gun = dynamic_cast<Weapon*>(weapon))
                gun->StopFiring();
        // An independent turret aims in the world's frame: a gunner takes it facing as the vehicle does, and
        // it returns to its rest when he leaves.
        if (properties == nullptr || !properties->isindependentturret)
            continue;
        const EulerAngles16 facing =
            entering ? EulerAngles16{0, 0, static_cast<int32_t>(vehicle->mOrientation.z & kWeaponYawMask)}
                     : EulerAngles16{};
        weapon->SetOrientation(facing);
    }
}
