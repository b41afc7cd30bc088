// The flight vehicle's controls and flight model: the driver's keys, mouse and stick, and the flight step.
#include "vlclient/vehicles/ClientFlightVehicle.h"

void ClientFlightVehicle::StepMotion(const MotionStep& step) { ClientVehicle::StepMotion(step); }

void ClientFlightVehicle::ProcessControls(KeyMapManager& keys) { ClientVehicle::ProcessControls(keys); }

void ClientFlightVehicle::OnMouseLook(const MouseState& input) { ClientVehicle::OnMouseLook(input); }

void ClientFlightVehicle::OnMoveInput(Joystick& joystick) { ClientVehicle::OnMoveInput(joystick); }

void ClientFlightVehicle::OnBehaviourUpdate(float seconds) { ClientVehicle::OnBehaviourUpdate(seconds); }

float ClientFlightVehicle::GetTopSpeed() { return ClientVehicle::GetTopSpeed(); }

void ClientFlightVehicle::OnVehicleCommand(int32_t command) { ClientVehicle::OnVehicleCommand(command); }

void ClientFlightVehicle::UpdateDrive(float seconds, bool forced) { ClientVehicle::UpdateDrive(seconds, forced); }

void ClientFlightVehicle::StopDriving() { ClientVehicle::StopDriving(); }

float ClientFlightVehicle::GetMaxForwardSpeed() { return ClientVehicle::GetMaxForwardSpeed(); }

void ClientFlightVehicle::UpdateThrottleFromKeys(float seconds) { ClientVehicle::UpdateThrottleFromKeys(seconds); }
