// How far a vehicle's mounted weapon points from where its gunner aims, for the weapon's crosshair.
#pragma once

#include <cstdint>

// The mount record's angles in 14-bit units (16384 to a full turn) and its definition's two flags.
struct WeaponMountAim {
    // The turret's three angles.
    int32_t turret[3] = {0, 0, 0};
    int32_t aimHorizontal = 0;
    int32_t aimVertical = 0;
    // The turret turns by its second angle (else by its first, negated).
    bool horizontalFromSecond = false;
    // The turret's pitch rides on the vehicle's own third orientation angle.
    bool pitchFollowsVehicle = false;

    // Degrees per 14-bit unit.
    static constexpr float kDegreesPerUnit = 0.02197265625f;

    // The horizontal and vertical deviation in degrees, each brought into -180..180; vehicleAngle is the
    // vehicle's third orientation angle.
    void Deviation(int32_t vehicleAngle, float& horizontal, float& vertical) const;
};
