// The states of one game object: at most one per id, owned by the set, with a mask of the ids present.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class GameObject;
class GameObjectState;

class GameObjectStateSet {
public:
    explicit GameObjectStateSet(GameObject* owner) : mOwner(owner) {}
    // Deletes every state, raising no event.
    ~GameObjectStateSet();
    GameObjectStateSet(const GameObjectStateSet&) = delete;
    GameObjectStateSet& operator=(const GameObjectStateSet&) = delete;

    // Takes the state over: event 29, then the present state of its id removed (event 27 false), the state
    // inserted, its OnAdded, its related object observed, its mask bit set and event 27 (true).
    void AddState(GameObjectState* state);
    // True adds and returns a new marker state of the id (null when it can't be made); false removes the
    // state of the id (event 27 false) and returns null.
    GameObjectState* SetState(int32_t id, bool present);
    // Removes the state of the id when its mask bit is set.
    void RemoveState(int32_t id);
    // The state of the id; null while its mask bit is clear.
    GameObjectState* GetState(int32_t id) const;
    bool IsPresent(int32_t id) const { return (mMask & Bit(id)) != 0; }

    // Runs every state's Update in id order and adds the time to its elapsed time; a state that returns false
    // is removed (event 27 false). With no owner, or a destroyed one, every state goes without events and the
    // answer is false. True while some state runs on.
    bool Update(float seconds);
    // Removes every state that has the object among its related objects, each with its event 27 (false).
    void RemoveStatesRelatedTo(GameObject* object);
    // The ids of the states that have the object among their related objects, in id order.
    std::vector<int32_t> GetStatesRelatedTo(GameObject* object) const;
    // Deletes every state, raising no event.
    void Clear();

    bool IsEmpty() const { return mStates.empty(); }
    GameObject* GetOwner() const { return mOwner; }
    uint32_t GetMask() const { return mMask; }

private:
    static uint32_t Bit(int32_t id) { return 1u << (static_cast<uint32_t>(id) & 31u); }
    // Event 27 (false) when there is an owner, then the mask bit cleared, the id erased and the state
    // deleted.
    void RemoveWithEvent(int32_t id);
    // Event 27 on the owner.
    void RaiseStateChanged(int32_t id, bool added);

    std::map<int32_t, GameObjectState*> mStates;
    GameObject* mOwner;
    uint32_t mMask = 0;
};
