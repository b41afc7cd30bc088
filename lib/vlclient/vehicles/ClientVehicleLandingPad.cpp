// The vehicle landing pad's client object.
#include "vlclient/vehicles/ClientVehicleLandingPad.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

// Sets the surface type of two named materials and then observes one event through the game
// object's manager until it arrives. Initialize starts the observation, NotifyObjectChanged ends
// it when the event comes, and the destructor ends it otherwise; m_waiting tells whether it is
// still running.
ClientVehicleLandingPad::ClientVehicleLandingPad(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
}

ClientVehicleLandingPad::~ClientVehicleLandingPad()
{
    // The manager was given this object as an observer, so it has to be withdrawn before the
    // object goes.
    StopWaiting();
}

bool ClientVehicleLandingPad::Initialize()
{
    const bool initialized = ClientMapObject::Initialize();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (const char* name : {"landing_pad", "landing_platform+null"}) {
        EngineHandle* material = engine.FindMaterial(InternedName(name));
        if (material != nullptr && engine.GetSurfaceType(material) != kLandingSurface)
            engine.SetSurfaceType(material, kLandingSurface);
    }
    GameObject* generic = GetGameObject();
    // The m_waiting test keeps a repeated Initialize from registering the pad twice.
    if (!m_waiting && generic != nullptr && generic->mManager != nullptr)
        m_waiting = generic->mManager->StartObservingEvent(this, kEventMapObjectsLoaded);
    return initialized;
}

void ClientVehicleLandingPad::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    if (event.id == kEventMapObjectsLoaded)
        StopWaiting();
}

void ClientVehicleLandingPad::StopWaiting()
{
    GameObject* generic = GetGameObject();
    if (m_waiting && generic != nullptr && generic->mManager != nullptr)
        generic->mManager->StopObservingEvent(this, kEventMapObjectsLoaded);
    m_waiting = false;
}
