// A rectangle of a map between two world points: an optional stretched picture and a textured border of a
// fixed pixel width, shading from its outer to its inner colour (selection and area frames).
#include "vlclient/map/OHI_UIOverlayBox.h"

#include "game_engine/core/Engine3d.h"
#include "ui/core/UICanvas.h"

#include <algorithm>

namespace {

// Turns two world corners into an axis-aligned frame on the screen. DrawSelf converts the corners
// to pixels, multiplies the box's colours with the canvas colour and draws shadow, fill and border
// in that order, so the border lies on top. DrawBorder finds an outer and an inner rectangle with
// InsetRect, and CutPieces splits the ring between them into eight quads. The same two helpers cut
// the border texture, so a piece of the picture lands on the piece of the frame with the same
// index.
const char kClassName[] = "OHI_UIOverlayBox";

OverlayRect Normalised(const OverlayPoint& p0, const OverlayPoint& p1)
{
    return {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
}

// The eight pieces between the outer and inner rectangles, from top-left to bottom-right, row by row.
void CutPieces(const OverlayRect& o, const OverlayRect& i, OverlayQuad pieces[8])
{
    // Four cut positions per axis give nine cells. The middle one is skipped, so n ends at 8, the
    // size of the array.
    const float xs[4] = {o.x0, i.x0, i.x1, o.x1};
    const float ys[4] = {o.y0, i.y0, i.y1, o.y1};
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue;
            pieces[n++] = {{{xs[column], ys[row]},
                            {xs[column + 1], ys[row]},
                            {xs[column + 1], ys[row + 1]},
                            {xs[column], ys[row + 1]}}};
        }
}

} // namespace

OverlayRect InsetRect(const OverlayRect& rect, float inset)
{
    OverlayRect out{rect.x0 + inset, rect.y0 + inset, rect.x1 - inset, rect.y1 - inset};
    // A rectangle 10 wide from 0 with inset 7 gives 7 and 3, which have crossed, so both edges
    // become 5. The axes collapse separately.
    if (out.x0 > out.x1)
        out.x0 = out.x1 = (rect.x0 + rect.x1) * 0.5f;
    if (out.y0 > out.y1)
        out.y0 = out.y1 = (rect.y0 + rect.y1) * 0.5f;
    return out;
}

OHI_UIOverlayBox::OHI_UIOverlayBox(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayRenderedObject(parent, enabled)
{
}

const char* OHI_UIOverlayBox::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayBox::IsA(const char* className) const
{
    // Compares addresses, not text: a match at this level needs the pointer that ClassName()
    // returns.
    return className == kClassName || OHI_UIOverlayRenderedObject::IsA(className);
}

void OHI_UIOverlayBox::DrawSelf(UICanvas& canvas, const OverlayContext& context)
{
    const OverlayPoint p0 = context.WorldToTransformedPixel(corner0);
    const OverlayPoint p1 = context.WorldToTransformedPixel(corner1);
    const uint32_t a = CanvasColor(canvas);
    const uint32_t outer = MultiplyColors(a, outerColor);
    const uint32_t inner = MultiplyColors(a, innerColor);
    // The mask keeps the alpha and drops the colour, so the shadow is a black border as opaque as
    // the real one.
    if (hasShadow)
        DrawBorder(PointAdd(p0, shadowOffsetX, shadowOffsetY), PointAdd(p1, shadowOffsetX, shadowOffsetY),
                   outer & 0xFF000000, inner & 0xFF000000, canvas, context);
    if (fillMaterial || fillImage) {
        const uint32_t f = MultiplyColors(a, fillColor);
        const uint32_t colors[4] = {f, f, f, f};
        // The corners are taken as given, not sorted as for the border, so the picture's (0, 0)
        // stays with corner0 whichever side it lies on.
        const OverlayQuad quad{{{p0.x, p0.y}, {p1.x, p0.y}, {p1.x, p1.y}, {p0.x, p1.y}}};
        const OverlayPoint uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        DrawTexturedQuad(fillMaterial, canvas, context, colors, quad, uvs, false);
        DrawStyleImageQuad(fillImage, canvas, context, colors, quad, false);
    }
    DrawBorder(p0, p1, outer, inner, canvas, context);
}

void OHI_UIOverlayBox::DrawBorder(const OverlayPoint& p0, const OverlayPoint& p1, uint32_t outer,
                                  uint32_t inner, UICanvas& canvas, const OverlayContext& context)
{
    Engine3d* engine = Engine3d::Get();
    int32_t textureWidth = 0, textureHeight = 0;
    // The texture size divides the texel positions below, so a size of zero must leave here.
    if (!borderMaterial || !engine ||
        !engine->GetMaterialSize(borderMaterial, 0, textureWidth, textureHeight) || textureWidth <= 0 ||
        textureHeight <= 0)
        return;
    // With a width of 4 the border reaches 0 out and 4 in for kInside, 4 out and 0 in for
    // kOutside, and 2 each way otherwise.
    const float w = borderWidth;
    float outside = w * 0.5f;
    if (borderPlacement == kInside)
        outside = 0.0f;
    else if (borderPlacement == kOutside)
        outside = w;
    const float inside = w - outside;
    const OverlayRect rect = Normalised(p0, p1);
    OverlayQuad pieces[8];
    // The negative inset grows the rectangle to the border's outer edge.
    CutPieces(InsetRect(rect, -outside), InsetRect(rect, inside), pieces);
    const float tw = float(textureWidth), th = float(textureHeight);
    // The texture's rim is as many texels wide as the border has pixels: for a 32 texel texture
    // and width 4 the cuts lie at 4 and 28, so u is 0.125 and 0.875.
    const OverlayRect texels = InsetRect({0, 0, tw, th}, w);
    OverlayQuad uvPieces[8];
    CutPieces({0, 0, 1, 1}, {texels.x0 / tw, texels.y0 / th, texels.x1 / tw, texels.y1 / th}, uvPieces);

    const uint32_t O = outer, I = inner;
    const uint32_t colors[8][4] = {{O, O, I, O}, {O, O, I, I}, {O, O, O, I}, {O, I, I, O},
                                   {I, O, O, I}, {O, I, O, O}, {I, I, O, O}, {I, O, O, O}};
    bool drawn = false;
    for (int i = 0; i < 8; ++i) {
        // In the top-right and bottom-left pieces the inner corner has an odd index, unlike in the
        // other two corner pieces.
        const bool flip = i == 2 || i == 5;
        // The call stands before the "||" so that later pieces are still emitted once one has been
        // drawn.
        drawn =
            EmitEngineQuad(borderMaterial, context, colors[i], pieces[i], uvPieces[i].corners, flip) || drawn;
    }
    if (drawn)
        canvas.Flush();
}
