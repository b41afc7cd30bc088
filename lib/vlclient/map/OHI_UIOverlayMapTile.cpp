// One background picture of a map: a tile whose outer edges fade out on the outermost tiles of the grid.
#include "vlclient/map/OHI_UIOverlayMapTile.h"

namespace {

// Class names are compared by address, so this array is the class's identity; the same text stored
// elsewhere does not match it.
const char kClassName[] = "OHI_UIOverlayMapTile";

} // namespace

OHI_UIOverlayMapTile::OHI_UIOverlayMapTile(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayImage(parent, enabled)
{
}

const char* OHI_UIOverlayMapTile::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayMapTile::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayImage::IsA(className);
}

void OHI_UIOverlayMapTile::CornerColors(uint32_t color, uint32_t out[4]) const
{
    // The cleared colour keeps its red, green and blue and loses only alpha, so an edge fades
    // without drifting towards black. With columnEdge 0 and rowEdge 1 the two left corners, out[0]
    // and out[3], are clear.
    const uint32_t clear = color & 0x00FFFFFF;
    out[0] = columnEdge == 0 || rowEdge == 0 ? clear : color;
    out[1] = columnEdge == 2 || rowEdge == 0 ? clear : color;
    out[2] = columnEdge == 2 || rowEdge == 2 ? clear : color;
    out[3] = columnEdge == 0 || rowEdge == 2 ? clear : color;
}

bool OHI_UIOverlayMapTile::FlipsDiagonal() const
{
    // The top-right and bottom-left tiles keep one opaque corner, out[3] or out[1], which lies on
    // the other diagonal than in the remaining two corner tiles.
    return (columnEdge == 2 && rowEdge == 0) || (columnEdge == 0 && rowEdge == 2);
}

void OHI_UIOverlayMapTile::DrawSelf(UICanvas& canvas, const OverlayContext& context)
{
    context.ApplyToCanvas(canvas);
    OverlayQuad quad;
    OHI_UIOverlayImage::GetScreenQuad(context, quad);
    uint32_t colors[4];
    CornerColors(CanvasColor(canvas), colors);
    const float a = kTexelInset, b = kTexelFar;
    const OverlayPoint uvs[4] = {{a, a}, {b, a}, {b, b}, {a, b}};
    const bool flip = FlipsDiagonal();
    DrawTexturedQuad(GetMaterial(), canvas, context, colors, quad, uvs, flip);
    // The style picture takes the same corner colours, quad and diagonal, so it fades together
    // with the background.
    DrawStyleImageQuad(styleImage, canvas, context, colors, quad, flip);
}
