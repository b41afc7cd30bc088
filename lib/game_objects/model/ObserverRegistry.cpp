// Counted observer registrations per event id.
#include "game_objects/model/ObserverRegistry.h"

#include "game_objects/model/GameObjectObserver.h"

#include <algorithm>

namespace {

// Removes the first record {owner, id}; the last record takes its place.
void DropRecord(GameObjectObserver* observer, GameObject* owner, int32_t eventId)
{
    auto& records = observer->mObservationRecords;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].object == owner && records[i].eventId == eventId) {
            records[i] = records.back();
            records.pop_back();
            return;
        }
    }
}

} // namespace

void ObserverRegistry::Add(GameObject* owner, GameObjectObserver* observer, int32_t eventId)
{
    // Makes the id's list on first use; std::map keeps its address when other ids are added later.
    List& list = m_lists[eventId];
    for (ObserverRegistration& registration : list) {
        if (registration.observer == observer) {
            ++registration.count;
            return;
        }
    }
    list.push_back({1, observer});
    // Reached for a first registration only, so the observer holds one record per owner and id,
    // however high the count goes.
    observer->mObservationRecords.push_back({owner, eventId});
}

size_t ObserverRegistry::Remove(GameObject* owner, GameObjectObserver* observer, int32_t eventId, bool all,
                                bool keepRecord)
{
    const auto found = m_lists.find(eventId);
    if (found == m_lists.end())
        return kNotFound;
    List& list = found->second;
    const auto entry = std::find_if(list.begin(), list.end(), [observer](const ObserverRegistration& r) {
        return r.observer == observer;
    });
    if (entry == list.end())
        return kNotFound;
    // From a count of 2, a plain removal leaves 1 and answers kNotFound; the next reaches 0 and
    // goes on to the erase. With all set the count isn't looked at.
    if (!all && --entry->count > 0)
        return kNotFound;
    // Taken before the erase, which invalidates the iterator.
    const size_t position = static_cast<size_t>(entry - list.begin());
    list.erase(entry);
    if (!keepRecord)
        DropRecord(observer, owner, eventId);
    return position;
}

const ObserverRegistry::List* ObserverRegistry::Find(int32_t eventId) const
{
    const auto found = m_lists.find(eventId);
    return found != m_lists.end() ? &found->second : nullptr;
}

void ObserverRegistry::ReleaseAll(GameObject* owner)
{
    // The lists are what names the observers, so the records go before the lists are cleared. Each
    // registered observer must still exist here.
    for (const auto& [eventId, list] : m_lists) {
        for (const ObserverRegistration& registration : list)
            DropRecord(registration.observer, owner, eventId);
    }
    // This destroys the lists themselves, so pointers got from Find end here.
    m_lists.clear();
}
