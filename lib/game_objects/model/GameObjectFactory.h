// The table of object classes by type code: what the object manager builds for a class whose definition
// names that type. Each class registers its creator here.
#pragma once

#include "game_objects/model/GameObjectTypes.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <functional>
#include <new>

class GameObject;
class GameObjectManager;

class GameObjectFactory {
public:
    // Builds the object of a class, or logs why it could not and returns null.
    using Creator =
        std::function<GameObject*(GameObjectManager& manager, InternedName className, uint16_t guid)>;

    // The classes of the object model.
    static GameObjectFactory Standard();

    // Binds a creatable code (IsCreatableType) to its creator, replacing an earlier one; false for any other
    // code.
    bool Register(GameObjectTypeId code, Creator creator);
    // A class built as T (definition, guid) from the definition that the manager's lookup finds for the class
    // name. source names the factory in the log lines: "Could not locate properties for class '%s'" without
    // a definition, "Memory allocation failed for class '%s'" when the object can't be allocated.
    template <class T, class Properties>
    bool RegisterPlain(GameObjectTypeId code, const char* source,
                       Properties* (GameObjectManager::*lookup)(InternedName className));

    bool Has(GameObjectTypeId code) const
    {
        return IsCreatableType(code) && static_cast<bool>(m_creators[code]);
    }
    // The object of the code's creator; null when the code has none or the creator failed.
    GameObject* Create(GameObjectTypeId code, GameObjectManager& manager, InternedName className,
                       uint16_t guid) const;

private:
    static void LogMissingDefinition(const char* source, InternedName className);
    static void LogAllocationFailure(const char* source, InternedName className);

    std::array<Creator, kGameObjectTypeListCount> m_creators;
};

template <class T, class Properties>
bool GameObjectFactory::RegisterPlain(GameObjectTypeId code, const char* source,
                                      Properties* (GameObjectManager::*lookup)(InternedName className))
{
    return Register(
        code,
        [source, lookup](GameObjectManager& manager, InternedName className, uint16_t guid) -> GameObject* {
            Properties* properties = (manager.*lookup)(className);
            if (properties == nullptr) {
                LogMissingDefinition(source, className);
                return nullptr;
            }
            T* object = new (std::nothrow) T(properties, guid);
            if (object == nullptr)
                LogAllocationFailure(source, className);
            return object;
        });
}
