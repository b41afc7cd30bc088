// Rectangle styles: nine parts with tiling, stretching and squeezing, tinted as a whole.
#include "ui/widgets/UIRectangleStyle.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIImageStyle.h"

#include <algorithm>

namespace {

// Draws a resizable frame from up to nine images and exposes them, with their flags, colour and
// opacity, as properties. Render measures the edge images, places the centre between them, then
// the corners, then the edges, which run into any corner that was not drawn. DrawPart does the
// tiling for centre and edges and leaves the canvas scale at 1, so Render saves and restores the
// caller's scale. Table positions are used directly as indices into m_parts, m_stretch and
// m_shrink, so their order must match the part and flag constants.
constexpr const char* kPartNames[UIRectangleStyle::PartCount] = {
    "North", "South", "East", "West", "Center", "NorthEast", "NorthWest", "SouthEast", "SouthWest",
};
constexpr const char* kStretchNames[UIRectangleStyle::FlagCount] = {
    "NorthStretch", "SouthStretch", "EastStretch", "WestStretch", "CenterStretchH", "CenterStretchV",
};
constexpr const char* kShrinkNames[UIRectangleStyle::FlagCount] = {
    "NorthShrink", "SouthShrink", "EastShrink", "WestShrink", "CenterShrinkH", "CenterShrinkV",
};

// The array length is deduced from the table, so one search serves tables of different sizes; -1
// means the name is not in it.
template <size_t N> int IndexOf(const char* const (&names)[N], std::string_view name)
{
    for (size_t i = 0; i < N; ++i) {
        if (AsciiEqualsNoCase(name, names[i]))
            return static_cast<int>(i);
    }
    return -1;
}

int32_t Magnitude(int32_t value)
{
    // Widening before the negation matters for the smallest int32 value, whose positive
    // counterpart does not fit in 32 bits.
    return UIClampToInt(value < 0 ? -int64_t{value} : int64_t{value});
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    // C++ division rounds towards zero, so a negative inexact quotient is lowered by one: -5 / 4
    // gives -1 and becomes -2. The divisor must not be zero.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The cells of a row or column of count cells of the given step from start (canvas coordinates) that can
// reach the clip span [low, high); all of them when clipping is off.
void VisibleCells(int64_t start, int64_t step, int64_t count, bool clipOff, int64_t low, int64_t high,
                  int64_t& first, int64_t& last)
{
    first = 0;
    last = count - 1;
    if (clipOff)
        return;
    // The step must be positive. With start 10, step 16, five cells and a clip of [30, 60), first
    // is 20 / 16 = 1 and last is 49 / 16 = 3. When the row starts at or beyond the clip's end,
    // last falls below first and the caller's loop does not run; that relies on rounding down,
    // since -1 / 16 must give -1 and not 0.
    first = std::max<int64_t>(first, FloorDiv(low - start, step));
    last = std::min<int64_t>(last, FloorDiv(high - start - 1, step));
}

float ScaleFor(int64_t cell, int32_t image)
{
    // The image size must not be zero. Its sign carries over, so a cell of 32 for a mirrored image
    // of -16 gives -2.
    return static_cast<float>(cell) / static_cast<float>(image);
}

float Sign(int32_t value)
{
    return value < 0 ? -1.0f : 1.0f;
}

} // namespace

UIRectangleStyle::~UIRectangleStyle()
{
    // Clearing through SetPart detaches this style from each image it had attached to.
    for (int i = 0; i < PartCount; ++i)
        SetPart(i, nullptr);
}

void UIRectangleStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : kPartNames)
        names.insert(name);
    for (const char* name : kStretchNames)
        names.insert(name);
    for (const char* name : kShrinkNames)
        names.insert(name);
    names.insert("Color");
    names.insert("Opacity");
    UIStyle::GetPropertyNames(names);
}

bool UIRectangleStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (const int part = IndexOf(kPartNames, name); part >= 0) {
        UIBaseObject* found = ResolveReference(std::u16string_view(value), UITypeImageStyle);
        if (value.empty()) {
            // Also drops a path kept from before it resolved, so that Link cannot bring the part back.
            SetPart(part, nullptr);
            return UIStyle::SetProperty(name, value);
        }
        if (found != nullptr) {
            // The cast relies on the lookup having been limited to image styles by the type id
            // passed to it.
            SetPart(part, static_cast<UIImageStyle*>(found));
            return true;
        }
        // Kept as text and tried again at Link.
        return UIStyle::SetProperty(name, value);
    }
    const int stretch = IndexOf(kStretchNames, name);
    const int shrink = IndexOf(kShrinkNames, name);
    if (stretch >= 0 || shrink >= 0) {
        bool on = false;
        // Text that is not a boolean leaves the flag alone and goes to the base as an ordinary
        // property.
        if (!UIParseBoolean(value, on))
            return UIStyle::SetProperty(name, value);
        if (stretch >= 0)
            m_stretch[static_cast<size_t>(stretch)] = on;
        else
            m_shrink[static_cast<size_t>(shrink)] = on;
        return true;
    }
    if (AsciiEqualsNoCase(name, "Color")) {
        UIColor color;
        if (!UIParseColor(value, color))
            return false;
        SetColor(color);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Opacity"))
        return UIParseFloat(value, m_opacity);
    return UIStyle::SetProperty(name, value);
}

