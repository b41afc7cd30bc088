// The front end's object services over a real object manager: the key-map manager follows the controlled
// avatar through the manager's events 0 and 22 and leaves no registration behind.
#include "vlclient/frontend/GameObjectServices.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/frontend/KeyMapManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Runs the key-map manager against a real object manager, so that events raised on objects reach
// it through real registrations. The object manager builds its class definitions from a small
// database in memory, and its factory makes this avatar type for "soldier". The test hands control
// from the soldier to the turret and back, destroys the soldier and then the key-map manager.
// After each change it looks at the context and at the number of registrations held.
class Avatar final : public GameObject {
public:
    using GameObject::GameObject;
    bool IsKindOf(GameObjectTypeId type) const override
    {
        return type == kGameObjectTypeAvatar || GameObject::IsKindOf(type);
    }
};

// A manager over a database of two classes: "soldier" (an avatar) and "turret" (generic).
class SmallManager final : public GameObjectManager {
public:
    SmallManager()
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        // Both classes are defined and mDefinitions points at the database before Initialize runs.
        Define("soldier", "avatar");
        Define("turret", "generic");
        mDefinitions = m_database.get();
        Initialize();
        // The pointer names the base class's method, but the call through it is virtual and ends
        // in the override below.
        GetFactory().RegisterPlain<Avatar, GameObjectProperties>(kGameObjectTypeAvatar, "CreateAvatar",
                                                                 &GameObjectManager::GetGameObjectProperties);
    }
    // Shutdown has to run here: the definitions and the database are members of this class and are
    // gone by the time the base destructor runs.
    ~SmallManager() override { Shutdown(); }

    GameObject* CreateLocalGameObject(InternedName className, const Vector3d&, const EulerAngles16&) override
    {
        return CreateGameObject(className, 0, 0);
    }
    GameProperties* GetGlobalProperties(InternedName) override { return nullptr; }
    GameObjectProperties* GetGameObjectProperties(InternedName className) override
    {
        // The lookup itself inserts an empty entry for a new class. An unknown class keeps that
        // empty entry, so the next call searches the database again and returns null again.
        auto& definition = m_definitions[className];
        if (!definition) {
            Resource* resource = m_database->Find(className);
            if (resource == nullptr)
                return nullptr;
            definition = std::make_unique<GameObjectProperties>();
            // The definition gets its identity before its properties are read from the resource.
            // It is held by pointer in the map, so the address returned stays valid as long as the
            // manager lives.
            definition->SetIdentity(this, className, GetClassCode(className));
            LoadObjectProperties(*definition, *resource);
        }
        return definition.get();
    }

private:
    void Define(const char* name, const char* type)
    {
        // The resource has to exist before a property can be added to it. The arguments start with
        // the command's own name, as in a script line.
        m_database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
        m_database->CommandCallback(ResourceDatabase::kAddProperty, {"add_property", name, "type", type});
    }

    std::unique_ptr<ResourceDatabase> m_database;
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_definitions;
};

// The client avatars' part: one fixed stack.
class AvatarServices final : public GameObjectManagerServices {
public:
    using GameObjectManagerServices::GameObjectManagerServices;
    // The span refers to the member vector, so it holds only until the stack is changed.
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return stack; }
    std::vector<int32_t> stack{KeyMapSoldier, KeyMapHud, KeyMapGlobal};
};

TEST(GameObjectServices, KeyMapsFollowTheControlledAvatarThroughTheManager)
{
    testkit::CapturingLogSink log;
    CommandParser parser;
    SmallManager objects;
    AvatarServices services(objects);
    // Held by pointer so that the test can destroy it while the objects and services are still
    // alive.
    auto keyMaps = std::make_unique<KeyMapManager>(KeyMapManagerServices{&services, nullptr});
    keyMaps->StartObserving();

    GameObject* soldier = objects.CreateGameObject(InternedName("soldier"), 5, 0);
    GameObject* turret = objects.CreateGameObject(InternedName("turret"), 6, 0);
    ASSERT_TRUE(soldier && turret);
    int clientToken = 0;
    // Only this address matters: it is what Context() must return. The fixed stack ignores the
    // client object it is asked about.
    soldier->mClientObject = reinterpret_cast<ClientGameObject*>(&clientToken);
    EXPECT_TRUE(services.IsKindOf(soldier, kGameObjectTypeAvatar));
    EXPECT_FALSE(services.IsKindOf(turret, kGameObjectTypeAvatar));
    EXPECT_FALSE(services.IsKindOf(nullptr, kGameObjectTypeGeneric));
    EXPECT_EQ(services.GetClientObject(nullptr), nullptr);

    // The game raises event 0 on the new controlled object, for its observers and every object's.
    soldier->RaiseEvent(ControlledObjectChangedEvent(soldier, nullptr));
    EXPECT_EQ(keyMaps->Context(), soldier->mClientObject);
    EXPECT_EQ(keyMaps->mObservationRecords.size(),
              4u); // event 0 of every object; 13, 21 and 22 of the avatar

    // The turret is no avatar, so the context ends and the soldier's three registrations go; the
    // one for event 0 of every object remains.
    turret->RaiseEvent(ControlledObjectChangedEvent(turret, soldier));
    EXPECT_EQ(keyMaps->Context(), nullptr);
    EXPECT_EQ(keyMaps->mObservationRecords.size(), 1u);

    soldier->RaiseEvent(ControlledObjectChangedEvent(soldier, turret));
    // The soldier is in control again when it is destroyed. After Update the key-map manager must
    // have let go of it by itself, with no event 0 to tell it so.
    objects.DestroyGameObject(soldier, true);
    objects.Update();
    EXPECT_EQ(keyMaps->Context(), nullptr);
    EXPECT_EQ(keyMaps->mObservationRecords.size(), 1u);

    keyMaps.reset();
    turret->RaiseEvent(ControlledObjectChangedEvent(turret, nullptr)); // nobody left to hear it
}

} // namespace
