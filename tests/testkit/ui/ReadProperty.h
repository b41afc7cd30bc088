// Reading a property back as narrow text in tests, "<none>" when the object answers nothing.
#pragma once

#include "ui/core/UIBaseObject.h"

#include <string>
#include <string_view>

namespace testkit {

inline std::string Read(const UIBaseObject& object, std::string_view name)
{
    UIString value;
    if (!object.GetProperty(name, value))
        return "<none>";
    return UIWideToNarrow(value);
}

} // namespace testkit
