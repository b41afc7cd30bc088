// A barrier that moves with a vehicle creation pad: once the map's objects exist it takes the nearest pad
// within reach as its own.
#pragma once

#include "game_objects/model/MapObject.h"

class AnimatedBarrier : public MapObject {
public:
    // How far a barrier looks for its pad.
    static constexpr float kPadReach = 100.0f;

    AnimatedBarrier(GameObjectProperties* properties, uint16_t guid);
    ~AnimatedBarrier() override;

    // Starts watching for the map's objects to be loaded (event 2).
    bool Initialize() override;
    // True for 0, 7 and 43.
    bool IsKindOf(GameObjectTypeId type) const override;
    // On event 2, once: the nearest vehicle creation pad within reach becomes the pad. When the pad is
    // deleted (event 22) the barrier forgets it.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    GameObject* GetPad() const { return mPad; }

    GameObject* mPad = nullptr;
};
