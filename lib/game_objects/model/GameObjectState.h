// A condition attached to one game object for a while (hacked, cloaking, targeting, detected ...): the base
// of every object state, and the marker state that has no behaviour of its own.
#pragma once

#include <cstdint>
#include <set>

class GameObject;

// The state ids; no state uses 0, 1, 5, 14 or 17 and above.
enum GameObjectStateId : int32_t {
    kStateGuiding = 2,
    kStateGuided = 3, // marker on the object another one guides
    kStateTargeting = 4,
    kStateHoming = 6, // marker on a projectile that homes on its related object
    kStateCloaking = 7,
    kStateHacking = 8,
    kStateHacked = 9,
    kStateAutoTargeting = 10,
    kStateDetected = 11,
    kStateAutoHolstering = 12,
    kStateInfoSearch = 13,
    kStateBotAI = 15,
    kStateTraining = 16,
};

class GameObjectState {
public:
    // The name of the marker state.
    static constexpr const char* kMarkerName = "Dummy State";

    // A marker state of the id.
    explicit GameObjectState(int32_t id, GameObject* relatedObject = nullptr);
    // Stops the owner's observations of the related objects.
    virtual ~GameObjectState();
    GameObjectState(const GameObjectState&) = delete;
    GameObjectState& operator=(const GameObjectState&) = delete;

    // Runs once per frame while the state is in a set; false ends the state. The base keeps it.
    virtual bool Update(float seconds);
    // Called once, after the state has been inserted into its owner's set. The base does nothing.
    virtual void OnAdded();

    int32_t GetId() const { return mId; }
    const char* GetName() const { return mName; }
    GameObject* GetOwner() const { return mOwner; }
    GameObject* GetRelatedObject() const { return mRelatedObject; }
    float GetElapsed() const { return mElapsed; }
    void SetElapsed(float seconds) { mElapsed = seconds; }
    int32_t GetProgress() const { return mProgress; }

    // Returns the previous flag.
    bool SetFlag(bool flag);
    bool GetFlag() const { return mFlag; }

    // Stores the value as the progress and raises event 28 {id, value} on the owner.
    void ReportProgress(int32_t value);
    // Has the owner observe the object for events 13 and 22 (one counted registration each per call) and
    // keeps it in the related objects. Needs an owner; returns the object, or null when nothing was done.
    GameObject* AddRelatedObject(GameObject* object);
    // Forgets a related object and withdraws the owner's two observations of it.
    void RemoveRelatedObject(GameObject* object);
    bool HasRelatedObject(GameObject* object) const { return mRelatedObjects.count(object) != 0; }

protected:
    // A state class's constructor: its id and its name text.
    GameObjectState(int32_t id, const char* name, GameObject* relatedObject);

    GameObject* mRelatedObject;
    GameObject* mOwner = nullptr;
    float mElapsed = 0.0f;
    int32_t mId;
    const char* mName;
    std::set<GameObject*> mRelatedObjects;
    bool mFlag = false;
    int32_t mProgress = 0;

    friend class GameObjectStateSet;
};
