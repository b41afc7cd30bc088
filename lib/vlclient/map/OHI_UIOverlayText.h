// A text label of a map at an icon's position, laid out with a UI text style, optionally over a picture
// (facility names and percentages, battle-plan labels).
#pragma once

#include "ui/core/UIString.h"
#include "ui/widgets/UITextStyle.h"
#include "vlclient/map/OHI_UIOverlayImage.h"

#include <cstdint>

class UIShadowStyle;

// The text is drawn as given: labels may come from other players, so it is never looked up as a key.
class OHI_UIOverlayText : public OHI_UIOverlayImage {
public:
    explicit OHI_UIOverlayText(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    // The picture, then the label clipped to its rectangle.
    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override;
    // The picture's bounds widened to the text laid out without wrapping.
    void UpdateBounds() override;
    // The same with the text wrapped at the width.
    virtual void UpdateBoundsForWidth(int32_t width);

    // Lays the text out at the wrap width (0: no wrapping) unless the text, width and style are those of
    // the last layout.
    void Layout(int32_t width);
    int32_t GetLayoutCount() const { return m_layoutCount; }
    const UITextLines& GetLines() const { return m_lines; }

    UITextStyle* textStyle = nullptr;
    UIShadowStyle* textShadowStyle = nullptr;
    UIString text;
    // 0 left, 2 right, anything else centred; 0 top, 2 bottom, anything else centred.
    int32_t horizontalAlign = 1;
    int32_t verticalAlign = 1;
    UIString layoutText;
    UITextStyle* layoutStyle = nullptr;
    int32_t layoutWidth = -10;
    int32_t textWidth = 0;
    int32_t textHeight = 0;

private:
    void WidenBounds();

    UITextLines m_lines;
    int32_t m_layoutCount = 0;
};
