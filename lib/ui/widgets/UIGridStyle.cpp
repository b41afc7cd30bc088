// Cell board look: image parts by name and the drawing of backgrounds, separators and junctions.
#include "ui/widgets/UIGridStyle.h"

#include "ui/core/UICanvas.h"

#include <algorithm>
#include <limits>

namespace {

// Keeps sixteen image slots addressed by part index and paints a board of equal cells with them.
// Property calls turn a name into an index through GetPartIndex and hand other names to
// UIWidgetStyle, while Draw fetches its images through GetImage, which lets a Selected slot borrow
// from its Normal one. Draw works out the visible cells, then paints backgrounds, horizontal
// separators, vertical separators and junctions in that order, so later layers cover earlier ones.
// The names below must stay in the order of the Part enum, because their position is the index.
constexpr const char* kPartNames[UIGridStyle::PartCount] = {
    "Normal.Background",   "Normal.Junction",    "Normal.VStartCap",     "Normal.VBackground",
    "Normal.VEndCap",      "Normal.HStartCap",   "Normal.HBackground",   "Normal.HEndCap",
    "Selected.Background", "Selected.Junction",  "Selected.VStartCap",   "Selected.VBackground",
    "Selected.VEndCap",    "Selected.HStartCap", "Selected.HBackground", "Selected.HEndCap",
};

// Board positions are computed in 64 bits and limited to 32 bits just before they reach the
// canvas, so a far cell sticks at the edge of the range instead of wrapping round to a visible
// position.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void DrawAt(const UIImageStyle& image, int32_t ticks, UICanvas& canvas, int64_t x, int64_t y)
{
    image.Draw(ticks, canvas, UIPoint{Clamp32(x), Clamp32(y)});
}

// The first position start + k * step (k >= 0) whose tile [position, position + step) reaches past the
// visible bound, so tiles the clip hides are not drawn at all.
int64_t FirstVisibleTile(int64_t start, int64_t step, int64_t visibleStart)
{
    if (visibleStart <= start)
        return start;
    // Integer division drops the part tile: start 10, step 16 and visible bound 50 give 10 + 40 /
    // 16 * 16 = 42, and the tile from 42 to 58 holds the bound. The pattern stays aligned to
    // start.
    return start + (visibleStart - start) / step * step;
}

// Tiles the image from (x0, y0) in steps of (stepX, stepY) while the position is below (x1, y1). A step of 0
// draws that axis once, at its start. Callers pass positive steps for the tiled axes: an image with a side of
// 0 would never cover anything.
void Tile(const UIImageStyle& image, int32_t ticks, UICanvas& canvas, int64_t x0, int64_t y0, int64_t x1,
          int64_t y1, int64_t stepX, int64_t stepY)
{
    const UICanvasState& state = canvas.GetState();
    // The clip is in canvas coordinates and the tile positions are relative to the origin, so the
    // origin is subtracted first.
    const int64_t clipRight = int64_t{state.clipRight} - state.originX;
    const int64_t clipBottom = int64_t{state.clipBottom} - state.originY;
    const int64_t firstX =
        stepX > 0 ? FirstVisibleTile(x0, stepX, int64_t{state.clipLeft} - state.originX) : x0;
    const int64_t firstY =
        stepY > 0 ? FirstVisibleTile(y0, stepY, int64_t{state.clipTop} - state.originY) : y0;
    // An axis with step 0 gets a range of one position, and the loops advance by at least 1, so
    // they end after a single pass. x1 or y1 is ignored there, which is why Draw can pass 0.
    const int64_t right = stepX > 0 ? std::min(x1, clipRight) : x0 + 1;
    const int64_t bottom = stepY > 0 ? std::min(y1, clipBottom) : y0 + 1;
    for (int64_t y = firstY; y < bottom; y += std::max<int64_t>(stepY, 1)) {
        for (int64_t x = firstX; x < right; x += std::max<int64_t>(stepX, 1))
            DrawAt(image, ticks, canvas, x, y);
    }
}

int32_t WidthOf(const UIImageStyle* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}

int32_t HeightOf(const UIImageStyle* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

bool HasArea(const UIImageStyle* image)
{
    return image != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0;
}

} // namespace

UIGridStyle::UIGridStyle()
{
    // Each slot is created here, so the other methods use the entries of m_parts without a null
    // check; a slot may still hold no image.
    for (auto& part : m_parts)
        part = std::make_unique<UIObjectRef<UIImageStyle>>(this);
}

UIGridStyle::~UIGridStyle() = default;

void UIGridStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : kPartNames)
        names.insert(name);
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIGridStyle::SetProperty(std::string_view name, const UIString& value)
{
    const int index = GetPartIndex(name);
    const auto base = [&] { return UIWidgetStyle::SetProperty(name, value); };
    if (index < PartCount)
        return m_parts[static_cast<size_t>(index)]->SetFromTextOrBase(value, base);
    return base();
}

