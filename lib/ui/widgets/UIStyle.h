// The common base of every look object: a named UI object that holds how something is drawn, apart from the
// widgets that use it.
#pragma once

#include "ui/core/UIBaseObject.h"

// Adds nothing but its type. Abstract: every concrete style supplies its own tag and NewInstance.
class UIStyle : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Style"; }
};