bool UIRectangleStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (const int part = IndexOf(kPartNames, name); part >= 0) {
        // An empty slot may still have a path waiting to be resolved, so the base is asked for its
        // text.
        if (m_parts[static_cast<size_t>(part)] == nullptr)
            return UIStyle::GetProperty(name, value);
        FormatObjectReference(value, m_parts[static_cast<size_t>(part)]);
        return true;
    }
    if (const int stretch = IndexOf(kStretchNames, name); stretch >= 0)
        return UIFormatBoolean(value, m_stretch[static_cast<size_t>(stretch)]);
    if (const int shrink = IndexOf(kShrinkNames, name); shrink >= 0)
        return UIFormatBoolean(value, m_shrink[static_cast<size_t>(shrink)]);
    if (AsciiEqualsNoCase(name, "Color"))
        return UIFormatColor(value, m_color);
    if (AsciiEqualsNoCase(name, "Opacity"))
        return UIFormatFloat(value, m_opacity);
    return UIStyle::GetProperty(name, value);
}

UIImageStyle* UIRectangleStyle::GetPart(int index) const
{
    return index >= 0 && index < PartCount ? m_parts[static_cast<size_t>(index)] : nullptr;
}

void UIRectangleStyle::SetPart(int index, UIImageStyle* image)
{
    if (index < 0 || index >= PartCount)
        return;
    UIImageStyle*& slot = m_parts[static_cast<size_t>(index)];
    UIImageStyle* previous = slot;
    // The new image is attached before the old one is detached. If both are the same object,
    // detaching first could drop its last reference while it is still needed.
    if (image != nullptr)
        image->Attach(this);
    slot = image;
    if (previous != nullptr)
        previous->Detach(this);
}

void UIRectangleStyle::SetStretch(int flag, bool on)
{
    if (flag >= 0 && flag < FlagCount)
        m_stretch[static_cast<size_t>(flag)] = on;
}

void UIRectangleStyle::SetShrink(int flag, bool on)
{
    if (flag >= 0 && flag < FlagCount)
        m_shrink[static_cast<size_t>(flag)] = on;
}

