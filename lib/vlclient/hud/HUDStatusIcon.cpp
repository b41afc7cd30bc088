// The status icons: following the controlled object, showing and fading, and each icon's own condition.
#include "vlclient/hud/HUDStatusIcon.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIEffectors.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"

namespace {

// The events every icon watches on its object.
constexpr int32_t kBaseEvents[] = {kEventStateChanged, kEventObjectDestroyed, kEventObjectDeleted};
constexpr int32_t kCrouchEvents[] = {kEventCrouchingSet, kEventCrouchingCleared};
constexpr int32_t kMosquitoEvents[] = {kEventParentChanged};

template <class T> T* Find(UIBaseObject* parent, const std::string& path)
{
    // Taking the type id from T keeps the lookup and the unchecked cast in agreement.
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

} // namespace

ClientGameObject* HUDStatusIcon::GetControlledObject()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetControlledObject() : nullptr;
}

GameObject* HUDStatusIcon::WatchedObject() const
{
    return mWatched != nullptr ? mWatched->GetGameObject() : nullptr;
}

bool HUDStatusIcon::Init(UIPage* hudPage)
{
    if (mPageName.empty())
        return false;
    mPage = Find<UIPage>(hudPage, mPageName);
    if (mPage == nullptr)
        return false;
    // The image is optional: Show checks it for null, and only a missing page makes Init fail.
    mIcon = Find<UIImage>(mPage, mIconName);
    GameObjectManager* manager = GameObjectManager::Instance();
    // The flag keeps a second Init from registering twice. It stays false if the manager is
    // missing or refuses, so a later Init tries again.
    if (manager != nullptr && !mObservingAll)
        mObservingAll = manager->StartObservingEvent(this, kEventControlledObjectChanged);
    return true;
}

void HUDStatusIcon::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        // The order matters. The old object is released first, and the fade comes before
        // StartWatching, because the crouch icon's StartWatching may call Show and a later fade
        // would undo it. mWatched is set in between, since StartWatching reads it.
        StopWatching();
        FadeOut();
        mWatched = GetControlledObject();
        StartWatching();
        break;
    case kEventObjectDestroyed:
    case kEventObjectDeleted:
        // Let go at once: a destroyed object is no longer watched, so its deletion would reach no icon and
        // leave it holding the object.
        StopWatching();
        FadeOut();
        mWatched = nullptr;
        break;
    default:
        break;
    }
}

void HUDStatusIcon::StartWatching()
{
    GameObjectManager* manager = GameObjectManager::Instance();
    GameObject* object = WatchedObject();
    // A non-null mObserved means registrations are already in place; they must be withdrawn by
    // StopWatching before another object can be watched.
    if (manager == nullptr || object == nullptr || mObserved != nullptr)
        return;
    mObserved = object;
    for (int32_t id : kBaseEvents)
        manager->StartObservingObject(this, object, id);
    for (int32_t id : ExtraEvents())
        manager->StartObservingObject(this, object, id);
}

void HUDStatusIcon::StopWatching()
{
    GameObjectManager* manager = GameObjectManager::Instance();
    if (manager == nullptr || mObserved == nullptr)
        return;
    for (int32_t id : kBaseEvents)
        manager->StopObservingObject(this, mObserved, id);
    // ExtraEvents has to return the same list here as in StartWatching, or some registrations
    // would be left behind.
    for (int32_t id : ExtraEvents())
        manager->StopObservingObject(this, mObserved, id);
    mObserved = nullptr;
}

void HUDStatusIcon::Show()
{
    if (mPage == nullptr)
        return;
    // A fade still running would go on lowering the opacity after it is set to full below.
    if (UIManager* manager = UIManager::Existing())
        manager->CancelEffectors(mPage);
    mPage->SetOpacity(1.0f);
    mPage->SetVisible(true);
    mPage->SetColor(UIColor::white);
    if (mIcon != nullptr)
        mIcon->SetColor(UIColor::white);
    mFadeFrom = 0.0f;
    mFading = false;
}

void HUDStatusIcon::FadeOut()
{
    if (mPage == nullptr)
        return;
    // Stays true after the fade has finished, until Show clears it.
    mFading = true;
    mFadeFrom = kFadeFrom;
    UIManager* manager = UIManager::Existing();
    // With no UI manager to run the effect, the page turns transparent at once.
    if (manager == nullptr) {
        mPage->SetOpacity(0.0f);
        return;
    }
    manager->CancelEffectors(mPage);
    // The page stays marked visible at zero opacity, which is why Show restores the opacity as
    // well as the visibility.
    manager->ExecuteEffector(new UIOpacityEffector(0.0f, mFadeFrom * 2.0f), mPage);
}

std::span<const int32_t> HUDCrouchIcon::ExtraEvents() const
{
    return kCrouchEvents;
}

bool HUDCrouchIcon::IsCrouching() const
{
    GameObject* object = WatchedObject();
    // The type test comes before the cast it makes valid, and a destroyed avatar counts as not
    // crouching.
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) && !object->IsDestroyed() &&
           static_cast<Avatar*>(object)->IsCrouching();
}

void HUDCrouchIcon::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDStatusIcon::NotifyObjectChanged(event);
    if (event.id == kEventCrouchingSet)
        Show();
    else if (event.id == kEventCrouchingCleared)
        FadeOut();
}

void HUDCrouchIcon::StartWatching()
{
    HUDStatusIcon::StartWatching();
    // An avatar that was already crouching when the watch began sends no new event for it, so the
    // current state is checked once here.
    if (IsCrouching())
        Show();
}

void HUDCrouchIcon::StopWatching()
{
    HUDStatusIcon::StopWatching();
    // On a change of object mWatched still points to the old one here, so this tests the old
    // avatar's stance; the base fades the icon right afterwards in either case.
    if (!IsCrouching())
        FadeOut();
}

std::span<const int32_t> HUDMosquitoIcon::ExtraEvents() const
{
    return kMosquitoEvents;
}

void HUDMosquitoIcon::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDStatusIcon::NotifyObjectChanged(event);
    // This class only fades itself on events; showing it is left to whoever calls Show.
    if (event.id == kEventParentChanged)
        FadeOut();
}

void HUDRadarIcon::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDStatusIcon::NotifyObjectChanged(event);
    if (event.id != kEventStateChanged)
        return;
    // The cast relies on the id test above, as other events are not StateChangeEvent objects.
    const auto& change = static_cast<const StateChangeEvent&>(event);
    if (change.stateId != kStateDetected)
        return;
    // Both the event and the object must report detection; a removal, or an addition the object no
    // longer confirms, fades the icon.
    if (change.added && event.object != nullptr && event.object->IsDetected())
        Show();
    else
        FadeOut();
}
