// A numbered table of cursors; a widget shows the entry of its move or resize zone while the user drags it.
#pragma once

#include "ui/core/UIBaseObject.h"

class UICursor;

class UICursorSet : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeCursorSet;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "CursorSet"; }

    // The cursor at the index; null outside the table or for an empty entry.
    virtual UICursor* GetCursor(int index) const = 0;
};
