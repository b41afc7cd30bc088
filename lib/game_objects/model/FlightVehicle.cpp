// Flight and hover vehicles.
#include "game_objects/model/FlightVehicle.h"

#include "game_objects/model/GameObjectEvent.h"
#include "messages/MessageBitStream.h"

FlightVehicle::~FlightVehicle() = default;

GameObject* FlightVehicle::Create(GameObjectManager& manager, InternedName className, uint16_t guid)
{
    return CreateOfClass<FlightVehicle>(manager, className, guid, "CreateFlightVehicle", Parts::kAll);
}

bool FlightVehicle::IsKindOf(GameObjectTypeId type) const
{
    // The class answers for its own id and passes other ids to the vehicle, so a flight vehicle
    // also counts as whatever Vehicle accepts.
    return type == kGameObjectTypeFlightVehicle || Vehicle::IsKindOf(type);
}

void FlightVehicle::WriteStateToStream(MessageBitStream& stream, bool detailed) const
{
    Vehicle::WriteStateToStream(stream, detailed);
    // The state follows the vehicle's part and travels in its low 8 bits, so it has to lie within
    // 0 to 255: 256 would arrive as 0.
    stream.WriteByteBits(static_cast<uint8_t>(mFlightState & 0xFF), 8);
}

void FlightVehicle::ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    Vehicle::ReadStateFromStream(stream, detailed, isChild);
    // Reading through the setter makes a received state raise the same event as a local change,
    // and a repeated one raises nothing.
    SetFlightState(static_cast<int32_t>(stream.ReadUnsigned(8)));
}

void FlightVehicle::SetFlightState(int32_t state)
{
    if (state == mFlightState)
        return;
    const int32_t previous = mFlightState;
    mFlightState = state;
    // The new state is stored before the event goes out, so a listener that calls GetFlightState
    // already sees it.
    RaiseEvent(StateTransitionEvent(this, kEventFlightStateChanged, state, previous));
}

HoverVehicle::~HoverVehicle() = default;

GameObject* HoverVehicle::Create(GameObjectManager& manager, InternedName className, uint16_t guid)
{
    return CreateOfClass<HoverVehicle>(manager, className, guid, "CreateHoverVehicle",
                                       Parts::kSeatsAndWeapons);
}

bool HoverVehicle::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeHoverVehicle || Vehicle::IsKindOf(type);
}
