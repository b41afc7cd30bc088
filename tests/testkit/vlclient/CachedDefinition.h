// The test object managers' definition lookup: a class's record read once from the definition database,
// given its identity, and kept by name.
#pragma once

#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/InternedName.h"
#include "utils/ResourceDatabase.h"

#include <map>
#include <memory>
#include <type_traits>

namespace testkit {

template <class T>
T* CachedDefinition(std::map<InternedName, std::unique_ptr<T>>& cache, GameObjectManager& manager,
                    ResourceDatabase* definitions, InternedName name)
{
    const auto cached = cache.find(name);
    if (cached != cache.end())
        return cached->second.get();
    Resource* resource = definitions != nullptr ? definitions->Find(name) : nullptr;
    if (resource == nullptr)
        return nullptr;
    auto definition = std::make_unique<T>();
    if constexpr (std::is_base_of_v<GameObjectProperties, T>)
        static_cast<GameObjectProperties&>(*definition)
            .SetIdentity(&manager, resource->Name(), manager.GetClassCode(resource->Name()));
    LoadObjectProperties(*definition, *resource);
    return cache.emplace(name, std::move(definition)).first->second.get();
}

} // namespace testkit
