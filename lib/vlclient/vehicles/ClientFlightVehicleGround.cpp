// The flight vehicle at the ground and the water: take-off, landing, landing places, water entry, bail rules,
// the dismount animations and the impact reports.
#include "vlclient/vehicles/ClientFlightVehicle.h"

bool ClientFlightVehicle::StartPathTravel(const Vector3d& point, int32_t kind)
{
    return ClientVehicle::StartPathTravel(point, kind);
}

void ClientFlightVehicle::OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity,
                                    const Vector3d& scale, const Vector3d& point, uint32_t material)
{
    ClientVehicle::OnContact(modelName, impulse, velocity, scale, point, material);
}

void ClientFlightVehicle::ProcessContacts(int count, int step) { ClientVehicle::ProcessContacts(count, step); }

void ClientFlightVehicle::PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished)
{
    ClientVehicle::PlayDismountAnimation(seat, slot, dead, finished);
}

bool ClientFlightVehicle::RequestBail() { return ClientVehicle::RequestBail(); }

bool ClientFlightVehicle::WantsWater() { return ClientVehicle::WantsWater(); }

void ClientFlightVehicle::CheckTerrainImpacts(float seconds) { ClientVehicle::CheckTerrainImpacts(seconds); }

void ClientFlightVehicle::SendImpact(const ContactRecord* record) { ClientVehicle::SendImpact(record); }

bool ClientFlightVehicle::OnSkidContact(bool isSkid, const Vector3d& point)
{
    return ClientVehicle::OnSkidContact(isSkid, point);
}

void ClientFlightVehicle::EnterWater(float /*waterHeight*/) {}

bool ClientFlightVehicle::CanLandAt(const Vector3d& /*position*/, bool& onPad)
{
    onPad = false;
    return false;
}
