// The client seat's hold for a dismount animation.
#include "vlclient/vehicles/ClientVehicleSeat.h"

#include "vlclient/objects/ClientAvatarHost.h"

#include <cmath>

ClientVehicleSeat::ClientVehicleSeat(const VehicleSeatProperties* properties) : VehicleSeat(properties)
{
    mClientData = this;
}

ClientVehicleSeat::~ClientVehicleSeat()
{
    // Of() returns null for this seat from here on, instead of a pointer to a destroyed object.
    mClientData = nullptr;
}

void ClientVehicleSeat::HoldForAnimation(float seconds)
{
    EventScheduler* scheduler = ClientAvatarHost::Get().GetScheduler();
    if (scheduler == nullptr)
        return;
    CancelAll();
    m_ready = 0;
    const float milliseconds = std::isfinite(seconds) ? std::round(seconds * 1000.0f) : 0.0f;
    // 1.5 seconds gives 1500; zero, negative, infinite or NaN input gives a delay of 0. The cap of
    // 4.0e9 keeps the cast within uint32_t.
    const uint32_t delay = milliseconds > 0.0f ? static_cast<uint32_t>(std::fmin(milliseconds, 4.0e9f)) : 0;
    // Without a scheduled event nothing would end the hold, so a failed call frees the seat at
    // once.
    if (scheduler->Schedule(kReadyEvent, delay, 0, 0, nullptr, this) == nullptr)
        m_ready = 1;
}

bool ClientVehicleSeat::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    if (event != nullptr && event->GetId() == kReadyEvent)
        m_ready = 1;
    return true;
}

ClientVehicleSeat* ClientVehicleSeat::Of(VehicleSeat* seat)
{
    // The cast is unchecked: the slot must hold null or a ClientVehicleSeat.
    return seat != nullptr ? static_cast<ClientVehicleSeat*>(seat->mClientData) : nullptr;
}
