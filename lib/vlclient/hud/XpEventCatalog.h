// The experience events that object definitions declare: for each event name, the text key of its
// checklist line and the key of its message, gathered from the definitions' "xp_" property groups.
#pragma once

#include "utils/InternedName.h"

#include <map>

class ResourceDatabase;

class XpEventCatalog {
public:
    // Ordered by the interned name, as the character pane lists them.
    using Map = std::map<InternedName, InternedName>;

    // Empties both maps and walks every resource of the database, each one's own properties in their order.
    // A group of "xp_active", "xp_event", "xp_checklist_description" and "xp_message" (in any order, the
    // suffixes also with a marker after "xp_", as in "xp_2_event") adds its event when the last of the four
    // arrives; a second active before that starts the group again. The first resource to define an event
    // keeps it.
    void Build(const ResourceDatabase& database);
    // Over the object definitions' database; empty without one.
    void Build();

    const Map& GetChecklist() const { return mChecklist; }
    const Map& GetMessages() const { return mMessages; }
    // The key of the event's checklist line, or of its message; null when the event is not known.
    const InternedName* FindChecklist(InternedName event) const;
    const InternedName* FindMessage(InternedName event) const;

private:
    Map mChecklist;
    Map mMessages;
};
