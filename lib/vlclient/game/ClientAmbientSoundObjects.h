// The nearby objects that name an ambient sound, found by the object manager's range search over the sphere
// packs that carry the ambient-sound flag, with the values their client definitions give.
#pragma once

#include "vlclient/game/MapSounds.h"

#include <functional>

class ClientGameObjectManager;

class ClientAmbientSoundObjects final : public AmbientSoundObjects {
public:
    // The manager is asked for at each query (null: nothing is found).
    explicit ClientAmbientSoundObjects(std::function<ClientGameObjectManager*()> objects);

    void CollectNear(const Vector3d& centre, float radius, std::vector<AmbientSoundObject>& out) override;

private:
    std::function<ClientGameObjectManager*()> m_objects;
};
