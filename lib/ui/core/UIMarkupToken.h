// One token of UI markup: an opening, empty or closing tag with its attributes, or a run of character data.
#pragma once

#include "ui/core/UIString.h"

#include <map>
#include <string>

struct UIMarkupToken {
    // For a tag, the element name as written (case kept); for character data, the data with escapes resolved.
    UIString text;
    // Lower-case attribute names in byte order; a later attribute of the same name replaced the earlier one.
    std::map<std::string, UIString> attributes;
    bool isData = false;
    // The tag ended with '>' and opens an element with content and a close tag.
    bool isOpen = false;
    bool isClose = false;

    // An empty element («<name/>») has all three flags false.
    bool IsEmptyElement() const { return !isData && !isOpen && !isClose; }

    void Reset()
    {
        text.clear();
        attributes.clear();
        isData = isOpen = isClose = false;
    }

    bool operator==(const UIMarkupToken& other) const = default;
};
