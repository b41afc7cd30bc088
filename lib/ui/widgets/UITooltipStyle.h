// The look of tooltips: a box drawn by a grid style around either a text laid out with a text style inside
// a padding, or the widgets a template builds for one data item.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIString.h"
#include "ui/core/UITypes.h"
#include "ui/widgets/UIStyle.h"

#include <cstdint>
#include <memory>

class UICanvas;
class UIDataSource;
class UIGridStyle;
class UIShadowStyle;
class UITemplate;
class UITemplateCache;
class UITextStyle;

class UITooltipStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeTooltipStyle;

    UITooltipStyle();
    UITooltipStyle(const UITooltipStyle&) = delete;
    UITooltipStyle& operator=(const UITooltipStyle&) = delete;
    // Releases every reference and the built instances.
    ~UITooltipStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TooltipStyle"; }
    UIBaseObject* NewInstance() const override { return new UITooltipStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The box a text tooltip needs, padding included: the text as one line without a maximum width, else
    // wrapped at it. 0,0 without a text style.
    UIPoint GetTextSize(const UIString& text) const;
    // Draws the box and the text from the canvas origin; ticks animate the box's pictures.
    void RenderTextTooltip(UICanvas& canvas, const UIString& text, int32_t ticks) const;
    // The template's instance size; 0,0 without a template.
    UIPoint GetTemplateSize() const;
    // Draws the box and the widgets the template builds for the data item at the data index.
    void RenderTemplateTooltip(UICanvas& canvas, int32_t ticks);

    // The data item a template tooltip shows; a different index drops the instances built so far.
    void SetDataIndex(int32_t index);
    int32_t GetDataIndex() const { return m_dataIndex; }
    void SetGridStyle(UIGridStyle* style);
    UIGridStyle* GetGridStyle() const { return m_gridStyle.Get(); }
    // A new data source or template drops the instances built from the old one.
    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    void SetTemplate(UITemplate* tmpl);
    UITemplate* GetTemplate() const { return m_template.Get(); }
    // The instance widgets built for the item, or null when none are built.
    const UIObjectList* FindInstance(const UIBaseObject* item) const;
    void SetTextStyle(UITextStyle* style);
    UITextStyle* GetTextStyle() const { return m_textStyle.Get(); }
    void SetTextShadowStyle(UIShadowStyle* style);
    UIShadowStyle* GetTextShadowStyle() const { return m_textShadowStyle.Get(); }
    // -1 (or anything not above 0) lays the text out as one line.
    void SetMaxWidth(int32_t width) { m_maxWidth = width; }
    int32_t GetMaxWidth() const { return m_maxWidth; }
    void SetTextPadding(const UIRect& padding) { m_textPadding = padding; }
    const UIRect& GetTextPadding() const { return m_textPadding; }
    void SetTextColor(const UIColor& color) { m_textColor = color; }
    const UIColor& GetTextColor() const { return m_textColor; }

private:
    UIObjectRef<UIGridStyle> m_gridStyle;
    UIObjectRef<UIDataSource> m_dataSource;
    int32_t m_dataIndex = 0;
    UIObjectRef<UITemplate> m_template;
    std::unique_ptr<UITemplateCache> m_instances;
    int32_t m_maxWidth = -1;
    UIRect m_textPadding;
    UIColor m_textColor = UIColor::white;
    UIObjectRef<UITextStyle> m_textStyle;
    UIObjectRef<UIShadowStyle> m_textShadowStyle;
};
