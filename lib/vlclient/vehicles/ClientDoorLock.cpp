// The door lock's client object.
#include "vlclient/vehicles/ClientDoorLock.h"

#include "game_objects/model/GameObject.h"
#include "vlclient/vehicles/PlacedObjectSounds.h"

namespace {

// Door events pass through the base object, then set the mesh state and play one fixed sound, the
// same pair for every lock, since no definition is consulted here.
constexpr const char* kOpenSound = "facility_door_interior_open.wav";
constexpr const char* kCloseSound = "facility_door_interior_close.wav";
constexpr float kSoundRange = 25.0f;
constexpr float kSoundVolume = 0.6f;

} // namespace

void ClientDoorLock::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    if (event.id != kEventDoorOpened && event.id != kEventDoorClosed)
        return;
    const bool opened = event.id == kEventDoorOpened;
    SetMeshStateOpen(opened);
    // The mesh has already switched by now; without a generic object only the sound is skipped,
    // for want of a position.
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    PlayPlacedObjectSound(InternedName(opened ? kOpenSound : kCloseSound), generic->mPosition, Vector3d{},
                          kSoundRange, kSoundVolume);
}
