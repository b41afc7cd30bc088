// The detection, guiding, experience search and training states.
#include "game_objects/model/SimpleObjectStates.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"

#include <cmath>
#include <map>

// Decides when a detection runs out, marks the object being guided, looks for experience events
// nearby and keeps a training mode. The states live in an object's mStates, and Update returns
// false once a state is over. SetDetected and SetTrainingMode reuse a state that is already
// present instead of adding a second one.
GOS_IsDetected::GOS_IsDetected(uint16_t detectorGuid, int32_t durationSeconds)
    : GameObjectState(kStateDetected, "GameObjectState::GOS_IsDetected", nullptr),
      mDetectorGuid(detectorGuid), mDuration(durationSeconds)
{
}

bool GOS_IsDetected::Update(float)
{
    if (mDuration == kUnlimited)
        return true;
    // A detection shorter than half a second is stored as 0 seconds: it is over as soon as it is looked at.
    if (mDuration <= 0) {
        ReportProgress(100);
        return false;
    }
    // Whole percent, rounded, so the state ends a little before its full time: with a duration of
    // 10, 9.9 seconds give 99 and go on, while 9.96 give 100 and end it.
    const double percent = std::nearbyint(static_cast<double>(mElapsed) * 100.0 / mDuration);
    // Limited before the cast, which would be undefined for a value outside int32_t.
    const int32_t value = percent < 2147483647.0 ? static_cast<int32_t>(percent) : 2147483647;
    ReportProgress(value);
    return static_cast<uint32_t>(value) <= 99u;
}

GOS_IsGuiding::GOS_IsGuiding(GameObject* guided)
    : GameObjectState(kStateGuiding, "GOS_IsGuiding", nullptr), mGuided(guided)
{
}

GOS_IsGuiding::~GOS_IsGuiding()
{
    // Undoes the mark set in OnAdded, so mGuided must be null or still a live object when the
    // state is destroyed.
    if (mGuided != nullptr)
        mGuided->mStates.RemoveState(kStateGuided);
}

void GOS_IsGuiding::OnAdded()
{
    if (mGuided == nullptr)
        return;
    AddRelatedObject(mGuided);
    mGuided->mStates.SetState(kStateGuided, true);
}

GOS_InfoSearch::GOS_InfoSearch()
    : GameObjectState(kStateInfoSearch, "GameObjectState::GOS_InfoSearch", nullptr)
{
}

bool GOS_InfoSearch::Update(float)
{
    if (mOwner == nullptr || !mOwner->IsKindOf(kGameObjectTypeAvatar) || mOwner->mManager == nullptr)
        return true;
    auto* avatar = static_cast<Avatar*>(mOwner);
    const AvatarProperties& properties = *avatar->mAvatarProperties;
    // The interval is in milliseconds: 500 lets a search run once more than 0.5 seconds have
    // passed since the last.
    if (mElapsed - mLastSearch <= static_cast<float>(properties.xp_search_interval) * 0.001f)
        return true;
    mLastSearch = mElapsed;
    std::multimap<float, GameObject*> found;
    avatar->mManager->FindObjectsInRangeSorted(avatar->mPosition, kGameObjectTypeGeneric,
                                               properties.xp_search_range, found, true, true);
    for (const auto& [distance, object] : found) {
        if (object->IsDestroyed() || object->mTypeCode == kGameObjectTypeGeneric)
            continue;
        const GameObjectProperties& definition = *object->mProperties;
        if ((definition.flags & GameObjectProperties::kFlagXpActive) == 0 ||
            (definition.flags & GameObjectProperties::kFlagXpActivateOnUse) != 0)
            continue;
        if (!avatar->IsXpEventNew(definition.xp_event))
            continue;
        // A distance of 0 or less sets no limit of its own; with 5, an object at 4.9 counts and
        // one at exactly 5 does not.
        if (definition.xp_distance > 0.0f && !(definition.xp_distance > distance))
            continue;
        avatar->AddXpEvent(definition.xp_event, object);
        ReportProgress(1);
    }
    return true;
}

GOS_IsTraining::GOS_IsTraining(int32_t mode)
    : GameObjectState(kStateTraining, "GOS_IsTraining", nullptr), mMode(mode)
{
}

// The game object's operations on these states.

GameObjectState* GameObject::SetDetected(uint16_t detectorGuid, float seconds)
{
    // While a detection is present, the new guid and duration are dropped and only the elapsed
    // time restarts.
    if (!mStates.IsPresent(kStateDetected)) {
        // Rounded to the nearest whole second, ties to even; NaN counts as 0 and the ends of the range hold.
        const double rounded = std::nearbyint(static_cast<double>(seconds));
        // For example, 0.4 becomes 0, 2.5 becomes 2 and 3.5 becomes 4.
        int32_t duration = 0;
        if (rounded >= 2147483647.0)
            duration = 2147483647;
        else if (rounded <= -2147483648.0)
            duration = -2147483647 - 1;
        else if (rounded == rounded)
            duration = static_cast<int32_t>(rounded);
        mStates.AddState(new GOS_IsDetected(detectorGuid, duration));
    }
    GameObjectState* state = mStates.GetState(kStateDetected);
    if (state != nullptr)
        state->SetElapsed(0.0f);
    return state;
}

int32_t GameObject::GetTrainingMode() const
{
    const GameObjectState* state = mStates.GetState(kStateTraining);
    // The cast relies on kStateTraining being used only by GOS_IsTraining.
    return state != nullptr ? static_cast<const GOS_IsTraining*>(state)->GetMode() : 0;
}

GameObjectState* GameObject::SetTrainingMode(int32_t mode)
{
    GameObjectState* state = mStates.GetState(kStateTraining);
    // A change between two nonzero modes keeps the state object, so pointers to it stay valid;
    // mode 0 goes on to the removal and returns null.
    if (state != nullptr && mode != 0) {
        static_cast<GOS_IsTraining*>(state)->SetMode(mode);
        return state;
    }
    mStates.RemoveState(kStateTraining);
    if (mode == 0)
        return nullptr;
    mStates.AddState(new GOS_IsTraining(mode));
    return mStates.GetState(kStateTraining);
}
