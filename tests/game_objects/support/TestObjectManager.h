// An object manager over a test definitions database: definitions cached by name and filled from their
// resource chains, local objects at the lowest free guid, and a client listener given to every object made.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/model/GameObjectManager.h"

#include <map>
#include <memory>

class GameObjectListener;
class ResourceDatabase;

namespace testkit {

class TestObjectManager : public GameObjectManager {
public:
    // Initialized over the database, which outlives the manager.
    explicit TestObjectManager(ResourceDatabase& definitions);
    // Shuts down, deleting every object.
    ~TestObjectManager() override;

    GameObject* CreateLocalGameObject(InternedName className, const Vector3d& position,
                                      const EulerAngles16& orientation) override;
    // The base creation; then the listener, when one is set, becomes the new object's client listener.
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t creationTag) override;
    GameProperties* GetGlobalProperties(InternedName name) override;
    GameObjectProperties* GetGameObjectProperties(InternedName className) override;
    void ReleaseClientObject(ClientGameObject* clientObject) override;

    // Creation by class name text.
    GameObject* Create(const char* className, uint16_t guid, uintptr_t creationTag = 0)
    {
        return CreateGameObject(InternedName(className), guid, creationTag);
    }

    GameObjectListener* listener = nullptr;
    // How many client objects (null ones too) deletion handed back.
    int releasedClientObjects = 0;

private:
    // The definition of class T for the name, made and filled on the first request; null without a resource.
    template <class T> T* Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name);

    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_gameObjectDefinitions;
    std::map<InternedName, std::unique_ptr<GameProperties>> m_globalDefinitions;
};

} // namespace testkit
