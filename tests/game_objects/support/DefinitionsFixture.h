// A "game_objects" resource database for tests, built with the database's own add_resource,
// set_resource_parent and add_property commands or loaded from a compiled file, and the definitions filled
// from it.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "utils/CommandParser.h"
#include "utils/ResourceDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace testkit {

class AdbWriter;

class DefinitionsFixture {
public:
    // An empty database, filled by Define and Set.
    DefinitionsFixture();
    // The database of a compiled file; its sections load on demand, as the game's do.
    explicit DefinitionsFixture(const AdbWriter& compiled);
    ~DefinitionsFixture();

    // add_resource: starts (or empties) a resource, which the next Set calls fill; with a parent,
    // set_resource_parent.
    DefinitionsFixture& Define(const std::string& name, const std::string& parent = "");
    // add_property on the current resource, the value's words split at spaces (an empty text gives none).
    DefinitionsFixture& Set(const std::string& key, const std::string& words = "");
    // add_property with ready words, which may hold spaces or be empty.
    DefinitionsFixture& SetWords(const std::string& key, const std::vector<std::string>& words);

    ResourceDatabase& Database() { return *m_database; }
    // The resource, loaded on demand; null when the database has none of that name.
    Resource* Find(const std::string& name);

    // A definition of class T filled from the named resource's chain, as the object manager fills one: a
    // game-object definition first gets its identity (no owner, the given class code). Null when there is
    // no such resource.
    template <class T> std::unique_ptr<T> Load(const std::string& name, int32_t classCode = 0)
    {
        Resource* resource = Find(name);
        if (resource == nullptr)
            return nullptr;
        auto definition = std::make_unique<T>();
        if constexpr (std::is_base_of_v<GameObjectProperties, T>)
            static_cast<GameObjectProperties&>(*definition).SetIdentity(nullptr, resource->Name(), classCode);
        LoadObjectProperties(*definition, *resource);
        return definition;
    }

private:
    void Command(ResourceDatabase::Command command, std::vector<std::string> args);

    CommandParser m_parser; // the database's commands and compiled sections run through it
    std::unique_ptr<ResourceDatabase> m_database;
    std::string m_current;
};

} // namespace testkit
