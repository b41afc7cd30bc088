// The input-fed behaviour of the vehicle the player drives: its own drive and the physics move it.
#pragma once

#include "vlclient/vehicles/VehicleBehavior.h"

class LocalVehicleBehavior final : public VehicleBehavior {
public:
    // Frees the physics body (a fixed vehicle stays pinned), then the steering, the drive step and the
    // turrets; always true.
    bool Update(float seconds) override;
    bool IsLocallyControlled() override { return true; }
};
