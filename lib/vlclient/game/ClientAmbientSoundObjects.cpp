// The map sounds' proximity query over the client objects.
#include "vlclient/game/ClientAmbientSoundObjects.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Proximity.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <string>

// Turns a range search over the client objects into plain sound descriptions that no longer refer
// to those objects. CollectNear fetches the manager through the stored function, searches around
// the centre and fills one entry per usable hit: guid and position come from the game object, the
// sound's name, ranges, volume and indoor test from the properties record.
ClientAmbientSoundObjects::ClientAmbientSoundObjects(std::function<ClientGameObjectManager*()> objects)
    : m_objects(std::move(objects))
{
}

void ClientAmbientSoundObjects::CollectNear(const Vector3d& centre, float radius,
                                            std::vector<AmbientSoundObject>& out)
{
    ClientGameObjectManager* manager = m_objects ? m_objects() : nullptr;
    if (manager == nullptr)
        return;
    std::vector<ClientGameObject*> found;
    manager->FindObjectsInRange(centre, radius, kProximityExtra, found);
    for (ClientGameObject* object : found) {
        GameObject* generic = object->GetGameObject();
        const ClientGameObjectProperties* record = object->GetProperties();
        // Both halves are needed to fill an entry, so a hit lacking either is passed over.
        if (generic == nullptr || record == nullptr)
            continue;
        AmbientSoundObject sound;
        sound.guid = generic->GetGuid();
        sound.position = generic->mPosition;
        sound.outside = object->IsOutside();
        const std::string name = record->ambient_sound.Text();
        // "null" is the definitions' word for no sound.
        if (name != "null")
            sound.soundName = name;
        sound.minRange = record->ambient_sound_minrange;
        sound.maxRange = record->ambient_sound_maxrange;
        sound.volume = record->ambient_sound_volume;
        sound.indoorTest =
            record->HasClientFlag(ClientGameObjectProperties::kClientFlagAmbientSoundIndoorTest);
        // Entries are appended and the list isn't cleared first, so whatever the caller already
        // had in it stays.
        out.push_back(std::move(sound));
    }
}
