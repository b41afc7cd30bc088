// An ordered group of data sources and further containers (table columns, tree branches) that relays every
// change inside them to its own listeners.
#pragma once

#include "ui/core/UIDataSourceBase.h"

#include <vector>

// Holds one reference per child, is each child's parent and listens to each child. Codes sent: 0 own
// property set, children re-ordered or all removed; 1 child added; 2 child removed; 3 a change inside a
// child.
class UIDataSourceContainer : public UIDataSourceBase {
public:
    static constexpr int TypeId = UITypeDataSourceContainer;

    UIDataSourceContainer() = default;
    // Releases every child without notifications.
    ~UIDataSourceContainer() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIDataSourceBase::IsA(typeId); }
    const char* GetTypeName() const override { return "DataSourceContainer"; }
    UIBaseObject* NewInstance() const override { return new UIDataSourceContainer; }
    // Stores the property and notifies code 0 when stored; the answer is false in every case, as for data
    // sources.
    bool SetProperty(std::string_view name, const UIString& value) override;
    void ResetLocalizedStrings() override;
    // Appends a data source or container (code 1). Refused: anything else, a child already listed, and this
    // container or one that holds it (a cycle would relay and recurse forever).
    bool AddChild(UIBaseObject* child) override;
    // Only a child whose parent is this container; code 2.
    bool RemoveChild(UIBaseObject* child) override;
    // The first child of that name; no dotted paths.
    UIBaseObject* GetChild(std::string_view name) const override;
    // Replaces the list's contents with the children.
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override { return static_cast<int>(m_children.size()); }
    // False for children that are not listed.
    bool CanMoveChild(UIBaseObject* child, int direction) const override;
    // Moves a listed child (code 0); the child keeps its reference, parent and listener.
    bool MoveChild(UIBaseObject* child, int direction) override;
    // Releases every child, then notifies code 0 once.
    void Clear() override;

    // Null when the index, taken as unsigned, is not below the count.
    UIDataSourceBase* GetDataSourceAt(int index) const;
    // Inserts before the child at the index (appends at or past the end), code 1. Does nothing for a
    // negative index, a null child, a child that already has a parent, or one that would make a cycle.
    void InsertDataSourceAt(UIDataSourceBase* child, int index);

private:
    // True when the object is this container or holds it somewhere below.
    bool WouldMakeCycle(const UIBaseObject* object) const;
    void Adopt(UIDataSourceBase* child);
    void Release(UIDataSourceBase* child);
    std::vector<UIDataSourceBase*>::const_iterator Find(const UIBaseObject* child) const;

    std::vector<UIDataSourceBase*> m_children;
};
