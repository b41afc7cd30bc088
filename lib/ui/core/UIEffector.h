// The base of the library's time-based animations: an object the manager steps on a target every tick.
#pragma once

#include "ui/core/UIBaseObject.h"

class UIEffector : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeEffector;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }

    // Moves the target one tick toward the goal; true when the goal is reached and the effector should stop.
    // A target that is not a widget finishes at once.
    virtual bool Step(UIBaseObject* target) = 0;
};
