// The base state: progress reports and the related objects its owner observes for it.
#include "game_objects/model/GameObjectState.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"

namespace {

void ObserveFor(GameObject* owner, GameObject* object, bool start)
{
    GameObjectManager* manager = owner->mManager;
    if (manager == nullptr)
        return;
    // Starting and stopping share this one list of ids, so an event added here is both observed
    // and withdrawn.
    for (int32_t id : {kEventObjectDestroyed, kEventObjectDeleted}) {
        if (start)
            manager->StartObservingObject(owner, object, id);
        else
            manager->StopObservingObject(owner, object, id);
    }
}

} // namespace

GameObjectState::GameObjectState(int32_t id, GameObject* relatedObject)
    : GameObjectState(id, kMarkerName, relatedObject)
{
}

GameObjectState::GameObjectState(int32_t id, const char* name, GameObject* relatedObject)
    : mRelatedObject(relatedObject), mId(id), mName(name)
{
}

GameObjectState::~GameObjectState()
{
    // The observations are registered in the owner's name, not the state's, so they would outlast
    // the state if they were not withdrawn here.
    if (mOwner != nullptr) {
        for (GameObject* object : mRelatedObjects)
            ObserveFor(mOwner, object, false);
    }
    mRelatedObjects.clear();
}

bool GameObjectState::Update(float)
{
    return true;
}

void GameObjectState::OnAdded()
{
}

bool GameObjectState::SetFlag(bool flag)
{
    const bool previous = mFlag;
    mFlag = flag;
    return previous;
}

void GameObjectState::ReportProgress(int32_t value)
{
    // Stored before the event is raised, so a receiver that asks for the progress already gets the
    // new value. Without an owner the value is kept and no event is raised.
    mProgress = value;
    if (mOwner != nullptr)
        mOwner->RaiseEvent(StateProgressEvent(mOwner, kEventStateProgress, mId, value));
}

GameObject* GameObjectState::AddRelatedObject(GameObject* object)
{
    if (object == nullptr || mOwner == nullptr)
        return nullptr;
    // The set keeps an object once however often it is added, while the observations are started
    // again on each call.
    ObserveFor(mOwner, object, true);
    mRelatedObjects.insert(object);
    return object;
}

void GameObjectState::RemoveRelatedObject(GameObject* object)
{
    // The erase count guards the withdrawal: an object that was never added, or was already
    // removed, leaves the owner's observations untouched.
    if (mRelatedObjects.erase(object) != 0 && mOwner != nullptr)
        ObserveFor(mOwner, object, false);
}
