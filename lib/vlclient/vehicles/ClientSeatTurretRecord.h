// The client's weapon mount point of a vehicle: the bones of its weapon meshes that the turret code poses.
#pragma once

#include "game_objects/model/WeaponMountPoint.h"

#include <array>
#include <cstdint>
#include <vector>

// Made by the client object manager for every "weaponpoint" entry of a vehicle class; the vehicle fills the
// bone indices when its first mesh sequence is made (0 or -1 where a bone was not found).
class ClientSeatTurretRecord : public WeaponMountPoint {
public:
    explicit ClientSeatTurretRecord(const WeaponMountPointProperties* properties);
    ~ClientSeatTurretRecord() override;

    // One entry per weapon mesh of the mount ("AttachBones"), with the parallel pitch and yaw bones.
    std::vector<int32_t> attachBones;
    std::vector<int32_t> pitchBones;
    std::vector<int32_t> yawBones;
    int32_t elevateBone = 0;
    // The turret state that the aiming code keeps per mount.
    std::array<int32_t, 8> turretWords{};

    // The client record of a generic mount point, or null for one the client did not make.
    static ClientSeatTurretRecord* Of(WeaponMountPoint* point);
};
