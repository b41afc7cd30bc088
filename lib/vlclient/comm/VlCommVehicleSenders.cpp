// The typed senders of vehicles, their seats, cargo bays and access, collisions, buildings and deploying.
#include "vlclient/comm/VlComm.h"

#include "messages/AttributeMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/MountMessages.h"
#include "messages/SpawnMessages.h"

namespace {

// An absent vector travels as zeros.
MessageVector OrZero(const MessageVector* vector)
{
    // Lets callers pass null for a vector they do not have; the receiver cannot tell that from a
    // real zero vector.
    return vector ? *vector : MessageVector{};
}

// Packs both sides of a collision for the air and the ground sender, so the two messages carry the
// same layout. Any of the five vectors may be null and becomes zeros, while guids and health are
// taken as given. There is one impact force for the pair, not one per side.
VehicleImpact Impact(uint16_t guid1, int32_t health1, const MessageVector* velocity1,
                     const MessageVector* position1, const MessageVector* impactForce, uint16_t guid2,
                     int32_t health2, const MessageVector* velocity2, const MessageVector* position2)
{
    VehicleImpact impact;
    impact.guid1 = guid1;
    impact.health1 = health1;
    impact.velocity1 = OrZero(velocity1);
    impact.position1 = OrZero(position1);
    impact.impactForce = OrZero(impactForce);
    impact.guid2 = guid2;
    impact.health2 = health2;
    impact.velocity2 = OrZero(velocity2);
    impact.position2 = OrZero(position2);
    return impact;
}

} // namespace

void VlComm::SendMountVehicle(uint16_t mountingGuid, uint16_t vehicleGuid, uint8_t seat)
{
    // Only asks for the seat: nothing is mounted here and the seat number is not checked.
    MountVehicleMessage message(mountingGuid, vehicleGuid, seat);
    Send(message, true);
}

void VlComm::SendDismountVehicle(uint16_t guid, bool bail, bool kick)
{
    // Bail and kick are independent flags passed on as given; with both false this is a plain
    // dismount.
    DismountVehicleMessage message(guid, bail, kick);
    Send(message, true);
}

void VlComm::SendBailVehicle(uint16_t guid)
{
    // Shortcut for SendDismountVehicle with bail set and kick clear, sending the same message
    // type.
    DismountVehicleMessage message(guid, 1, 0);
    Send(message, true);
}

void VlComm::SendMountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, uint16_t carrierGuid,
                                   uint8_t mountPoint)
{
    // The first three arguments are all uint16_t guids, in the order avatar, cargo, carrier. The
    // compiler would accept them in any order, so check it when changing a call.
    MountVehicleCargoMessage message(avatarGuid, cargoGuid, carrierGuid, mountPoint);
    Send(message, true);
}

void VlComm::SendDismountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, bool bail, bool extraFlag,
                                      bool kick)
{
    // The flags go in the order bail, extra, kick; all three are bool here, so a mix-up would
    // compile.
    DismountVehicleCargoMessage message(avatarGuid, cargoGuid, bail, extraFlag, kick);
    Send(message, true);
}

void VlComm::SendBailVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, bool extraFlag)
{
    // Bail is fixed to 1 and kick to 0 as in SendBailVehicle, but the extra flag remains the
    // caller's choice.
    DismountVehicleCargoMessage message(avatarGuid, cargoGuid, 1, extraFlag, 0);
    Send(message, true);
}

void VlComm::SendSetMountAccess(uint16_t vehicleGuid, int32_t access)
{
    // Mount and trunk access travel in one attribute message, and the constant picks which of them
    // the value applies to. The value is not checked here.
    SetAttributeMessage message(vehicleGuid, SetAttributeMessage::kMountAccess, access);
    Send(message, true);
}

void VlComm::SendSetTrunkAccess(uint16_t vehicleGuid, int32_t access)
{
    // Differs from SendSetMountAccess only in the attribute constant.
    SetAttributeMessage message(vehicleGuid, SetAttributeMessage::kTrunkAccess, access);
    Send(message, true);
}

void VlComm::SendAirVehicleImpact(uint16_t guid1, int32_t health1, const MessageVector* velocity1,
                                  const MessageVector* position1, const MessageVector* impactForce,
                                  uint16_t guid2, int32_t health2, const MessageVector* velocity2,
                                  const MessageVector* position2)
{
    // Side 1 is always the first guid given; Impact keeps the caller's order and does not sort the
    // two.
    AirVehicleImpactMessage message(
        Impact(guid1, health1, velocity1, position1, impactForce, guid2, health2, velocity2, position2));
    Send(message, true);
}

void VlComm::SendGroundVehicleImpact(uint16_t guid1, int32_t health1, const MessageVector* velocity1,
                                     const MessageVector* position1, const MessageVector* impactForce,
                                     uint16_t guid2, int32_t health2, const MessageVector* velocity2,
                                     const MessageVector* position2)
{
    // Same packing as the air impact, so a change to Impact affects both messages.
    GroundVehicleImpactMessage message(
        Impact(guid1, health1, velocity1, position1, impactForce, guid2, health2, velocity2, position2));
    Send(message, true);
}

void VlComm::SendDismountBuilding(uint16_t avatarGuid, uint16_t buildingGuid)
{
    // Buildings have their own message, without the bail and kick flags of the vehicle one.
    DismountBuildingMessage message(avatarGuid, buildingGuid);
    Send(message, true);
}

void VlComm::SendDeployRequest(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t argument, int32_t state)
{
    // Argument and state are passed on without being interpreted. Both are int32_t, so their order
    // matters.
    DeployRequestMessage message(avatarGuid, vehicleGuid, argument, state);
    Send(message, true);
}