void UIRectangleStyle::Render(int32_t ticks, UICanvas& canvas, const UIPoint& size) const
{
    canvas.PushState();
    const UIFloatPoint savedScale = canvas.GetScale();
    UICanvasState& state = canvas.GetState();
    // Opacity and colour are changed after PushState, so PopState undoes them, and they multiply
    // what the caller had set instead of replacing it.
    state.SetOpacity(state.opacity * m_opacity);
    auto tint = [](uint8_t canvasByte, uint8_t styleByte) {
        // The product of two bytes is brought back to byte range: 255 with 255 stays 255, and 200
        // with 128 gives 25600, which scales to about 100.4 and rounds to 100.
        const float product = static_cast<float>(canvasByte * styleByte) * 0.003921569f;
        return static_cast<uint8_t>(std::clamp(UIRoundToInt(product), 0, 255));
    };
    state.colorR = tint(state.colorR, m_color.r);
    state.colorG = tint(state.colorG, m_color.g);
    state.colorB = tint(state.colorB, m_color.b);

    // Part sizes as magnitudes; a mirrored image is as thick as its unmirrored self.
    UIPoint extents[PartCount];
    for (int i = 0; i < PartCount; ++i) {
        if (const UIImageStyle* part = m_parts[static_cast<size_t>(i)]) {
            const UIPoint image = part->GetSize();
            extents[i] = {Magnitude(image.x), Magnitude(image.y)};
        }
    }
    const int64_t width = size.x;
    const int64_t height = size.y;
    // An edge counts only if it has an image with some thickness across the border; otherwise its
    // side of the frame collapses and the centre reaches the widget's border there.
    const bool west = m_parts[West] != nullptr && extents[West].x > 0;
    const bool east = m_parts[East] != nullptr && extents[East].x > 0;
    const bool north = m_parts[North] != nullptr && extents[North].y > 0;
    const bool south = m_parts[South] != nullptr && extents[South].y > 0;
    // For a width of 100 with a West image 8 wide and an East image 12 wide, left is 8, right is
    // 88 and the centre gets 80. If the edges need more than the widget has, the centre's size
    // turns negative and DrawPart draws nothing.
    const int64_t left = west ? extents[West].x : 0;
    const int64_t right = east ? width - extents[East].x : width;
    const int64_t top = north ? extents[North].y : 0;
    const int64_t bottom = south ? height - extents[South].y : height;
    auto point = [](int64_t x, int64_t y) { return UIPoint{UIClampToInt(x), UIClampToInt(y)}; };

    if (const UIImageStyle* centre = m_parts[Center]) {
        // A count of 1 asks for a single cell along that axis, while 0 lets DrawPart tile the
        // image at its own size.
        DrawPart(*centre, ticks, canvas, point(left, top), point(right - left, bottom - top),
                 m_stretch[FlagCenterH] ? 1 : 0, m_stretch[FlagCenterV] ? 1 : 0, m_shrink[FlagCenterH],
                 m_shrink[FlagCenterV]);
    }

    // Must follow the centre, because DrawPart switches the transform off when it finishes.
    canvas.SetTransformActive(true);
    bool drawn[PartCount] = {};
    // A corner takes its width from the vertical edge beside it and its height from the horizontal
    // one, so it needs both edges.
    auto corner = [&](int index, bool besideA, bool besideB, int64_t x, int64_t y, int32_t boxWidth,
                      int32_t boxHeight) {
        const UIImageStyle* image = m_parts[static_cast<size_t>(index)];
        if (image == nullptr || !besideA || !besideB)
            return;
        // A picture without width or height cannot be scaled to the box; the edges then reach into it.
        const UIPoint imageSize = image->GetSize();
        if (imageSize.x == 0 || imageSize.y == 0)
            return;
        // Set only once the corner is certain to be drawn, since the edges below stop short of a
        // corner on the strength of this flag.
        drawn[index] = true;
        // A 4 by 4 image in a box 8 wide and 6 high is scaled by 2 and 1.5. A mirrored width of -8
        // in the same box differs from it and so gets -1, which keeps the mirroring.
        canvas.SetScale(boxWidth != imageSize.x ? ScaleFor(boxWidth, imageSize.x) : 1.0f,
                        boxHeight != imageSize.y ? ScaleFor(boxHeight, imageSize.y) : 1.0f);
        image->DrawScaled(ticks, canvas, point(x, y), {boxWidth, boxHeight});
    };
    corner(NorthEast, east, north, right, 0, extents[East].x, extents[North].y);
    corner(NorthWest, west, north, 0, 0, extents[West].x, extents[North].y);
    corner(SouthEast, east, south, right, bottom, extents[East].x, extents[South].y);
    corner(SouthWest, west, south, 0, bottom, extents[West].x, extents[South].y);

    if (west) {
        // With a height of 100 and North and South 10 thick, the edge covers 10 to 90 when both
        // corners are drawn; without NorthWest it starts at 0 and is 90 long.
        const int64_t y = drawn[NorthWest] ? top : 0;
        const int64_t end = drawn[SouthWest] ? bottom : height;
        DrawPart(*m_parts[West], ticks, canvas, point(0, y), point(extents[West].x, end - y), 1,
                 m_stretch[FlagWest] ? 1 : 0, false, m_shrink[FlagWest]);
    }
    if (east) {
        const int64_t y = drawn[NorthEast] ? top : 0;
        const int64_t end = drawn[SouthEast] ? bottom : height;
        DrawPart(*m_parts[East], ticks, canvas, point(right, y), point(width - right, end - y), 1,
                 m_stretch[FlagEast] ? 1 : 0, false, m_shrink[FlagEast]);
    }
    // North and South come after West and East, so where a corner was not drawn and the edges
    // overlap, the horizontal one lies on top.
    if (north) {
        const int64_t x = drawn[NorthWest] ? left : 0;
        const int64_t end = drawn[NorthEast] ? right : width;
        DrawPart(*m_parts[North], ticks, canvas, point(x, 0), point(end - x, top),
                 m_stretch[FlagNorth] ? 1 : 0, 1, m_shrink[FlagNorth], false);
    }
    if (south) {
        const int64_t x = drawn[SouthWest] ? left : 0;
        const int64_t end = drawn[SouthEast] ? right : width;
        DrawPart(*m_parts[South], ticks, canvas, point(x, bottom), point(end - x, height - bottom),
                 m_stretch[FlagSouth] ? 1 : 0, 1, m_shrink[FlagSouth], false);
    }

    canvas.SetTransformActive(false);
    // The scale is put back explicitly because the corners and DrawPart have overwritten it.
    canvas.SetScale(savedScale.x, savedScale.y);
    canvas.PopState();
}

