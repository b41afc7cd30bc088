// Resource database commands, lazy loading and queries.
#include "utils/ResourceDatabase.h"

#include "utils/LogSink.h"

// Builds resources from three script commands and loads them on demand. A query for an unknown
// name makes the reader run that name's section, whose commands arrive in CommandCallback;
// add_resource picks the current resource and the other two act on it, so their order matters. An
// unknown parent triggers a nested load of the same kind. m_resources owns the resources, while
// m_order, m_current and the parent links are plain pointers that rely on entries not being
// erased.
ResourceDatabase::ResourceDatabase(InternedName name) : m_name(name)
{
    RegisterCommands();
    m_reader = std::make_unique<AsciiDatabaseReader>(name);
}

ResourceDatabase::ResourceDatabase(InternedName name, FileBuffer& compiled) : m_name(name)
{
    RegisterCommands();
    m_reader = std::make_unique<AsciiDatabaseReader>(name, compiled);
}

ResourceDatabase::~ResourceDatabase() = default;

void ResourceDatabase::RegisterCommands()
{
    AddToken(InternedName("add_resource"), kAddResource);
    AddToken(InternedName("set_resource_parent"), kSetResourceParent);
    AddToken(InternedName("add_property"), kAddProperty);
}

Resource* ResourceDatabase::Lookup(InternedName name) const
{
    const auto found = m_resources.find(name);
    return found != m_resources.end() ? found->second.get() : nullptr;
}

Resource* ResourceDatabase::Find(InternedName name)
{
    if (Resource* resource = Lookup(name))
        return resource;
    if (!m_reader->ExecuteSection(name))
        return nullptr;
    // The section may run without defining this name, so the map is asked again instead of relying
    // on the reader's result.
    return Lookup(name);
}

bool ResourceDatabase::TakeContentsChanged()
{
    const bool changed = m_contentsChanged;
    m_contentsChanged = false;
    return changed;
}

int ResourceDatabase::LoadAll()
{
    return m_reader->ExecuteAll();
}

size_t ResourceDatabase::FindResourcesWithProperty(InternedName property,
                                                   std::vector<InternedName>& names) const
{
    size_t appended = 0;
    for (const Resource* resource : m_order) {
        if (resource->HasProperty(property)) {
            names.push_back(resource->Name());
            ++appended;
        }
    }
    return appended;
}

bool ResourceDatabase::GetResourceProperty(InternedName resource, InternedName property, InternedName& value)
{
    const Resource* found = Find(resource);
    return found != nullptr && found->GetProperty(property, value);
}

void ResourceDatabase::CommandCallback(int id, const std::vector<std::string>& args)
{
    // Lines with the wrong number of words, and lines before any "add_resource", do nothing.
    switch (id) {
    case kAddResource:
        if (args.size() == 2)
            AddResource(InternedName(args[1].c_str()));
        break;
    case kSetResourceParent:
        if (args.size() == 4 && m_current != nullptr)
            SetResourceParent(InternedName(args[3].c_str()));
        break;
    case kAddProperty:
        // The first argument names a resource but the property always goes to the current one.
        if (args.size() >= 3 && m_current != nullptr) {
            std::vector<InternedName> values;
            // Words 0 to 2 are the command, resource and property. Five words give two values;
            // three give an empty list, which HasProperty finds but the value getters pass over.
            values.reserve(args.size() - 3);
            for (size_t i = 3; i < args.size(); ++i)
                values.emplace_back(args[i].c_str());
            m_current->SetProperty(InternedName(args[2].c_str()), std::move(values));
        }
        break;
    default:
        break;
    }
}

void ResourceDatabase::AddResource(InternedName name)
{
    if (Resource* existing = Lookup(name)) {
        // The object is emptied and reused, not replaced, so children and m_order keep valid
        // pointers to it.
        existing->Clear();
        m_current = existing;
        m_contentsChanged = true;
        return;
    }
    auto resource = std::make_unique<Resource>(name);
    m_current = resource.get();
    m_order.push_back(resource.get());
    m_resources.emplace(name, std::move(resource));
}

void ResourceDatabase::SetResourceParent(InternedName parentName)
{
    Resource* const current = m_current;
    Resource* parent = Lookup(parentName);
    if (parent == nullptr) {
        // Loading the parent's section moves the current resource; it is put back afterwards.
        if (m_parentLoadDepth < kMaxParentLoadDepth) {
            // Counts the loads still open, not the loads made: it returns to its former value
            // after each, so only nesting uses up the limit.
            ++m_parentLoadDepth;
            m_reader->ExecuteSection(parentName);
            --m_parentLoadDepth;
        } else {
            LogWrite(LOG_ERROR, "ResourceDatabase", "SetResourceParent",
                     "Parents of %s nest deeper than %d; %s not loaded", current->Name().Text(),
                     kMaxParentLoadDepth, parentName.Text());
        }
        m_current = current;
        parent = Lookup(parentName);
    }
    // A null parent is accepted and leaves the resource without one. If A names B and B names A,
    // loading A loads B, which takes A as its parent; back in A, the link to B is then refused.
    if (!current->SetParent(parent)) {
        LogWrite(LOG_ERROR, "ResourceDatabase", "SetResourceParent",
                 "%s as parent of %s would make a cycle; refused", parentName.Text(), current->Name().Text());
    }
}
