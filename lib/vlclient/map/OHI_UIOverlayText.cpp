// A text label of a map at an icon's position, laid out with a UI text style, optionally over a picture
// (facility names and percentages, battle-plan labels).
#include "vlclient/map/OHI_UIOverlayText.h"

#include "ui/core/UICanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures a text label and draws it over the picture of its base class. Layout keeps the lines
// and size for the last text, width and style, and both the bounds methods and DrawSelf go through
// it. The bounds methods fit a box around picture and text; DrawSelf turns that box into pixels,
// lays the text out at the pixel width and renders it clipped.
const char kClassName[] = "OHI_UIOverlayText";

int Alignment(int32_t horizontalAlign)
{
    if (horizontalAlign == 0)
        return TextAlignmentLeft;
    return horizontalAlign == 2 ? TextAlignmentRight : TextAlignmentCenter;
}

} // namespace

OHI_UIOverlayText::OHI_UIOverlayText(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayImage(parent, enabled)
{
}

const char* OHI_UIOverlayText::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayText::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayImage::IsA(className);
}

void OHI_UIOverlayText::Layout(int32_t width)
{
    // The initial layoutWidth of -10 makes a first call with width 0 do the work. Styles are
    // compared by pointer, so a change inside the same style object is not noticed.
    if (text == layoutText && width == layoutWidth && textStyle == layoutStyle)
        return;
    layoutText = text;
    layoutWidth = width;
    layoutStyle = textStyle;
    m_lines.Clear();
    textWidth = textHeight = 0;
    if (textStyle) {
        textStyle->LayoutText(text, std::max(width, 0), textWidth, textHeight, &m_lines);
        ++m_layoutCount;
    }
}

void OHI_UIOverlayText::WidenBounds()
{
    // Takes the larger of text and picture per axis and centres the box on zero: text 40 wide over
    // a picture 32 wide gives -20 to 20. Layout must have run first, as it sets the text size.
    const float width = std::max(float(textWidth), boundsX1 - boundsX0);
    const float height = std::max(float(textHeight), boundsY1 - boundsY0);
    SetBounds(-width * 0.5f, -height * 0.5f, width * 0.5f, height * 0.5f);
}

void OHI_UIOverlayText::UpdateBounds()
{
    OHI_UIOverlayImage::UpdateBounds();
    Layout(0);
    WidenBounds();
}

void OHI_UIOverlayText::UpdateBoundsForWidth(int32_t width)
{
    OHI_UIOverlayImage::UpdateBounds();
    Layout(width);
    WidenBounds();
}

void OHI_UIOverlayText::DrawSelf(UICanvas& canvas, const OverlayContext& context)
{
    OHI_UIOverlayImage::DrawSelf(canvas, context);
    if (!textStyle || text.empty())
        return;
    const OverlayRect world{position.x + extentX0, position.y + extentY0, position.x + extentX1,
                            position.y + extentY1};
    const OverlayRect rect = context.WorldRectToMapPixels(world, {boundsX0, boundsY0, boundsX1, boundsY1});
    if (!context.RectOnScreen(rect))
        return;
    context.ApplyToCanvas(canvas);

    canvas.PushState();
    const UICanvasState& state = canvas.GetState();
    UIRect previousClip;
    canvas.GetClipRect(previousClip);
    const bool wasClipping = canvas.IsClipEnabled();
    const int32_t left = int32_t(std::floor(rect.x0)), top = int32_t(std::floor(rect.y0));
    // The clip rectangle needs the canvas origin added, while the text position passed to
    // RenderLines leaves it out.
    canvas.SetClipRect({left + state.originX, top + state.originY,
                        int32_t(std::floor(rect.x1)) + state.originX,
                        int32_t(std::floor(rect.y1)) + state.originY});
    canvas.SetClipEnabled(true);

    const int32_t width = int32_t(rect.x1 - rect.x0);
    const int32_t height = int32_t(rect.y1 - rect.y0);
    // Must come before the vertical placement, because wrapping at this width can change
    // textHeight. In a box 40 high, text 16 high starts 12 below the top when centred and 24 below
    // when bottom aligned.
    Layout(width);
    int32_t y = top;
    if (verticalAlign == 2)
        y += height - textHeight;
    else if (verticalAlign != 0)
        y += (height - textHeight) / 2;
    textStyle->RenderLines(Alignment(horizontalAlign), text, m_lines, canvas, {left, y}, width,
                           textShadowStyle);

    // Flushed while the label's own clip is still set; only then are the earlier clip and state
    // put back.
    canvas.Flush();
    canvas.SetClipEnabled(wasClipping);
    canvas.SetClipRect(previousClip);
    canvas.PopState();
}
