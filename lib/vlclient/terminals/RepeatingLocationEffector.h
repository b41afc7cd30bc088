// The effector that sweeps a widget from a start location to a target over and over until it is cancelled.
#pragma once

#include "ui/core/UIEffectors.h"

class RepeatingLocationEffector : public UILocationEffector {
public:
    RepeatingLocationEffector() = default;
    RepeatingLocationEffector(const UIPoint& start, const UIPoint& target, const UIPoint& speed)
        : UILocationEffector(target, speed), mStart(start)
    {
    }

    const char* GetTypeName() const override { return "RepeatingLocationEffector"; }
    UIBaseObject* NewInstance() const override { return new RepeatingLocationEffector; }
    UIBaseObject* Clone() const override;
    // Puts the widget back at the start each time it arrives; never done.
    bool Step(UIBaseObject* target) override;

private:
    UIPoint mStart;
};
