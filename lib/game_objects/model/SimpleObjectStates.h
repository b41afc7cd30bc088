// The object states with little logic of their own: detected by a detector for a while, guiding a missile,
// searching the surroundings for objects that carry an experience event, and training mode.
#pragma once

#include "game_objects/model/GameObjectState.h"

#include <cstdint>

class GameObject;

// Found by a detector (id 11): ends when its duration in whole seconds has passed, reporting the part that
// has passed in percent; a duration of -1 never ends.
class GOS_IsDetected : public GameObjectState {
public:
    static constexpr int32_t kUnlimited = -1;

    GOS_IsDetected(uint16_t detectorGuid, int32_t durationSeconds);

    // Reports round(elapsed * 100 / duration) and keeps the state while that is at most 99. A duration of 0
    // or less (but for kUnlimited) reports 100 and ends at once.
    bool Update(float seconds) override;

    uint16_t GetDetectorGuid() const { return mDetectorGuid; }
    int32_t GetDuration() const { return mDuration; }

private:
    uint16_t mDetectorGuid;
    int32_t mDuration;
};

// Carried by an avatar that guides a missile (id 2); the guided object carries the marker state 3 while it
// lasts.
class GOS_IsGuiding : public GameObjectState {
public:
    explicit GOS_IsGuiding(GameObject* guided);
    // Takes the marker off the guided object.
    ~GOS_IsGuiding() override;

    // The guided object becomes a related object and gets the marker.
    void OnAdded() override;

    GameObject* GetGuided() const { return mGuided; }

private:
    GameObject* mGuided;
};

// An avatar's search for objects that carry an experience event (id 13): every xp_search_interval
// milliseconds of the avatar's definition, the objects within its xp_search_range whose class has an active
// experience event (not one activated on use) that the avatar has not met, and that are nearer than the
// class's xp_distance when that is positive, become the avatar's first-time events. Never ends by itself.
class GOS_InfoSearch : public GameObjectState {
public:
    GOS_InfoSearch();

    bool Update(float seconds) override;

private:
    float mLastSearch = 0.0f;
};

// The training mode of an object (id 16); the client tells modes 1, 2 and 3 apart.
class GOS_IsTraining : public GameObjectState {
public:
    explicit GOS_IsTraining(int32_t mode);

    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }

private:
    int32_t mMode;
};
