// The temporary holster of an avatar's held item: the item goes back into the avatar's hands when the state
// ends.
#pragma once

#include "game_objects/model/GameObjectState.h"

#include <cstdint>

class GameObject;

// State 12. The held item is kept by guid, so that an item deleted meanwhile is simply not drawn again.
class GOS_IsAutoHolstering : public GameObjectState {
public:
    GOS_IsAutoHolstering();
    // Puts the item back into the hands of an owner that is loose (no parent) and alive.
    ~GOS_IsAutoHolstering() override;

    // The owner's held item, when it holds one, becomes the related object and is remembered.
    void OnAdded() override;

    // The remembered item; null when it is gone.
    GameObject* GetHolsteredObject() const;
    uint16_t GetHolsteredGuid() const { return mHeldGuid; }

private:
    uint16_t mHeldGuid = 0;
};
