// The interface of everything that receives game object events, with the records of its registrations.
#pragma once

#include "game_objects/model/GameObjectEvent.h"

#include <cstdint>
#include <vector>

class GameObject;

class GameObjectObserver {
public:
    // One registration that the observer holds (not one per count): on one object, or on every object when
    // the object is null.
    struct ObservationRecord {
        GameObject* object;
        int32_t eventId;
    };

    GameObjectObserver() = default;
    // Withdraws every registration still held.
    virtual ~GameObjectObserver();
    GameObjectObserver(const GameObjectObserver&) = delete;
    GameObjectObserver& operator=(const GameObjectObserver&) = delete;

    virtual void NotifyObjectChanged(const GameObjectEvent& event) = 0;

    // Removes each registration of mObservationRecords, whatever its count: those on objects from the
    // objects, the manager-wide ones from the object manager.
    void StopObservingAllObjects();

    std::vector<ObservationRecord> mObservationRecords;
};

// The client object of a game object: its client listener, which receives every change event of the object
// before anyone else and is told directly when the object moves or turns.
class GameObjectListener : public GameObjectObserver {
public:
    virtual void OnPositionChanged() = 0;
    virtual void OnOrientationChanged() = 0;
};
