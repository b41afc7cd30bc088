// Client objects over bare generic objects of one plain definition, and a client object manager with no
// classes of its own, for the tests of what the base client object and the manager do alike.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "testkit/vlclient/StillClientObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <memory>
#include <vector>

namespace testkit {

// A still client object that counts its frames and drawings and may decline further updates.
class CountingClientObject : public StillClientObject {
public:
    using ClientGameObject::Update;
    using StillClientObject::StillClientObject;
    void Update(float seconds) override
    {
        ClientGameObject::Update(seconds);
        ++frames;
        lastSeconds = seconds;
    }
    bool WantsUpdate() override { return wantsUpdate; }
    void Render(const RenderContext&) override { ++renders; }
    void RenderDebug(const RenderContext&) override { ++debugRenders; }

    int frames = 0;
    int renders = 0;
    int debugRenders = 0;
    float lastSeconds = 0.0f;
    bool wantsUpdate = true;
};

// The manager's own bookkeeping only: no definitions, no objects of its own making.
class BareClientObjectManager final : public ClientGameObjectManager {
public:
    GameObject* CreateLocalGameObject(InternedName, const Vector3d&, const EulerAngles16&) override
    {
        return nullptr;
    }
    GameProperties* GetGlobalProperties(InternedName) override { return nullptr; }
    GameObjectProperties* GetGameObjectProperties(InternedName) override { return nullptr; }
    void Update(float) override {}
    void RemoveObject(GameObject*, bool) override {}
};

// Generic objects of one definition, each with its counting client object.
class ClientObjectsFixture {
public:
    CountingClientObject& Make()
    {
        m_generic.push_back(
            std::make_unique<GameObject>(&m_definition, static_cast<uint16_t>(m_generic.size() + 1)));
        m_clients.push_back(std::make_unique<CountingClientObject>(m_generic.back().get()));
        return *m_clients.back();
    }
    CountingClientObject& Client(size_t index) { return *m_clients[index]; }
    GameObject& Generic(size_t index) { return *m_generic[index]; }

private:
    GameObjectProperties m_definition;
    std::vector<std::unique_ptr<GameObject>> m_generic;
    std::vector<std::unique_ptr<CountingClientObject>> m_clients;
};

} // namespace testkit
