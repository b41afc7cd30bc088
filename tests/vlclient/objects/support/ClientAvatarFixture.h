// Client avatars around generic avatars of the object model, made from test definitions over the recording
// hosts: a TR soldier class with light and heavy armour, and the avatar's own fields open to the test.
#pragma once

#include "FakeClientAvatarHost.h"
#include "FakeClientObjectHost.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

// A client avatar whose fields and steps the test reaches.
class OpenClientAvatar : public ClientAvatar {
public:
    using ClientAvatar::ClientAvatar;
    using ClientAvatar::m_animationSystem;
    using ClientAvatar::m_armourPieceMeshes;
    using ClientAvatar::m_armsTemplate;
    using ClientAvatar::m_bipBone;
    using ClientAvatar::m_bailEffect;
    using ClientAvatar::m_bailLandingState;
    using ClientAvatar::m_currentAnimation;
    using ClientAvatar::m_currentHolster;
    using ClientAvatar::m_deathView;
    using ClientAvatar::m_deathViewTimes;
    using ClientAvatar::m_lastRequestedAction;
    using ClientAvatar::m_desiredHeldWeaponHolster;
    using ClientAvatar::m_desiredAnimation;
    using ClientAvatar::m_headJoint;
    using ClientAvatar::m_headJointPosition;
    using ClientAvatar::m_headMesh;
    using ClientAvatar::m_moveKeys;
    using ClientAvatar::m_pendingPosition;
    using ClientAvatar::m_rootModel;
    using ClientAvatar::m_seatAnimationSystem;
    using ClientAvatar::m_shieldAlpha;
    using ClientAvatar::m_shieldMesh;
    using ClientAvatar::m_specialState;
    using ClientAvatar::m_wakeEffect;
    using ClientAvatar::m_pathBackwards;

    // The vector is moved to the heap and its ownership passes to the client object, but the
    // handles in it remain plain pointers that this call neither copies nor frees.
    void GivePackages(std::vector<EngineHandle*> packages)
    {
        SetEffectPackageList(std::make_unique<std::vector<EngineHandle*>>(std::move(packages)));
    }
    void GiveMeshes(std::vector<EngineHandle*> meshes)
    {
        SetMeshList(std::make_unique<std::vector<EngineHandle*>>(std::move(meshes)));
    }
};

// Each client avatar is tied to its generic object by raw pointers both ways, so making, dropping
// and tearing down all keep the two sides in step.
class ClientAvatarFixture {
public:
    // Classes are defined here while the manager is still null. A derived fixture can add its own
    // in its constructor, since the manager is first made in Create.
    ClientAvatarFixture()
    {
        EngineSinTable::Build();
        definitions.Define("trmdef")
            .Set("type", "avatar")
            .Set("invalid_position_cookies", "lift_shaft Barrier");
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6");
        definitions.Define("trhev_antipersonnel").Set("armortype", "heavy");
        definitions.Define("frag").Set("type", "hand_grenade");
        definitions.Define("pistol").Set("type", "weapon");
        definitions.Define("buggy").Set("type", "vehicle");
        definitions.Define("flyer").Set("type", "flightvehicle");
        definitions.Define("range_magnifier");
        definitions.Define("audio_amplifier");
    }
    // Client avatars go before their generic objects, which forget them first.
    ~ClientAvatarFixture()
    {
        // The generic objects outlive this loop and hold raw pointers to the clients, so both
        // pointers are cleared before the clients are destroyed.
        for (auto& client : avatars)
            if (GameObject* generic = client->GetGameObject()) {
                generic->mClientListener = nullptr;
                generic->mClientObject = nullptr;
            }
        avatars.clear();
        // Resetting the manager here, rather than leaving it to member destruction, makes it go
        // before the definition records.
        manager.reset();
    }

    // A client avatar of a new generic avatar of the class, its listener and client object.
    OpenClientAvatar& Make(const char* className = "trmdef")
    {
        GameObject* generic = Create(className);
        // The client gets a raw pointer to this record, so the record is stored first. Growth of
        // the vector moves only the owning pointers, and the record's address holds.
        records.push_back(definitions.Load<ClientAvatarProperties>(className));
        avatars.push_back(std::make_unique<OpenClientAvatar>(generic, records.back().get()));
        OpenClientAvatar& client = *avatars.back();
        // The generic object is used without a null check, so the class name must be one the
        // manager can create.
        generic->mClientListener = &client;
        generic->mClientObject = &client;
        return client;
    }
    // A generic object of the class with no client object.
    GameObject* Create(const char* className)
    {
        if (manager == nullptr)
            manager = std::make_unique<TestObjectManager>(definitions.Database(), true);
        // The counter is raised before use, so the first object gets 1 and the next 2, whether it
        // comes from Make or from a direct call.
        return manager->CreateGameObject(InternedName(className), ++m_guid, 0);
    }
    static Avatar& AvatarOf(ClientAvatar& client) { return *client.GetAvatar(); }
    // Deletes the client avatar; its generic object forgets it.
    void Drop(ClientAvatar& client)
    {
        // The client is found by address, and one that is not in the list is left alone. After a
        // match the caller's reference is dead, while the generic object and the definition record
        // remain.
        for (auto it = avatars.begin(); it != avatars.end(); ++it)
            if (it->get() == &client) {
                if (GameObject* generic = client.GetGameObject()) {
                    generic->mClientListener = nullptr;
                    generic->mClientObject = nullptr;
                }
                avatars.erase(it);
                // The erase invalidates the iterator, so the loop must end here.
                return;
            }
    }
    EngineHandle* Handle(const std::string& name) { return host.engine.Handle(name); }
    std::vector<std::string>& Journal() { return host.journal; }

    FakeClientObjectHost host;
    // This refers into the host, which therefore has to be declared above it.
    std::vector<std::string>& journal = host.journal;
    FakeClientAvatarHost avatarHost;
    DefinitionsFixture definitions;
    std::unique_ptr<TestObjectManager> manager;
    // Records stay until the fixture ends, even for dropped avatars, so after a Drop their indexes
    // may no longer match those of the avatars.
    std::vector<std::unique_ptr<ClientAvatarProperties>> records;
    std::vector<std::unique_ptr<OpenClientAvatar>> avatars;

private:
    uint16_t m_guid = 0;
};

} // namespace testkit
