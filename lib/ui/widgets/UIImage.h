// The image widget: shows an image style, or a plain area of a source canvas, optionally stretched to the
// widget's size.
#pragma once

#include "ui/core/UICanvas.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIImageStyle.h"

#include <optional>

class UIImage : public UIWidget {
public:
    static constexpr int TypeId = UITypeImage;

    // Takes no input unless asked to ("GetsInput").
    UIImage();
    // Detaches the style and the source canvas.
    ~UIImage() override = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Image"; }
    UIBaseObject* NewInstance() const override { return new UIImage; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The widget's own handling, then the message counts as handled whatever that said.
    bool ProcessMessage(const UIMessage& message) override;
    // An image has no widget style: it takes its sounds, event scripts and effectors from its image style.
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    UIStyle* GetFallbackStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    UIImageStyle* GetStyle() const { return m_style.Get(); }
    void SetStyle(UIImageStyle* style) { m_style.Set(style); }
    UICanvas* GetSource() const { return m_source.Get(); }
    // While no source rectangle is given, a new source makes the rectangle its whole canvas.
    void SetSource(UICanvas* canvas);
    // Empty text clears the source; true when the text was empty or a canvas of that name was found.
    bool SetSourceResource(const UIString& name);
    // Left, top, right, bottom, marked given; with none only the mark is removed and, with a source, the
    // rectangle becomes the whole canvas again.
    void SetSourceRect(const std::optional<UIRect>& rect);
    bool IsSourceRectGiven() const { return m_sourceRectGiven; }
    // Left, top, right, bottom of the area drawn from the source.
    UIRect GetSourceRect() const;
    bool GetStretch() const { return m_stretch; }
    void SetStretch(bool stretch) { m_stretch = stretch; }

private:
    void UseWholeSource();

    UIObjectRef<UIImageStyle> m_style{this};
    bool m_stretch = true;
    bool m_sourceRectGiven = false;
    UIObjectRef<UICanvas> m_source{this};
    // x, y, width, height.
    int32_t m_sourceX = 0;
    int32_t m_sourceY = 0;
    int32_t m_sourceWidth = 0;
    int32_t m_sourceHeight = 0;
};
