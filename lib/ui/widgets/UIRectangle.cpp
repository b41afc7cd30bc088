// Drawing the rectangle outline.
#include "ui/widgets/UIRectangle.h"

#include "ui/core/UICanvas.h"

// Outlines the widget in its own coordinates; sizes of zero or one pixel are handled first,
// because the closed strip would collapse onto itself.
void UIRectangle::Render(UICanvas& canvas)
{
    const float w = static_cast<float>(GetWidth());
    const float h = static_cast<float>(GetHeight());
    if (GetWidth() == 0 || GetHeight() == 0)
        return;
    if (GetWidth() == 1) {
        const float line[4] = {0.0f, 0.0f, 0.0f, h};
        canvas.DrawLine(line);
        return;
    }
    if (GetHeight() == 1) {
        const float line[4] = {0.0f, 0.0f, w, 0.0f};
        canvas.DrawLine(line);
        return;
    }
    // The fifth point repeats the first to close the outline; 10 by 5 has its far corner at (9,
    // 4).
    const float strip[10] = {0.0f, 0.0f, w - 1, 0.0f, w - 1, h - 1, 0.0f, h - 1, 0.0f, 0.0f};
    canvas.DrawLineStrip(nullptr, 5, strip);
}
