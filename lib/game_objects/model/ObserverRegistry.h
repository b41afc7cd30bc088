// The observers registered per event id, with a count per registration: those of one game object, or the
// object manager's observers of every object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class GameObject;
class GameObjectObserver;

struct ObserverRegistration {
    int32_t count;
    GameObjectObserver* observer;
};

class ObserverRegistry {
public:
    using List = std::vector<ObserverRegistration>;
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    // Counts one more registration of the observer for the id. A first registration is appended to the id's
    // list, and the record {owner, id} to the observer's records.
    void Add(GameObject* owner, GameObjectObserver* observer, int32_t eventId);
    // Counts one registration less; at zero (or at once, when all is set) the registration leaves the list,
    // the later ones moving down, and its record leaves the observer's records unless keepRecord is set.
    // Returns the position the registration had when it left; kNotFound otherwise.
    size_t Remove(GameObject* owner, GameObjectObserver* observer, int32_t eventId, bool all,
                  bool keepRecord);

    // The list of the id; null when no registration was ever made for it. A list, once made, stays (maybe
    // empty) as long as the registry, so a delivery may hold on to it.
    const List* Find(int32_t eventId) const;
    const std::map<int32_t, List>& Lists() const { return m_lists; }
    // Drops every registration, and with it the observers' records {owner, id}.
    void ReleaseAll(GameObject* owner);

private:
    std::map<int32_t, List> m_lists;
};
