// The client's weapon mount point of a vehicle: the bones of its weapon meshes that the turret code poses.
#pragma once

#include "game_engine/core/EulerAngles16.h"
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
    // The turret's aim: the current and target angles (roll, pitch, yaw in 1/16384 turn) and the elevation.
    EulerAngles16 current;
    EulerAngles16 target;
    float currentElevation = 0.0f;
    float targetElevation = 0.0f;

    // The client record of a generic mount point, or null for one the client did not make.
    static ClientSeatTurretRecord* Of(WeaponMountPoint* point);
};
