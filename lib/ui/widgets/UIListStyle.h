// The look of lists: row geometry, grid and selection colours and the text that draws every label. The tree
// view style adds its icons and indentation to it.
#pragma once

#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <cstdint>

class UIListStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeListStyle;

    // Owns the label text and an image.
    UIListStyle();
    UIListStyle(const UIListStyle&) = delete;
    UIListStyle& operator=(const UIListStyle&) = delete;
    ~UIListStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ListStyle"; }
    UIBaseObject* NewInstance() const override { return new UIListStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Links the label text and the image with this style as their parent, so that their relative paths
    // resolve from here.
    void Link() override;

    const UIColor& GetGridColor() const { return m_gridColor; }
    void SetGridColor(const UIColor& color) { m_gridColor = color; }
    int32_t GetCellHeight() const { return m_cellHeight; }
    void SetCellHeight(int32_t height) { m_cellHeight = height; }
    const UIPoint& GetCellPadding() const { return m_cellPadding; }
    void SetCellPadding(const UIPoint& padding) { m_cellPadding = padding; }
    // Cell height plus the vertical padding.
    int32_t GetRowHeight() const;
    const UIColor& GetSelectionBackgroundColor() const { return m_selectionBackground; }
    const UIColor& GetSelectionLineColor() const { return m_selectionLine; }
    UIText& GetLabelText() const { return *m_label; }
    UIImage& GetIconImage() const { return *m_image; }

protected:
    // Runs the child's Link (or its property access) with this style as its parent.
    template <typename F> auto WithParent(UIBaseObject& child, F&& action) const
    {
        UIBaseObject* previous = child.GetParent();
        child.SetParent(const_cast<UIListStyle*>(this));
        auto result = action();
        child.SetParent(previous);
        return result;
    }

private:
    UIColor m_gridColor{0, 0, 0, 255};
    int32_t m_cellHeight = 16;
    UIPoint m_cellPadding{2, 2};
    UIText* m_label;
    UIImage* m_image;
    UIColor m_selectionBackground{255, 255, 136, 255};
    UIColor m_selectionLine{255, 85, 204, 255};
};
