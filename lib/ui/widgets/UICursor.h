// A mouse cursor picture; widgets refer to cursors through "Cursor", "DragBadCursor" and "DragGoodCursor".
#pragma once

#include "ui/core/UIBaseObject.h"

class UICursor : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeCursor;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Cursor"; }
};
