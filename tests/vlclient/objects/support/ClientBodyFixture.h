// Generic objects of the object model made from test definitions, each with a base client object as its
// listener and client object and with its own client definition record, over the recording host.
#pragma once

#include "FakeClientObjectHost.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "vlclient/objects/ClientGameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

// A base client object whose mesh and effect-package lists the test sets.
class BodiedClientObject : public ClientGameObject {
public:
    using ClientGameObject::CircleEffect;
    using ClientGameObject::ClientGameObject;
    using ClientGameObject::HintEffect;

    void GiveMeshes(std::vector<EngineHandle*> meshes)
    {
        SetMeshList(std::make_unique<std::vector<EngineHandle*>>(std::move(meshes)));
    }
    void GiveEffectPackages(std::vector<EngineHandle*> packages)
    {
        SetEffectPackageList(std::make_unique<std::vector<EngineHandle*>>(std::move(packages)));
    }
};

class ClientBodyFixture {
public:
    // The plain class "thing"; the test defines its own before the first Make.
    ClientBodyFixture() { definitions.Define("thing").Set("type", "generic"); }
    ~ClientBodyFixture() { DropAll(); }

    // Deletes the client object; its generic object forgets it and the links the test made.
    void Drop(ClientGameObject& client)
    {
        for (auto it = clients.begin(); it != clients.end(); ++it)
            if (it->get() == &client) {
                std::unique_ptr<BodiedClientObject> dropped = std::move(*it);
                clients.erase(it);
                GameObject* generic = dropped->GetGameObject();
                dropped.reset();
                if (generic != nullptr)
                    Forget(*generic);
                return;
            }
    }
    // Client objects go before their generic objects.
    void DropAll()
    {
        while (!clients.empty())
            Drop(*clients.back());
    }

    BodiedClientObject& Make(const std::string& className)
    {
        if (manager == nullptr)
            manager = std::make_unique<TestObjectManager>(definitions.Database(), true);
        GameObject* generic = manager->CreateGameObject(InternedName(className.c_str()), NextGuid(), 0);
        records.push_back(definitions.Load<ClientGameObjectProperties>(className));
        clients.push_back(std::make_unique<BodiedClientObject>(generic, records.back().get()));
        BodiedClientObject& client = *clients.back();
        if (generic != nullptr) {
            generic->mClientListener = &client;
            generic->mClientObject = &client;
        }
        return client;
    }
    // The child in the parent's next slot, by hand (no events); Forget undoes it.
    static void Adopt(ClientGameObject& parent, ClientGameObject& child)
    {
        parent.GetGameObject()->mChildren.push_back(child.GetGameObject());
        child.GetGameObject()->mParent = parent.GetGameObject();
    }
    static void Forget(GameObject& generic)
    {
        generic.mClientListener = nullptr;
        generic.mClientObject = nullptr;
        generic.mChildren.clear();
        generic.mParent = nullptr;
    }
    EngineHandle* Handle(const std::string& name) { return host.engine.Handle(name); }
    std::vector<std::string>& Journal() { return host.journal; }

    FakeClientObjectHost host;
    DefinitionsFixture definitions;
    std::unique_ptr<TestObjectManager> manager;
    std::vector<std::unique_ptr<ClientGameObjectProperties>> records;
    std::vector<std::unique_ptr<BodiedClientObject>> clients;

private:
    uint16_t NextGuid() { return static_cast<uint16_t>(records.size() + 1); }
};

} // namespace testkit
