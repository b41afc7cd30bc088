// The client's seat of a vehicle: the generic seat with the ready mark that a dismount animation holds.
#pragma once

#include "game_objects/model/VehicleSeat.h"
#include "utils/EventScheduler.h"

#include <cstdint>

// Made by the client object manager for every "mountpoint" entry of a vehicle class; the seat's client slot
// points back at it. A seat that is not ready counts as busy for the avatar's use request and the vehicle's
// seat logic.
class ClientVehicleSeat : public VehicleSeat, public EventOwner {
public:
    // The id of the scheduled event that makes the seat ready again.
    static constexpr int32_t kReadyEvent = 1;

    explicit ClientVehicleSeat(const VehicleSeatProperties* properties);
    ~ClientVehicleSeat() override;

    // Keeps the seat busy for the seconds (rounded to milliseconds) of an occupant's dismount animation. A
    // pending hold is cancelled first, so a shorter earlier hold cannot free the seat mid-animation. Nothing
    // happens without the game's scheduler.
    void HoldForAnimation(float seconds);
    bool IsReady() const { return m_ready != 0; }

    // The ready event sets the mark again.
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    // The client seat of a generic seat, or null for a seat the client did not make.
    static ClientVehicleSeat* Of(VehicleSeat* seat);

private:
    uint8_t m_ready = 1;
};
