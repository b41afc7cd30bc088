// The look of tree views: the list look plus the expand and collapse icons and the indentation per level.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIListStyle.h"

class UITreeViewStyle : public UIListStyle {
public:
    static constexpr int TypeId = UITypeTreeViewStyle;

    UITreeViewStyle() = default;
    ~UITreeViewStyle() override = default;

    // Not a list style: a list cannot take a tree view style.
    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TreeViewStyle"; }
    UIBaseObject* NewInstance() const override { return new UITreeViewStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "ImageStyleCollapsed" and "ImageStyleExpanded" take paths to image styles; one that does not resolve
    // yet is kept for Link.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    int32_t GetIndentation() const { return m_indentation; }
    // 0 the collapsed icon, 1 the expanded one.
    void SetIcon(int index, UIImageStyle* icon);
    UIImageStyle* GetIcon(int index) const;
    // The icon image showing the expanded or collapsed icon, sized to the smaller of cell height and
    // indentation and centred in the icon box.
    UIImage& GetExpandIcon(bool expanded) const;

private:
    UIObjectRef<UIImageStyle> m_collapsed{this};
    UIObjectRef<UIImageStyle> m_expanded{this};
    int32_t m_indentation = 16;
};
