// The vehicle classes that add to the vehicle: flight vehicles with their flight state, and hover vehicles.
#pragma once

#include "game_objects/model/Vehicle.h"

#include <cstdint>

class FlightVehicle : public Vehicle {
public:
    using Vehicle::Vehicle;
    ~FlightVehicle() override;

    // The factory's creator: seats, weapon, cargo and equipment points and zones.
    static GameObject* Create(GameObjectManager& manager, InternedName className, uint16_t guid);

    // True for 0, 3 and 4.
    bool IsKindOf(GameObjectTypeId type) const override;
    // The vehicle's state, then the flight state in 8 bits.
    void WriteStateToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;
    // A new value raises event 120 {new, previous}.
    virtual void SetFlightState(int32_t state);
    int32_t GetFlightState() const { return mFlightState; }

private:
    int32_t mFlightState = 0;
};

class HoverVehicle : public Vehicle {
public:
    using Vehicle::Vehicle;
    ~HoverVehicle() override;

    // The factory's creator: seats, weapon mount points and mount zones only.
    static GameObject* Create(GameObjectManager& manager, InternedName className, uint16_t guid);

    // True for 0, 3 and 27.
    bool IsKindOf(GameObjectTypeId type) const override;
};
