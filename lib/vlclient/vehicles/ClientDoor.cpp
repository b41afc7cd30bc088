// The door's client object.
#include "vlclient/vehicles/ClientDoor.h"

#include "game_objects/definitions/ClientDoorProperties.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/vehicles/PlacedObjectSounds.h"

// Each event goes through the base object first; only door opened and closed events are then
// turned into a mesh state change and one matching sound at the door's centre. The record is kept
// as a plain pointer, so it must outlive the door.
ClientDoor::ClientDoor(GameObject* generic, ClientDoorProperties* record)
    : ClientMapObject(generic, record), m_definition(record)
{
}

void ClientDoor::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    if (event.id != kEventDoorOpened && event.id != kEventDoorClosed)
        return;
    const bool opened = event.id == kEventDoorOpened;
    SetMeshStateOpen(opened);
    static const ClientDoorProperties kDefaults;
    // One shared default definition stands in for a null record, so the sound choice below needs
    // no null test.
    const ClientDoorProperties& definition = m_definition != nullptr ? *m_definition : kDefaults;
    const SoundRecord& sound = opened ? definition.open_sound : definition.close_sound;
    Vector3d centre;
    GetCenterPoint(centre);
    PlayPlacedObjectSound(sound.name, centre, sound.range, sound.volume);
}