void UIRectangleStyle::DrawPart(const UIImageStyle& image, int32_t ticks, UICanvas& canvas,
                                const UIPoint& corner, const UIPoint& area, int32_t columns, int32_t rows,
                                bool squeezeLastColumn, bool squeezeLastRow)
{
    const UIPoint imageSize = image.GetSize();
    const int32_t w = imageSize.x;
    const int32_t h = imageSize.y;
    // Besides skipping empty areas, this keeps zero image sizes away from the divisions below.
    if (w == 0 || h == 0 || area.x <= 0 || area.y <= 0)
        return;

    // Given counts split the area evenly; automatic counts repeat the image at its size, the last one cut.
    auto layout = [](int32_t length, int32_t image, int32_t given, int64_t& count, int64_t& step) {
        if (given > 0) {
            count = given;
            // Integer division leaves a remainder that goes to the last cell: 100 split into 3
            // gives a step of 33 and a last cell of 34.
            step = length / given;
        } else {
            const int64_t magnitude = Magnitude(image);
            // Rounds up so that a partial cell covers the rest: length 100 with an image of 32
            // gives 131 / 32 = 4 cells, the last one 4 wide.
            count = std::max<int64_t>(1, (length + magnitude - 1) / magnitude);
            step = magnitude;
        }
    };
    int64_t columnCount = 0;
    int64_t columnWidth = 0;
    int64_t rowCount = 0;
    int64_t rowHeight = 0;
    layout(area.x, w, columns, columnCount, columnWidth);
    layout(area.y, h, rows, rowCount, rowHeight);
    // A given count larger than the area, such as 3 columns in 2 pixels, makes the step 0, which
    // VisibleCells could not divide by.
    if (columnWidth <= 0 || rowHeight <= 0)
        return;
    const int64_t lastWidth = area.x - (columnCount - 1) * columnWidth;
    const int64_t lastHeight = area.y - (rowCount - 1) * rowHeight;

    // Cells of the image's own size use 1, or -1 for a mirrored image; other sizes are scaled to
    // the step.
    const float columnScale = columnWidth != Magnitude(w) ? ScaleFor(columnWidth, w) : Sign(w);
    // Squeezing fits the whole image into what is left, so 4 remaining pixels of a 32-pixel image
    // give 0.125. Otherwise the image keeps its natural scale.
    const float lastColumnScale = squeezeLastColumn && lastWidth != w ? ScaleFor(lastWidth, w) : Sign(w);
    const float rowScale = rowHeight != Magnitude(h) ? ScaleFor(rowHeight, h) : Sign(h);
    const float lastRowScale = squeezeLastRow && lastHeight != h ? ScaleFor(lastHeight, h) : Sign(h);

    // Cells wholly outside the clip rectangle would draw nothing: they are not visited, so that a huge area
    // tiled with a tiny image costs only what is visible.
    const UICanvasState& state = canvas.GetState();
    int64_t firstColumn = 0;
    int64_t lastColumn = 0;
    int64_t firstRow = 0;
    int64_t lastRow = 0;
    // The clip rectangle is in canvas coordinates while corner is relative to the origin, so the
    // origin is added for this test only and not for the drawing positions below.
    VisibleCells(int64_t{state.originX} + corner.x, columnWidth, columnCount, state.clipOff, state.clipLeft,
                 state.clipRight, firstColumn, lastColumn);
    VisibleCells(int64_t{state.originY} + corner.y, rowHeight, rowCount, state.clipOff, state.clipTop,
                 state.clipBottom, firstRow, lastRow);

    canvas.SetTransformActive(true);
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        // Compared with the full count, not with lastRow, which may be an earlier row when the
        // clip cuts the area off.
        const bool finalRow = row == rowCount - 1;
        const int64_t y = corner.y + row * rowHeight;
        for (int64_t column = firstColumn; column <= lastColumn; ++column) {
            const bool finalColumn = column == columnCount - 1;
            const int64_t x = corner.x + column * columnWidth;
            // Set again for each cell, because the last column and the last row can have scales of
            // their own.
            canvas.SetScale(finalColumn ? lastColumnScale : columnScale, finalRow ? lastRowScale : rowScale);
            image.DrawScaled(ticks, canvas, {UIClampToInt(x), UIClampToInt(y)},
                             {UIClampToInt(finalColumn ? lastWidth : columnWidth),
                              UIClampToInt(finalRow ? lastHeight : rowHeight)});
        }
    }
    canvas.SetTransformActive(false);
    // Leaves a scale of 1 rather than the caller's, so a caller that needs its old scale has to
    // save it, as Render does.
    canvas.SetScale(1.0f, 1.0f);
}
