// The test object manager's definitions and objects.
#include "support/TestObjectManager.h"

#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"

#include <type_traits>

namespace testkit {

// Binds the manager to a definitions database, creates objects with the test's listener attached,
// and builds property definitions on demand. A property request goes through Lookup, which serves
// the cached definition or makes one from the named resource. Local creation picks a guid and then
// takes the same path as creation with a given guid, so both attach the listener.
TestObjectManager::TestObjectManager(ResourceDatabase& definitions)
{
    mDefinitions = &definitions;
    Initialize();
}

TestObjectManager::~TestObjectManager()
{
    Shutdown();
}

GameObject* TestObjectManager::CreateLocalGameObject(InternedName className, const Vector3d& position,
                                                     const EulerAngles16& orientation)
{
    // Guid 0 is never tried. The first free guid settles the result: if creation fails there, null
    // is returned and no further guid is tried.
    for (size_t guid = 1; guid < ObjectGuidTable::kSize; ++guid) {
        if (GetObject(static_cast<uint16_t>(guid)) != nullptr)
            continue;
        GameObject* object = CreateGameObject(className, static_cast<uint16_t>(guid), 0);
        if (object != nullptr) {
            object->SetPosition(position);
            object->SetOrientation(orientation);
        }
        return object;
    }
    return nullptr;
}

GameObject* TestObjectManager::CreateGameObject(InternedName className, uint16_t guid, uintptr_t creationTag)
{
    GameObject* object = GameObjectManager::CreateGameObject(className, guid, creationTag);
    if (object != nullptr)
        object->mClientListener = listener;
    return object;
}

template <class T>
T* TestObjectManager::Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name)
{
    const auto cached = cache.find(name);
    if (cached != cache.end())
        return cached->second.get();
    Resource* resource = mDefinitions->Find(name);
    if (resource == nullptr)
        return nullptr;
    auto definition = std::make_unique<T>();
    // Only types derived from GameObjectProperties have an identity to set; for the others this
    // call isn't compiled.
    if constexpr (std::is_base_of_v<GameObjectProperties, T>)
        definition->SetIdentity(this, resource->Name(), GetClassCode(resource->Name()));
    LoadObjectProperties(*definition, *resource);
    // The cache owns the definition. Map nodes don't move, so the returned pointer stays good as
    // more are added.
    return cache.emplace(name, std::move(definition)).first->second.get();
}

GameProperties* TestObjectManager::GetGlobalProperties(InternedName name)
{
    return Lookup(m_globalDefinitions, name);
}

GameObjectProperties* TestObjectManager::GetGameObjectProperties(InternedName className)
{
    return Lookup(m_gameObjectDefinitions, className);
}

void TestObjectManager::ReleaseClientObject(ClientGameObject*)
{
    ++releasedClientObjects;
}

} // namespace testkit
