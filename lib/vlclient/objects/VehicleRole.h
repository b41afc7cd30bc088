// What the game controller and the UI controller ask of a vehicle's client object about its seats.
#pragma once

#include <cstdint>

class ClientGameObject;
struct Vector3d;
struct WeaponMountAim;

// The part a vehicle's client object plays for the rest of the client, reached through
// `ClientGameObject::AsVehicle`: the weapon mounts of an occupant's seat, the aim of a mounted weapon, and
// the server's override of the drive.
class VehicleRole {
public:
    // How many weapon mounts the occupant's seat controls; -1 when the occupant has no seat.
    virtual int32_t GetSeatMountCount(ClientGameObject* occupant) = 0;
    // The client object of the weapon on that mount of the seat (null when none) and the weapon's state
    // word (0x8: ready to fire).
    virtual ClientGameObject* GetSeatMountWeapon(ClientGameObject* occupant, int32_t mount,
                                                 uint32_t& flags) = 0;
    // The turret and aim angles of the mount that carries the weapon; false when no mount carries it.
    virtual bool GetMountAim(ClientGameObject* weapon, WeaponMountAim& out) = 0;
    // The server drives the vehicle: with a speed it cruises at that speed, with a turn it steers so.
    virtual void SetBailControls(bool throttleHeld, float cruise, bool steeringHeld, float steer) = 0;
    // The deployed vehicle is in reach of a silo that may refuel it: where the silo stands.
    virtual void SetRefuelPoint(const Vector3d& silo) = 0;

protected:
    ~VehicleRole() = default;
};
