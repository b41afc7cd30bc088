// The temporary holster state.
#include "game_objects/model/GOS_IsAutoHolstering.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"

GOS_IsAutoHolstering::GOS_IsAutoHolstering()
    : GameObjectState(kStateAutoHolstering, "GameObjectState::GOS_IsAutoHolstering", nullptr)
{
}

GOS_IsAutoHolstering::~GOS_IsAutoHolstering()
{
    // The guid is still set here because GetHolsteredObject needs it. When nothing was remembered
    // the lookup yields null, and the avatar's held object is set to null.
    GameObject* owner = mOwner;
    if (owner != nullptr && owner->mParent == nullptr && !owner->IsDestroyed() &&
        owner->IsKindOf(kGameObjectTypeAvatar))
        static_cast<Avatar*>(owner)->SetHeldObject(GetHolsteredObject());
    mHeldGuid = 0;
}

void GOS_IsAutoHolstering::OnAdded()
{
    if (mOwner == nullptr || !mOwner->IsKindOf(kGameObjectTypeAvatar))
        return;
    GameObject* held = static_cast<Avatar*>(mOwner)->GetHeldObject();
    if (held == nullptr)
        return;
    // The held object is linked as related, but the later lookup goes by guid and does not touch
    // this pointer.
    AddRelatedObject(held);
    mHeldGuid = held->mGuid;
}

GameObject* GOS_IsAutoHolstering::GetHolsteredObject() const
{
    // Guid 0 means that nothing was held when the state was added.
    if (mHeldGuid == 0 || mOwner == nullptr || mOwner->mManager == nullptr)
        return nullptr;
    return mOwner->mManager->GetObject(mHeldGuid);
}
