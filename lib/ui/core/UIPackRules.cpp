// Packing formulas and the rule name table.
#include "ui/core/UIPackRules.h"

#include "ui/core/UIMath.h"

namespace {

// Gives the point of the widget that a rule measures from: its near edge, middle or far edge. The
// 64-bit parameters keep x + w from wrapping. With x = 10 and w = 5, Center gives (10 + 15) / 2 =
// 12 and Far gives 15.
int32_t OwnAnchorPosition(int32_t anchor, int64_t x, int64_t w)
{
    switch (anchor) {
    case UIPackLocation::Center:
        return UIClampToInt(static_cast<double>((x + (x + w)) / 2));
    case UIPackLocation::Far:
        return UIClampToInt(static_cast<double>(x + w));
    default:
        return static_cast<int32_t>(x);
    }
}

// The matching point on the parent's axis, which starts at 0. With P = 101 Center gives 50; an
// unknown anchor counts as Near.
int32_t ParentAnchorPosition(int32_t anchor, int32_t P)
{
    switch (anchor) {
    case UIPackLocation::Center:
        return P / 2;
    case UIPackLocation::Far:
        return P;
    default:
        return 0;
    }
}

// A double holds sums of a few 32-bit values exactly, so the conversion loses nothing before the
// clamp.
int32_t ToInt(int64_t value)
{
    return UIClampToInt(static_cast<double>(value));
}

} // namespace

// Absolute keeps a fixed gap to the parent: P = 200 and a = 50 give 150. Proportional takes a/b of
// P: 2/3 of 300 gives 200. A zero b leaves the size alone.
int32_t UIPackSize::Apply(int32_t P, int32_t w) const
{
    switch (kind) {
    case Absolute:
        return ToInt(int64_t{P} - a);
    case Proportional:
        return b == 0 ? w : UIRoundToInt(static_cast<double>(P) * a / b);
    case Ratio:
        return UIRoundToInt(static_cast<double>(P) * ratio);
    default:
        return w;
    }
}

void UIPackSize::Update(int32_t P, int32_t w)
{
    if (kind == Absolute) {
        a = ToInt(int64_t{P} - w);
        b = 1;
    } else if (kind == Proportional) {
        // A zero extent cannot serve as denominator, so one half is recorded instead.
        if (P == 0) {
            a = 1;
            b = 2;
        } else {
            a = w;
            b = P;
        }
    }
}

// Shifts x by the distance between where the own anchor is (A) and where it belongs. Far on Far
// with P = 200, x = 10, w = 30 and n = -5 has A = 40 and Q = 200, so the result is 10 + 155 = 165
// and the far edge lies at 195.
int32_t UIPackLocation::Apply(int32_t P, int32_t x, int32_t w) const
{
    const int64_t A = OwnAnchorPosition(ownAnchor, x, w);
    const int64_t Q = ParentAnchorPosition(parentAnchor, P);
    switch (kind) {
    case Fixed:
        return ToInt(x + (Q + n - A));
    case Proportional: {
        const int64_t offset = d == 0 ? 0 : UIRoundToInt(static_cast<double>(P) * n / d);
        return ToInt(x + offset + Q - A);
    }
    case Ratio:
        return ToInt(int64_t{UIRoundToInt(static_cast<double>(P) * ratio)} - w / 2);
    default:
        return x;
    }
}

// Records the signed distance from the parent's anchor to the widget's own, the inverse of Apply.
// Ratio rules stay unchanged.
void UIPackLocation::Update(int32_t P, int32_t x, int32_t w)
{
    const int64_t A = OwnAnchorPosition(ownAnchor, x, w);
    const int64_t Q = ParentAnchorPosition(parentAnchor, P);
    if (kind == Fixed) {
        n = ToInt(A - Q);
    } else if (kind == Proportional) {
        if (P == 0) {
            n = 1;
            d = 1;
        } else {
            n = ToInt(A - Q);
            d = P;
        }
    }
}

UIPackRuleTable::UIPackRuleTable()
{
    const struct {
        const char* longName;
        const char* shortName;
        int32_t kind;
    } sizes[] = {
        {"Fixed", "F", UIPackSize::Fixed},
        {"Absolute", "A", UIPackSize::Absolute},
        {"Proportional", "P", UIPackSize::Proportional},
    };
    for (const auto& size : sizes) {
        UIPackSize rule;
        rule.kind = size.kind;
        m_sizes[size.longName] = rule;
        m_sizes[size.shortName] = rule;
    }

    const char* anchorNames[] = {"Near", "Center", "Far"};
    const char* anchorShort[] = {"N", "C", "F"};
    const char* kindNames[] = {"Fixed", "Proportional"};
    const char* kindShort[] = {"F", "P"};
    // The loop counters are stored as enum values, so the name arrays must keep the order of Kind
    // and Anchor. Own 2, kind 0 and parent 0 become "FarFixedNear" and "FFN".
    for (int32_t own = 0; own < 3; ++own) {
        for (int32_t kind = 0; kind < 2; ++kind) {
            for (int32_t parent = 0; parent < 3; ++parent) {
                UIPackLocation rule;
                rule.kind = kind;
                rule.ownAnchor = own;
                rule.parentAnchor = parent;
                m_locations[std::string(anchorNames[own]) + kindNames[kind] + anchorNames[parent]] = rule;
                m_locations[std::string(anchorShort[own]) + kindShort[kind] + anchorShort[parent]] = rule;
            }
        }
    }

    const struct {
        const char* templateName;
        const char* aliases[6];
    } aliases[] = {
        {"NearFixedNear", {"Left", "LeftFixed", "LeftFixedLeft", "Top", "TopFixed", "TopFixedTop"}},
        {"NearFixedCenter", {"Center", "LeftFixedCenter", "TopFixedCenter"}},
        {"NearFixedFar", {"Right", "LeftFixedRight", "Bottom", "TopFixedBottom"}},
        {"FarFixedCenter", {"RightFixedCenter", "BottomFixedCenter"}},
        {"FarFixedFar", {"RightFixed", "RightFixedRight", "BottomFixed"}},
        {"NearProportionalNear", {"LeftProportional", "TopProportional"}},
        {"CenterProportionalNear", {"Proportional", "CenterProportionalLeft", "CenterProportionalTop"}},
        {"FarProportionalFar", {"RightProportional", "BottomProportional"}},
    };
    // Must follow the loop above, because at() throws for a template name not yet in the map.
    for (const auto& entry : aliases) {
        const UIPackLocation rule = m_locations.at(entry.templateName);
        for (const char* alias : entry.aliases) {
            if (alias != nullptr)
                m_locations[alias] = rule;
        }
    }
}

// The pointer leads into the table's own map, which gains no entries after construction. An
// unknown name gives null.
const UIPackSize* UIPackRuleTable::FindSizeRule(std::string_view name) const
{
    const auto it = m_sizes.find(name);
    return it == m_sizes.end() ? nullptr : &it->second;
}

const UIPackLocation* UIPackRuleTable::FindLocationRule(std::string_view name) const
{
    const auto it = m_locations.find(name);
    return it == m_locations.end() ? nullptr : &it->second;
}
