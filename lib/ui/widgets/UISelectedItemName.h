// Property names of the form "SelectedItem.<name>", which reach a property of a widget's selected data item.
#pragma once

#include "utils/AsciiCase.h"

#include <string_view>

// The property name after "SelectedItem." (the prefix in any ASCII case); false when the name has no such
// prefix.
inline bool UISplitSelectedItemName(std::string_view name, std::string_view& property)
{
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || !AsciiEqualsNoCase(name.substr(0, dot), "SelectedItem"))
        return false;
    property = name.substr(dot + 1);
    return true;
}
