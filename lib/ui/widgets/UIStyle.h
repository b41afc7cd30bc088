// The common base of every look object: a named UI object that holds how something is drawn.
#pragma once

#include "ui/core/UIBaseObject.h"

// Abstract: every concrete style supplies its own tag and NewInstance.
class UIStyle : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Style"; }
};
