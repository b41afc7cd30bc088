// Setting an object-valued property of a control or control style by path.
#pragma once

#include "ui/core/UIObjectRef.h"

// A path that resolves replaces the target; one that does not is handed to the base class (setBase), which
// keeps the text for linking. The empty text clears the target and also lets the base drop a path it kept
// from before, so that linking cannot bring a cleared target back.
template <typename T, typename SetBase>
bool UISetReferenceProperty(UIObjectRef<T>& reference, const UIString& value, SetBase&& setBase)
{
    if (!reference.SetFromText(value))
        return setBase();
    if (value.empty())
        setBase();
    return true;
}
