// The look of drop-down boxes: start cap, tiled background and down arrow in four states, the height of the
// open list, the inset of the shown item, and the styles of the open list box and its scroll bar.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIListboxStyle.h"
#include "ui/widgets/UIScrollbarStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <array>
#include <cstdint>
#include <memory>

class UIDropdownboxStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeDropdownboxStyle;

    // Image index = state * 3 + part.
    enum State : int { StateNormal = 0, StateDisabled = 1, StateSelected = 2, StatePressed = 3 };
    enum Part : int { PartStartCap = 0, PartBackground = 1, PartDownArrow = 2 };
    static constexpr int PartsPerState = 3;
    static constexpr int ImageCount = 12;

    UIDropdownboxStyle();
    UIDropdownboxStyle(const UIDropdownboxStyle&) = delete;
    UIDropdownboxStyle& operator=(const UIDropdownboxStyle&) = delete;
    ~UIDropdownboxStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "DropdownboxStyle"; }
    UIBaseObject* NewInstance() const override { return new UIDropdownboxStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The image at the index, else the Normal image of the same part (which may be null too).
    UIImageStyle* GetImage(int index) const;
    void SetImage(int index, UIImageStyle* image);
    // The index of one of the twelve image names (ASCII case ignored), or -1.
    static int FindImageIndex(std::string_view name);

    int32_t GetDropBy() const { return m_dropBy; }
    void SetDropBy(int32_t height) { m_dropBy = height; }
    const UIRect& GetPadding() const { return m_padding; }
    void SetPadding(const UIRect& padding) { m_padding = padding; }
    UIScrollbarStyle* GetScrollbarStyle() const { return m_scrollbarStyle.Get(); }
    void SetScrollbarStyle(UIScrollbarStyle* style) { m_scrollbarStyle.Set(style); }
    UIListboxStyle* GetListboxStyle() const { return m_listboxStyle.Get(); }
    void SetListboxStyle(UIListboxStyle* style) { m_listboxStyle.Set(style); }

private:
    int32_t m_dropBy = 100;
    UIRect m_padding;
    // Held behind pointers: a reference slot cannot move.
    std::array<std::unique_ptr<UIObjectRef<UIImageStyle>>, ImageCount> m_images;
    UIObjectRef<UIScrollbarStyle> m_scrollbarStyle{this};
    UIObjectRef<UIListboxStyle> m_listboxStyle{this};
};
