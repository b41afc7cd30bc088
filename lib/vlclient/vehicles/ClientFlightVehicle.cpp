// The client flight vehicle: construction, set-up, the flight events, the per-frame update and destruction.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/FlightVehicle.h"
#include "vlclient/vehicles/LaunchEffectSequencer.h"

#include <new>

ClientGameObject* ClientFlightVehicle::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientFlightVehicle(generic, record);
}

ClientFlightVehicle::ClientFlightVehicle(GameObject* generic, ClientGameObjectProperties* record)
    : ClientVehicle(generic, record),
      m_momentumHistory(kHistoryLength),
      m_flightDefinition(dynamic_cast<const ClientFlightVehicleProperties*>(GetVehicleDefinition()))
{
}

ClientFlightVehicle::~ClientFlightVehicle() = default;

FlightVehicle* ClientFlightVehicle::GetFlightVehicle()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeFlightVehicle) ? static_cast<FlightVehicle*>(generic)
                                                                                  : nullptr;
}

int32_t ClientFlightVehicle::GetTypeIndex() { return GetVehicleKind(); }

int32_t ClientFlightVehicle::GetCurrentFlightState()
{
    FlightVehicle* flight = GetFlightVehicle();
    return flight != nullptr ? flight->GetFlightState() : kStateGrounded;
}

float ClientFlightVehicle::GetVmax()
{
    return m_flightDefinition != nullptr ? m_flightDefinition->maxspeed * kKmhToMs : 0.0f;
}

void ClientFlightVehicle::SetFlightState(int32_t state)
{
    if (FlightVehicle* flight = GetFlightVehicle())
        flight->SetFlightState(state);
}

bool ClientFlightVehicle::Initialize() { return ClientVehicle::Initialize(); }

void ClientFlightVehicle::NotifyObjectChanged(const GameObjectEvent& event) { ClientVehicle::NotifyObjectChanged(event); }

void ClientFlightVehicle::Update(float seconds) { ClientVehicle::Update(seconds); }

void ClientFlightVehicle::CreatePhysics() { ClientVehicle::CreatePhysics(); }

bool ClientFlightVehicle::HasPhysics() { return ClientVehicle::HasPhysics(); }

bool ClientFlightVehicle::KeepsSpherePackInParent() { return ClientVehicle::KeepsSpherePackInParent(); }

float ClientFlightVehicle::GetFlightTopSpeed() { return 0.0f; }

float ClientFlightVehicle::GetFlightMaxHeight() { return 0.0f; }
