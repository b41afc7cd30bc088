// The static text widget: a source text (possibly a localisation key), the text it displays, and a cached
// layout of that text drawn through a text style.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextStyle.h"

class UIText : public UIWidget {
public:
    static constexpr int TypeId = UITypeText;

    UIText() = default;

    // UIBaseObject
    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Text"; }
    UIBaseObject* NewInstance() const override { return new UIText; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Unless locked, the source text is localised again into the displayed text.
    void ResetLocalizedStrings() override;

    // UIWidget
    void SetRect(const UIRect& rect) override;
    void SetSize(const UIPoint& size) override;
    void SetWidth(int32_t width) override;
    // Lays out first when the layout is stale.
    UIPoint GetScrollExtent() const override;
    // Line steps: 1 across, the font's leading down (1 without a font).
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    bool CanFocus() const override { return false; }
    // Texts have no widget style of their own: the font is a text style, which holds no widget fallbacks.
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    void Render(UICanvas& canvas) override;

    // Ignored while the text is locked; otherwise stored and localised into the displayed text.
    void SetText(const UIString& source);
    const UIString& GetText() const { return m_sourceText; }
    void SetLocalText(const UIString& text);
    const UIString& GetLocalText() const { return m_displayedText; }
    void AppendLocalText(const UIString& text);

    void SetFont(UITextStyle* font);
    UITextStyle* GetFont() const { return m_font.Get(); }
    void SetShadowStyle(UIShadowStyle* style);
    UIShadowStyle* GetShadowStyle() const { return m_shadowStyle.Get(); }
    void SetMargin(const UIRect& margin);
    const UIRect& GetMargin() const { return m_margin; }

    // Drawing-only settings: they leave the layout alone.
    void SetTextColor(const UIColor& color) { m_textColor = color; }
    const UIColor& GetTextColor() const { return m_textColor; }
    void SetMaxLines(int32_t lines) { m_maxLines = lines; }
    int32_t GetMaxLines() const { return m_maxLines; }
    void SetTruncateElipsis(bool on) { m_truncateElipsis = on; }
    bool GetTruncateElipsis() const { return m_truncateElipsis; }
    void SetTextAlignment(int alignment) { m_alignment = alignment; }
    int GetTextAlignment() const { return m_alignment; }
    void SetTextAlignmentVertical(int alignment) { m_verticalAlignment = alignment; }
    int GetTextAlignmentVertical() const { return m_verticalAlignment; }

    // Locking empties the source text; while locked the text is filled only through SetLocalText (cells of
    // trees, lists and tables).
    void SetTextLocked(bool locked);
    bool IsTextLocked() const { return m_textLocked; }

    // The laid-out size without margins.
    UIPoint GetTextExtent();
    // The number of lines minus one; 0 for fewer than two lines.
    int32_t GetLastLineIndex();
    // Drops the first lines of the displayed text, keeping the layout (colours included) of the rest.
    void RemoveLines(int32_t count);
    // Sizes the widget to its text laid out at the maximum width.
    void SizeToText();

    const UITextLines& GetLines() const { return m_lines; }
    bool IsLayoutDirty() const { return m_layoutDirty; }

private:
    // Rebuilds the cached layout at the content width; nothing happens without a font.
    void Layout();
    void LayoutIfDirty()
    {
        if (m_layoutDirty)
            Layout();
    }

    UIObjectRef<UITextStyle> m_font{this};
    UIObjectRef<UIShadowStyle> m_shadowStyle{this};
    UIString m_sourceText;
    UIString m_displayedText;
    bool m_layoutDirty = true;
    UITextLines m_lines;
    int m_alignment = TextAlignmentLeft;
    UIRect m_margin;
    UIPoint m_textExtent;
    UIColor m_textColor = UIColor::white;
    bool m_textLocked = false;
    int32_t m_maxLines = -1;
    bool m_truncateElipsis = true;
    int m_verticalAlignment = TextAlignmentTop;
};
