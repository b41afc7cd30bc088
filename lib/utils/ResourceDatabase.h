// A database of named resources with single inheritance, filled by the "add_resource",
// "set_resource_parent" and "add_property" commands, which normally come on demand from the compiled
// database file named after it with ".adb" appended.
#pragma once

#include "utils/AsciiDatabaseReader.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"
#include "utils/Resource.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class FileBuffer;

class ResourceDatabase : public CommandHandler {
public:
    // Command ids.
    enum Command {
        kAddResource = 0,
        kSetResourceParent = 1,
        kAddProperty = 2,
    };

    // Parents not yet known are loaded from the compiled file while a resource loads, each inside the
    // other; a chain deeper than this is left without its further parents.
    static constexpr int kMaxParentLoadDepth = 64;

    // Registers the three commands (only the first database created receives them, since a token is
    // registered once) and loads the compiled file "<name>.adb" through the file database.
    explicit ResourceDatabase(InternedName name);
    // As above, with the compiled file already in memory.
    ResourceDatabase(InternedName name, FileBuffer& compiled);
    ~ResourceDatabase() override;

    // The resource of that name; one not yet known is loaded from its section of the compiled file, and
    // becomes the current resource then. Null when it is still unknown.
    Resource* Find(InternedName name);
    // Runs every section of the compiled file; returns the number of sections.
    int LoadAll();
    // Appends the name of every resource held that has the property, itself or through its parents, in
    // the order the resources were created; returns the number appended.
    size_t FindResourcesWithProperty(InternedName property, std::vector<InternedName>& names) const;
    // Find, then Resource::GetProperty; false when the resource is unknown.
    bool GetResourceProperty(InternedName resource, InternedName property, InternedName& value);

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    InternedName Name() const { return m_name; }
    // The resource that "set_resource_parent" and "add_property" act on; null before the first
    // "add_resource".
    Resource* CurrentResource() const { return m_current; }
    // The resources held, in the order they were created.
    const std::vector<Resource*>& Resources() const { return m_order; }
    const AsciiDatabaseReader& Reader() const { return *m_reader; }
    // Whether a resource already held was defined again (its contents changed under the readers) since the
    // last call; the flag is cleared. Loading a resource for the first time changes nothing.
    bool TakeContentsChanged();

private:
    void RegisterCommands();
    void AddResource(InternedName name);
    void SetResourceParent(InternedName parent);
    Resource* Lookup(InternedName name) const;

    InternedName m_name;
    std::unordered_map<InternedName, std::unique_ptr<Resource>> m_resources;
    std::vector<Resource*> m_order; // creation order
    Resource* m_current = nullptr;
    std::unique_ptr<AsciiDatabaseReader> m_reader;
    int m_parentLoadDepth = 0;
    bool m_contentsChanged = false;
};
