// Gathering the experience events from the object definitions.
#include "vlclient/hud/XpEventCatalog.h"

#include "game_objects/model/GameObjectManager.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"

#include <string_view>

namespace {

// The suffix directly after "xp_", or after "xp_" and a group marker.
bool Names(std::string_view name, std::string_view suffix)
{
    // Both tests search anywhere in the name, so other text may stand before "xp_" or after the
    // suffix. "xp_event" passes here; "xp_2_event" fails here but passes below, since it holds
    // both "xp_" and "_event".
    if (name.find(std::string("xp_").append(suffix)) != std::string_view::npos)
        return true;
    return name.find("xp_") != std::string_view::npos &&
           name.find(std::string("_").append(suffix)) != std::string_view::npos;
}

const InternedName* FindIn(const XpEventCatalog::Map& map, InternedName event)
{
    // The returned pointer refers into the map, so it must not be kept across a Build, which
    // clears the entries.
    const auto found = map.find(event);
    return found != map.end() ? &found->second : nullptr;
}

} // namespace

void XpEventCatalog::Build()
{
    // Cleared here as well as in the overload, which is not reached when there is no database.
    mChecklist.clear();
    mMessages.clear();
    if (const ResourceDatabase* database = GameObjectManager::DefinitionDatabase())
        Build(*database);
}

void XpEventCatalog::Build(const ResourceDatabase& database)
{
    mChecklist.clear();
    mMessages.clear();
    for (const Resource* resource : database.Resources()) {
        if (resource == nullptr)
            continue;
        // Declared per resource, so a group left incomplete by one definition cannot be finished
        // by the next.
        bool active = false, checklist = false, event = false, message = false;
        InternedName eventValue, checklistValue, messageValue;
        for (InternedName property : resource->PropertyOrder()) {
            const std::string_view name = property.Text();
            if (name.find("xp_") == std::string_view::npos)
                continue;
            const auto values = resource->Properties().find(property);
            if (values == resource->Properties().end() || values->second.empty())
                continue;
            const InternedName value = values->second.front();
            if (Names(name, "active")) {
                // The flag stays set for the new group, while parts seen earlier are dropped:
                // after active, event, active, a fresh event is needed.
                if (active) {
                    checklist = event = message = false;
                    continue;
                }
                active = true;
            } else if (Names(name, "checklist_description")) {
                checklistValue = value;
                checklist = true;
            } else if (Names(name, "event")) {
                eventValue = value;
                event = true;
            } else if (Names(name, "message")) {
                messageValue = value;
                message = true;
            }
            if (event && checklist && active && message) {
                // emplace leaves an existing key alone, and both maps are filled together, so they
                // hold the same events and an event's two texts come from the same group.
                mChecklist.emplace(eventValue, checklistValue);
                mMessages.emplace(eventValue, messageValue);
                active = checklist = event = message = false;
            }
        }
    }
}

const InternedName* XpEventCatalog::FindChecklist(InternedName event) const
{
    return FindIn(mChecklist, event);
}

const InternedName* XpEventCatalog::FindMessage(InternedName event) const
{
    return FindIn(mMessages, event);
}
