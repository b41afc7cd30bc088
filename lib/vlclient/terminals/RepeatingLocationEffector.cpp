// The effector that sweeps a widget to a target over and over.
#include "vlclient/terminals/RepeatingLocationEffector.h"

#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"

UIBaseObject* RepeatingLocationEffector::Clone() const
{
    UIString text;
    UIPoint target;
    UIPoint speed;
    if (!GetProperty("TargetLocation", text) || !UIParsePoint(text, target) || !GetProperty("Speed", text) ||
        !UIParsePoint(text, speed))
        return new RepeatingLocationEffector;
    return new RepeatingLocationEffector(mStart, target, speed);
}

bool RepeatingLocationEffector::Step(UIBaseObject* target)
{
    // Without a widget there is nothing to sweep.
    if (target == nullptr || !target->IsA(UITypeWidget))
        return true;
    if (UILocationEffector::Step(target))
        static_cast<UIWidget*>(target)->SetLocation(mStart);
    return false;
}
