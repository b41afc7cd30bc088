// What the mission script asks of the client object of a vehicle: that its driving stops.
#pragma once

// The client vehicles derive from it beside ClientGameObject; the mission script finds it from the client
// object the player sits in and does nothing for an object that is not one.
class ClientVehicle {
public:
    virtual ~ClientVehicle() = default;
    // Zeroes the driving inputs: throttle, steering and the control-input flags.
    virtual void StopDriving() = 0;
};
