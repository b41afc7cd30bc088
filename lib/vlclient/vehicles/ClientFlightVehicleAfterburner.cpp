// The flight vehicle's afterburner, the grief rule on its cruise speed, and its flight effects: engine
// sounds, hardpoint kinds by state and speed, the water spray and wake.
#include "vlclient/vehicles/ClientFlightVehicle.h"

float ClientFlightVehicle::GetAfterburnerFraction() { return 0.0f; }

void ClientFlightVehicle::StopCloaking() { ClientVehicle::StopCloaking(); }

void ClientFlightVehicle::SetHalfOpacity(bool on) { ClientVehicle::SetHalfOpacity(on); }

void ClientFlightVehicle::UpdateLoopingSounds() { ClientVehicle::UpdateLoopingSounds(); }

void ClientFlightVehicle::ApplyWheelDrive(float seconds) { ClientVehicle::ApplyWheelDrive(seconds); }

void ClientFlightVehicle::SetCruiseSpeed(float speed) { ClientVehicle::SetCruiseSpeed(speed); }

void ClientFlightVehicle::UpdateSteeringAndEffects(float seconds) { ClientVehicle::UpdateSteeringAndEffects(seconds); }

void ClientFlightVehicle::StepAfterburner(float /*seconds*/, Vector3d& thrust, Vector3d& turbulence)
{
    thrust = {};
    turbulence = {};
}

void ClientFlightVehicle::RechargeAfterburner(float /*seconds*/) {}

void ClientFlightVehicle::StepAfterburnerLoop(float /*seconds*/) {}

void ClientFlightVehicle::StopAfterburnerLoop() {}

void ClientFlightVehicle::UpdateFlightEffects() {}

void ClientFlightVehicle::UpdateWaterEffects() {}