bool UIGridStyle::GetProperty(std::string_view name, UIString& value) const
{
    const int index = GetPartIndex(name);
    if (index < PartCount && m_parts[static_cast<size_t>(index)]->Format(value))
        return true;
    return UIWidgetStyle::GetProperty(name, value);
}

int UIGridStyle::GetPartIndex(std::string_view name)
{
    for (int i = 0; i < PartCount; ++i) {
        if (AsciiEqualsNoCase(name, kPartNames[i]))
            return i;
    }
    return PartCount;
}

const char* UIGridStyle::GetPartName(int index)
{
    return index >= 0 && index < PartCount ? kPartNames[index] : "";
}

UIImageStyle* UIGridStyle::GetImage(int index) const
{
    if (index < 0 || index >= PartCount)
        return nullptr;
    UIImageStyle* image = m_parts[static_cast<size_t>(index)]->Get();
    // The fallback goes one step: without an image, index 11 looks at 11 - 8 = 3, and if that is
    // empty too the result is null. GetProperty reads the slot itself, so it does not report a
    // borrowed image.
    if (image == nullptr && index >= SelectedBackground)
        image = m_parts[static_cast<size_t>(index - SelectedBackground)]->Get();
    return image;
}

void UIGridStyle::SetImage(int index, UIImageStyle* image)
{
    if (index >= 0 && index < PartCount)
        m_parts[static_cast<size_t>(index)]->Set(image);
}

