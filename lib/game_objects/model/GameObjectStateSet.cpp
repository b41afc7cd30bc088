// Adding, ending and removing the states of an object, with events 27 and 29.
#include "game_objects/model/GameObjectStateSet.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"

#include <new>

// Keeps an object's states in a map by id, with a 32-bit mask beside it, and reports changes
// through the owner's events. Additions pass through AddState, removals that raise an event pass
// through RemoveWithEvent, and Clear drops everything silently. IsPresent reads the mask alone
// while the walks read the map, so the two have to change together. Observers and state updates
// can re-enter the set, which is why ids are looked up again after such calls.
GameObjectStateSet::~GameObjectStateSet()
{
    Clear();
}

void GameObjectStateSet::AddState(GameObjectState* state)
{
    if (state == nullptr)
        return;
    if (mOwner != nullptr)
        mOwner->RaiseEvent(kEventStateAdding);
    const int32_t id = state->mId;
    if (IsPresent(id))
        SetState(id, false);
    // The owner is set before OnAdded and before the related-object check below, which reads it.
    state->mOwner = mOwner;
    // An observer of 27 may have added a state of the id meanwhile; the new state replaces it.
    if (GameObjectState*& slot = mStates[id]; slot != state) {
        // A new id gets a null slot from operator[], and deleting null does nothing.
        delete slot;
        slot = state;
    }
    state->OnAdded();
    if (state->mOwner != nullptr && state->mRelatedObject != nullptr)
        state->AddRelatedObject(state->mRelatedObject);
    // The bit is set before event 27 goes out, so that an observer can already fetch the state
    // with GetState.
    mMask |= Bit(id);
    RaiseStateChanged(id, true);
}

GameObjectState* GameObjectStateSet::SetState(int32_t id, bool present)
{
    if (present) {
        // A failed allocation gives null, which AddState ignores, so no event is raised and the
        // caller gets null.
        GameObjectState* state = new (std::nothrow) GameObjectState(id);
        AddState(state);
        return state;
    }
    RemoveWithEvent(id);
    return nullptr;
}

void GameObjectStateSet::RemoveState(int32_t id)
{
    if (IsPresent(id))
        SetState(id, false);
}

GameObjectState* GameObjectStateSet::GetState(int32_t id) const
{
    if (!IsPresent(id))
        return nullptr;
    // Ids 32 apart share a mask bit, so the map decides: with only id 33 present, the bit of id 1
    // is set, yet GetState(1) gives null.
    const auto found = mStates.find(id);
    return found != mStates.end() ? found->second : nullptr;
}

bool GameObjectStateSet::Update(float seconds)
{
    if (mOwner == nullptr || mOwner->IsDestroyed()) {
        Clear();
        return false;
    }
    bool running = false;
    // Walks by id, so that states added or removed by a state's update leave the walk valid.
    for (auto it = mStates.begin(); it != mStates.end();) {
        const int32_t id = it->first;
        GameObjectState* state = it->second;
        const bool keep = state->Update(seconds);
        // The state may have been deleted or replaced during its own update, so the pointer is
        // used again only if the map still holds it under this id.
        const auto now = mStates.find(id);
        if (now != mStates.end() && now->second == state) {
            state->mElapsed += seconds;
            if (keep)
                running = true;
            else
                RemoveWithEvent(id);
        }
        // The entry may be gone, so the iterator is found anew: after id 3 comes the next greater
        // id, say 5, whether or not 3 still exists.
        it = mStates.upper_bound(id);
    }
    return running;
}

void GameObjectStateSet::RemoveStatesRelatedTo(GameObject* object)
{
    if (mStates.empty())
        return;
    // Removals and their observers change mStates during the loop. A copied pointer may be stale,
    // so it is followed only after the map has confirmed it.
    const std::map<int32_t, GameObjectState*> snapshot = mStates;
    for (const auto& [id, state] : snapshot) {
        const auto now = mStates.find(id);
        if (now == mStates.end() || now->second != state || !state->HasRelatedObject(object))
            continue;
        RemoveWithEvent(id);
    }
}

std::vector<int32_t> GameObjectStateSet::GetStatesRelatedTo(GameObject* object) const
{
    std::vector<int32_t> ids;
    for (const auto& [id, state] : mStates) {
        if (state->HasRelatedObject(object))
            ids.push_back(id);
    }
    return ids;
}

void GameObjectStateSet::Clear()
{
    // Taken out first: a state's destructor may reach back into the set.
    std::map<int32_t, GameObjectState*> states;
    states.swap(mStates);
    mMask = 0;
    for (const auto& [id, state] : states)
        delete state;
}

void GameObjectStateSet::RemoveWithEvent(int32_t id)
{
    // Raised first, so that an observer can still reach the ending state. It is raised even when
    // the map has no such id, and the lookup follows it because an observer may have removed the
    // state.
    RaiseStateChanged(id, false);
    mMask &= ~Bit(id);
    const auto found = mStates.find(id);
    if (found == mStates.end())
        return;
    GameObjectState* state = found->second;
    // Erased before the delete, so that the destructor can't find the dying state in the set.
    mStates.erase(found);
    delete state;
}

void GameObjectStateSet::RaiseStateChanged(int32_t id, bool added)
{
    if (mOwner != nullptr)
        mOwner->RaiseEvent(StateChangeEvent(mOwner, kEventStateChanged, id, added));
}
