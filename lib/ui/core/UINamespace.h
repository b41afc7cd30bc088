// A plain container for objects other than widgets, holding each child by a reference.
#pragma once

#include "ui/core/UIBaseObject.h"

class UINamespace : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeNamespace;

    UINamespace() = default;
    UINamespace(const UINamespace&) = delete;
    UINamespace& operator=(const UINamespace&) = delete;
    // Removes the children from the front, clearing each parent and detaching each.
    ~UINamespace() override;

    bool IsA(int typeId) const override;
    const char* GetTypeName() const override;
    UIBaseObject* NewInstance() const override;
    void ResetLocalizedStrings() override;
    // Appends and attaches any object except null and widgets; the same child may be added twice.
    bool AddChild(UIBaseObject* child) override;
    // Erases the child's first entry, clears its parent and detaches it.
    bool RemoveChild(UIBaseObject* child) override;
    UIBaseObject* GetChild(std::string_view path) const override;
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override;
    void ClearTemplateCache() override;
    bool CanMoveChild(UIBaseObject* child, int direction) const override;
    bool MoveChild(UIBaseObject* child, int direction) override;
    void Link() override;

    // The child at a list position; null for a negative index or one at or beyond the count.
    virtual UIBaseObject* GetChildAt(int index) const;

private:
    UIObjectList m_children;
};