void UIGridStyle::Draw(int32_t ticks, UICanvas& canvas, const UIPoint& cellSize, const UIPoint& cellCount,
                       const uint8_t* selectionMap) const
{
    const int64_t cw = cellSize.x;
    const int64_t ch = cellSize.y;
    if (cw <= 0 || ch <= 0)
        return;
    const int64_t cols = std::max(cellCount.x, 0);
    const int64_t rows = std::max(cellCount.y, 0);

    // The cells the clip rectangle shows, from the clip taken relative to the origin.
    const UICanvasState& state = canvas.GetState();
    const int64_t ox = state.originX;
    const int64_t oy = state.originY;
    // With cells 20 wide and a clip from 50 to 110 relative to the origin, the first column is 50
    // / 20 = 2 and the end is (110 + 20) / 20 = 6, so columns 2 to 5 are visited. The limits 0 and
    // cols also keep the selection map index inside the board.
    const int64_t firstCol = std::max<int64_t>((state.clipLeft - ox) / cw, 0);
    const int64_t endCol = std::min<int64_t>((state.clipRight + cw - ox) / cw, cols);
    const int64_t firstRow = std::max<int64_t>((state.clipTop - oy) / ch, 0);
    const int64_t endRow = std::min<int64_t>((state.clipBottom + ch - oy) / ch, rows);

    const UIImageStyle* background = GetImage(NormalBackground);
    const UIImageStyle* selectedBackground = GetImage(SelectedBackground);
    const UIImageStyle* junction = GetImage(NormalJunction);
    const UIImageStyle* vStart = GetImage(NormalVStartCap);
    const UIImageStyle* vMiddle = GetImage(NormalVBackground);
    const UIImageStyle* vEnd = GetImage(NormalVEndCap);
    const UIImageStyle* hStart = GetImage(NormalHStartCap);
    const UIImageStyle* hMiddle = GetImage(NormalHBackground);
    const UIImageStyle* hEnd = GetImage(NormalHEndCap);
    const int64_t jw = WidthOf(junction);
    const int64_t jh = HeightOf(junction);

    canvas.PushState();

    if (background != nullptr || selectedBackground != nullptr) {
        for (int64_t r = firstRow; r < endRow; ++r) {
            for (int64_t c = firstCol; c < endCol; ++c) {
                // The index uses the full column count, not the visible one: column 3 of row 2 on
                // a board of 10 columns is 3 + 2 * 10 = 23. A map must therefore hold cols * rows
                // bytes.
                const bool selected = selectionMap != nullptr && selectionMap[c + r * cols] == 1;
                const UIImageStyle* image = selected ? selectedBackground : background;
                if (!HasArea(image))
                    continue;
                const int64_t left = jw + c * cw;
                const int64_t top = jh + r * ch;
                canvas.PushState();
                // The last tile may stick out of the cell, so each cell gets its own clip, undone
                // by PopState even when nothing of the cell is visible.
                if (canvas.ClipIntersect(Clamp32(left), Clamp32(top), Clamp32(left + cw), Clamp32(top + ch)))
                    Tile(*image, ticks, canvas, left, top, left + cw, top + ch, image->GetWidth(),
                         image->GetHeight());
                canvas.PopState();
            }
        }
    }

    // Horizontal separators along every row boundary, one cell wide at a time.
    const int64_t hStartWidth = WidthOf(hStart);
    const int64_t hEndWidth = WidthOf(hEnd);
    const int64_t hMiddleWidth = WidthOf(hMiddle);
    for (int64_t c = firstCol; c < endCol; ++c) {
        // For cells 32 wide, a junction 2 wide and caps 3 and 4 wide, column 1 has its start cap
        // at 34, its end cap at 2 * 32 - 4 = 60 and the middle tiled from 37 up to 60.
        const int64_t cellEnd = (c + 1) * cw - hEndWidth;
        for (int64_t r = firstRow; r <= endRow; ++r) {
            if (hStartWidth > 0)
                DrawAt(*hStart, ticks, canvas, c * cw + jw, r * ch);
            if (hEndWidth > 0)
                DrawAt(*hEnd, ticks, canvas, cellEnd, r * ch);
            if (hMiddleWidth > 0) {
                canvas.PushState();
                // The clip stops the last middle tile at the end cap and, on the board's bottom
                // boundary, leaves just the first pixel line of the image.
                if (canvas.ClipIntersect(0, 0, Clamp32(cellEnd), Clamp32(rows * ch + 1)))
                    Tile(*hMiddle, ticks, canvas, c * cw + jw + hStartWidth, r * ch, cellEnd, 0, hMiddleWidth,
                         0);
                canvas.PopState();
            }
        }
    }

    // Vertical separators along every column boundary, one cell high at a time.
    const int64_t vStartHeight = HeightOf(vStart);
    const int64_t vEndHeight = HeightOf(vEnd);
    const int64_t vMiddleHeight = HeightOf(vMiddle);
    for (int64_t r = firstRow; r < endRow; ++r) {
        const int64_t cellEnd = (r + 1) * ch - vEndHeight;
        for (int64_t c = firstCol; c <= endCol; ++c) {
            if (vStartHeight > 0)
                DrawAt(*vStart, ticks, canvas, c * cw, r * ch + jh);
            if (vEnd != nullptr)
                DrawAt(*vEnd, ticks, canvas, c * cw, cellEnd);
            if (vMiddleHeight > 0) {
                canvas.PushState();
                if (canvas.ClipIntersect(0, 0, Clamp32(cols * cw + 1), Clamp32(cellEnd)))
                    Tile(*vMiddle, ticks, canvas, c * cw, r * ch + jh + vStartHeight, 0, cellEnd, 0,
                         vMiddleHeight);
                canvas.PopState();
            }
        }
    }

    // Junctions come last to cover the crossings; a positive jw also means that junction is not
    // null.
    if (jw > 0) {
        for (int64_t r = firstRow; r <= endRow; ++r) {
            for (int64_t c = firstCol; c <= endCol; ++c)
                DrawAt(*junction, ticks, canvas, c * cw, r * ch);
        }
    }

    canvas.PopState();
}
