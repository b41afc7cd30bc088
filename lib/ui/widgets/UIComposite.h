// A page that lines its visible widget children up in one row or one column: a stack panel.
#pragma once

#include "ui/core/UIPage.h"

#include <cstdint>

class UIComposite : public UIPage {
public:
    static constexpr int TypeId = UITypeComposite;

    enum Orientation : int32_t { Horizontal = 0, Vertical = 1 };
    enum Alignment : int32_t { Front = 0, Center = 1, Back = 2 };
    enum SpacingType : int32_t { Fill = 0, Spread = 1, Constant = 2 };
    enum Padding : int32_t { Internal = 0, External = 1, Both = 2 };

    bool IsA(int typeId) const override { return typeId == TypeId || UIPage::IsA(typeId); }
    const char* GetTypeName() const override { return "Composite"; }
    UIBaseObject* NewInstance() const override { return new UIComposite; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool AddChild(UIBaseObject* child) override;
    bool RemoveChild(UIBaseObject* child) override;
    bool MoveChild(UIBaseObject* child, int direction) override;
    void Link() override;
    bool InsertChildBefore(UIBaseObject* child, UIBaseObject* reference) override;
    bool InsertChildAfter(UIBaseObject* child, UIBaseObject* reference) override;
    // The page's packing, then the children placed along the axis and the scroll extent set to the content.
    void Pack() override;

    void SetOrientation(int32_t orientation);
    void SetSpacing(int32_t spacing);
    void SetAlignment(int32_t alignment);
    void SetSpacingType(int32_t spacingType);
    void SetPadding(int32_t padding);
    int32_t GetOrientation() const { return m_orientation; }
    int32_t GetSpacing() const { return m_spacing; }
    int32_t GetAlignment() const { return m_alignment; }
    int32_t GetSpacingType() const { return m_spacingType; }
    int32_t GetPadding() const { return m_padding; }

private:
    // The visible widget children in child order.
    UIObjectList VisibleWidgets() const;
    // Each returns the content extent on the axis.
    int32_t LayoutFill(const UIObjectList& children);
    int32_t LayoutNatural(const UIObjectList& children, int32_t gap);
    void AlignLeftover(const UIObjectList& children, int32_t leftover);
    void SpreadLeftover(const UIObjectList& children, int32_t leftover);

    int32_t Along(const UIPoint& point) const { return m_orientation == Vertical ? point.y : point.x; }
    // The point with its axis coordinate replaced.
    UIPoint WithAlong(UIPoint point, int32_t value) const;
    bool PadsInside() const { return m_padding == Internal || m_padding == Both; }
    bool PadsOutside() const { return m_padding == External || m_padding == Both; }

    bool m_packing = false;
    int32_t m_orientation = Vertical;
    int32_t m_spacing = 0;
    int32_t m_alignment = Front;
    int32_t m_spacingType = Spread;
    int32_t m_padding = Internal;
};
