// Packing rules: how a widget's size and position follow its parent's extent, and the table of rule names.
#pragma once

#include "utils/AsciiCase.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Reference extent P of an axis is the parent's scroll extent; w is the widget's size and x its position.
struct UIPackSize {
    enum Kind : int32_t { Fixed = 0, Absolute = 1, Proportional = 2, Ratio = 3 };

    int32_t kind = Fixed;
    int32_t a = 2;
    int32_t b = 3;
    float ratio = 0.5f;

    // The new size for a parent extent P (Fixed keeps w).
    int32_t Apply(int32_t P, int32_t w) const;
    // Re-captures the rule from the present size so that a later Apply keeps it.
    void Update(int32_t P, int32_t w);
};

struct UIPackLocation {
    enum Kind : int32_t { Fixed = 0, Proportional = 1, Ratio = 2 };
    enum Anchor : int32_t { Near = 0, Center = 1, Far = 2 };

    int32_t kind = Fixed;
    int32_t ownAnchor = Near;
    int32_t parentAnchor = Near;
    int32_t n = 1;
    int32_t d = 1;
    float ratio = 0.5f;

    // The new position for a parent extent P. A Ratio rule centres the widget at P × ratio.
    int32_t Apply(int32_t P, int32_t x, int32_t w) const;
    // Re-captures the rule from the present position so that a later Apply keeps it.
    void Update(int32_t P, int32_t x, int32_t w);
};

// The named rule templates ("Fixed", "A", "NearFixedFar", "CPC", "Right", ...), looked up case-insensitively.
class UIPackRuleTable {
public:
    UIPackRuleTable();

    const UIPackSize* FindSizeRule(std::string_view name) const;
    const UIPackLocation* FindLocationRule(std::string_view name) const;

private:
    std::map<std::string, UIPackSize, AsciiLessNoCase> m_sizes;
    std::map<std::string, UIPackLocation, AsciiLessNoCase> m_locations;
};
