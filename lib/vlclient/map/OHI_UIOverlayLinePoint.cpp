// A point of a line on a map (battle-plan strokes, links between facilities): consecutive sibling points
// form a polyline drawn as a textured band of a pixel width, with joins at its corners and pointed ends.
#include "vlclient/map/OHI_UIOverlayLinePoint.h"

#include "ui/core/UICanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns runs of sibling points into textured bands, where the order of the children is the order
// of the line and lineStart separates one line from the next. The bottom point of a line does the
// shared work in PrepareLine: it links the distinct points, stores their screen positions and
// widths, rebuilds corners when something changed and sets the colours. Each point then draws the
// band from its predecessor and its own join or end with DrawPiece. The start must therefore be
// drawn before the rest of its line. ThinPoints and EraseAround edit the points of a layer,
// recycling them through an optional pool.
const char kClassName[] = "OHI_UIOverlayLinePoint";
// The cosine and sine of 45 degrees, used to place the middle corners of the ends and as the limit
// between gentle and sharp turns.
constexpr float kHalfRoot2 = 0.70710677f;

OverlayPoint Add(const OverlayPoint& a, const OverlayPoint& b)
{
    return {a.x + b.x, a.y + b.y};
}
OverlayPoint Sub(const OverlayPoint& a, const OverlayPoint& b)
{
    return {a.x - b.x, a.y - b.y};
}
OverlayPoint Mul(const OverlayPoint& a, float s)
{
    return {a.x * s, a.y * s};
}
float Dot(const OverlayPoint& a, const OverlayPoint& b)
{
    return a.x * b.x + a.y * b.y;
}
float Cross(const OverlayPoint& a, const OverlayPoint& b)
{
    return a.x * b.y - a.y * b.x;
}
bool Same(const OverlayPoint& a, const OverlayPoint& b)
{
    return a.x == b.x && a.y == b.y;
}
// The unit vector, or zero for a zero vector.
OverlayPoint Unit(const OverlayPoint& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length == 0.0f ? OverlayPoint{} : Mul(v, 1.0f / length);
}
// A direction turned a quarter and scaled to the half width; (0, hw) for no direction.
OverlayPoint Normal(const OverlayPoint& direction, float hw)
{
    if (direction.x == 0.0f && direction.y == 0.0f)
        return {0.0f, hw};
    // Direction (1, 0) with half width 3 gives (0, 3), which is down on the screen: the right-hand
    // side of the travel.
    return {-direction.y * hw, direction.x * hw};
}

// Where segments p0-p1 and q0-q1 cross, both parameters within 0 and 1.
bool Crossing(const OverlayPoint& p0, const OverlayPoint& p1, const OverlayPoint& q0, const OverlayPoint& q1,
              OverlayPoint& out)
{
    const OverlayPoint r = Sub(p1, p0), s = Sub(q1, q0);
    const float denominator = Cross(r, s);
    // Parallel segments leave out untouched, so a value the caller put there beforehand stays as
    // the fallback.
    if (denominator == 0.0f)
        return false;
    const OverlayPoint d = Sub(q0, p0);
    // From (0, 0) to (4, 0) and from (1, -1) to (1, 3), the denominator is 16 and both parameters
    // are 0.25, so the crossing is (1, 0).
    const float t = Cross(d, s) / denominator;
    const float u = Cross(d, r) / denominator;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
        return false;
    out = Add(p0, Mul(r, t));
    return true;
}

OHI_UIOverlayLinePoint* AsPoint(OHI_UIOverlayObject* item)
{
    // The cast relies on IsA being asked with this file's own name pointer. Null and other kinds
    // of item give null.
    return item && item->IsA(kClassName) ? static_cast<OHI_UIOverlayLinePoint*>(item) : nullptr;
}

// The next shown line point below (towards the bottom of the child list) or above.
OHI_UIOverlayLinePoint* ShownBelow(const OHI_UIOverlayObject* item)
{
    // Hidden points and other items are passed over, so hiding a point in the middle of a line
    // connects its neighbours directly.
    for (OHI_UIOverlayObject* other = item->GetNextSibling(); other; other = other->GetNextSibling())
        if (OHI_UIOverlayLinePoint* point = AsPoint(other); point && point->IsShown())
            return point;
    return nullptr;
}
OHI_UIOverlayLinePoint* ShownAbove(const OHI_UIOverlayObject* item)
{
    for (OHI_UIOverlayObject* other = item->GetPrevSibling(); other; other = other->GetPrevSibling())
        if (OHI_UIOverlayLinePoint* point = AsPoint(other); point && point->IsShown())
            return point;
    return nullptr;
}

// The shown line points of a layer, bottom first, split into lines.
using Line = std::vector<OHI_UIOverlayLinePoint*>;
std::vector<Line> CollectLines(const OHI_UIOverlayObject* layer)
{
    std::vector<Line> lines;
    for (OHI_UIOverlayObject* item = layer->GetLastChild(); item; item = item->GetPrevSibling()) {
        OHI_UIOverlayLinePoint* point = AsPoint(item);
        if (!point || !point->IsShown())
            continue;
        // The bottom point opens a line even without its flag, which agrees with IsLineStart.
        if (lines.empty() || point->lineStart)
            lines.emplace_back();
        lines.back().push_back(point);
    }
    return lines;
}

// Removes the points that repeat the position before them, and lines of one point; true when any went.
bool RemoveRepeats(std::vector<Line>& lines, OHI_UIOverlayObject* pool)
{
    bool removed = false;
    for (Line& line : lines) {
        Line kept;
        for (OHI_UIOverlayLinePoint* point : line) {
            // Compares with the last point kept rather than the last one seen, because a removed
            // point may already be deleted.
            if (!kept.empty() && Same(kept.back()->position, point->position)) {
                OHI_UIOverlayLinePoint::RemovePoint(point, pool);
                removed = true;
            } else {
                kept.push_back(point);
            }
        }
        // A single point has no segment to draw. Its line stays in the list as an empty one, which
        // the callers' loops pass over.
        if (kept.size() == 1) {
            OHI_UIOverlayLinePoint::RemovePoint(kept.front(), pool);
            kept.clear();
            removed = true;
        }
        line = std::move(kept);
    }
    return removed;
}

} // namespace

OHI_UIOverlayLinePoint::OHI_UIOverlayLinePoint(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayRenderedObject(parent, enabled)
{
}

OHI_UIOverlayLinePoint::~OHI_UIOverlayLinePoint()
{
    // Has to happen here, while this point still has its parent and siblings; the base destructor
    // runs afterwards.
    PromoteNextToLineStart();
}

const char* OHI_UIOverlayLinePoint::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayLinePoint::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayRenderedObject::IsA(className);
}

// Navigation.

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::PrevPointInLine() const
{
    return lineStart ? nullptr : ShownBelow(this);
}

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::NextPointInLine() const
{
    OHI_UIOverlayLinePoint* next = ShownAbove(this);
    // The flag belongs to the first point of a line, so a line ends just before the next flagged
    // point.
    return next && !next->lineStart ? next : nullptr;
}

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::NextDistinctPointInLine() const
{
    OHI_UIOverlayLinePoint* next = NextPointInLine();
    // Compares with this point's own position, so a run of repeats is skipped as a whole.
    while (next && Same(next->position, position))
        next = next->NextPointInLine();
    return next;
}

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::FindLineStart()
{
    OHI_UIOverlayLinePoint* point = this;
    while (OHI_UIOverlayLinePoint* previous = point->PrevPointInLine())
        point = previous;
    return point;
}

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::FindLineEnd()
{
    OHI_UIOverlayLinePoint* point = this;
    while (OHI_UIOverlayLinePoint* next = point->NextPointInLine())
        point = next;
    return point;
}

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::NextLineStart() const
{
    OHI_UIOverlayLinePoint* point = ShownAbove(this);
    while (point && !point->lineStart)
        point = ShownAbove(point);
    return point;
}

bool OHI_UIOverlayLinePoint::IsLineStart() const
{
    // The bottom shown point counts as a start without the flag, so some point prepares the line
    // even if the flagged one is hidden.
    return lineStart || !ShownBelow(this);
}

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::FindFirstPoint(const OHI_UIOverlayObject* layer)
{
    if (!layer)
        return nullptr;
    for (OHI_UIOverlayObject* item = layer->GetLastChild(); item; item = item->GetPrevSibling())
        if (OHI_UIOverlayLinePoint* point = AsPoint(item); point && point->IsShown())
            return point;
    return nullptr;
}

// Editing.

OHI_UIOverlayLinePoint* OHI_UIOverlayLinePoint::GetOrCreatePoint(OHI_UIOverlayObject* pool)
{
    if (pool)
        if (OHI_UIOverlayLinePoint* point = AsPoint(pool->FindFirstChildOfClass(kClassName))) {
            // A recycled point leaves the pool but keeps its old field values; the caller has to
            // set them, for instance with CopyFrom, and give the point a parent.
            pool->RemoveChild(point);
            return point;
        }
    return new OHI_UIOverlayLinePoint(nullptr, false);
}

void OHI_UIOverlayLinePoint::RemovePoint(OHI_UIOverlayLinePoint* point, OHI_UIOverlayObject* pool)
{
    if (!point)
        return;
    if (!pool) {
        // No promotion is needed on this path, since the destructor does it.
        delete point;
        return;
    }
    // Must come before the change of parent: afterwards the siblings would be those in the pool.
    point->PromoteNextToLineStart();
    point->SetParent(pool);
}

void OHI_UIOverlayLinePoint::PromoteNextToLineStart()
{
    if (!lineStart || !GetParent())
        return;
    // Without this, removing the first point of a line would join the rest of it to the line
    // below. A next point that already starts its own line is not changed by it.
    if (OHI_UIOverlayLinePoint* next = ShownAbove(this))
        next->lineStart = true;
}

void OHI_UIOverlayLinePoint::CopyFrom(const OHI_UIOverlayLinePoint& other)
{
    if (&other == this)
        return;
    position = other.position;
    material = other.material;
    worldWidth = other.worldWidth;
    pixelWidth = other.pixelWidth;
    minWidth = other.minWidth;
    hasOutline = other.hasOutline;
    outlineColor = other.outlineColor;
    lineStart = other.lineStart;
    hasShadow = other.hasShadow;
    shadowOffsetX = other.shadowOffsetX;
    shadowOffsetY = other.shadowOffsetY;
    // The copy is given the time the source has left, not a full new run.
    if (other.IsArmed())
        Start(other.TimeRemaining());
    else
        Stop();
    // Flags outside this list, such as ownership of children, keep the value they had on this
    // point.
    for (uint8_t flag : {kReplaceColor, kReplaceOpacity, kShown, kEnabled, kSelected})
        SetFlag(flag, (other.GetFlags() & flag) != 0);
    CopyStateColor(other.GetStateColorValue(false), false);
    CopyStateColor(other.GetStateColorValue(true), true);
    // Corners and links are not copied, as they depend on the neighbours; the mark has them
    // rebuilt if this point starts a line.
    geometryDirty = true;
}

// Drawing.

void OHI_UIOverlayLinePoint::DrawSelf(UICanvas& canvas, const OverlayContext& context)
{
    // Prepares the whole line at once, as the band of a later point needs corners and colours of
    // the point before it.
    if (IsLineStart())
        PrepareLine(canvas, context);
    // Repeats of a position were taken out of the line by PrepareLine and draw nothing.
    if (inLine)
        DrawPiece(canvas, context, 0.0f, 0.0f);
}

void OHI_UIOverlayLinePoint::PrepareLine(UICanvas& canvas, const OverlayContext& context)
{
    // The distinct points of the line are drawn; repeats of a position are not.
    for (OHI_UIOverlayLinePoint* point = NextPointInLine(); point; point = point->NextPointInLine())
        point->inLine = false;
    bool changed = false;
    OHI_UIOverlayLinePoint* previous = nullptr;
    // Starts with this point itself, which the loop above did not clear. A repeated point is
    // stepped over and keeps inLine false.
    for (OHI_UIOverlayLinePoint* point = this; point; point = point->NextDistinctPointInLine()) {
        point->inLine = true;
        const OverlayPoint screen = context.WorldToTransformedPixel(point->position);
        // A world width of 2 at 1.5 pixels per unit plus 1 pixel gives 4, so the half width is 2.
        // The result is at least minWidth and at least one pixel.
        float width = point->worldWidth * context.pixelsPerUnit + point->pixelWidth;
        width = std::max(std::max(width, point->minWidth), 1.0f);
        OHI_UIOverlayLinePoint* next = point->NextDistinctPointInLine();
        // Compares with the values of the previous draw, so an unmoved map reuses its corners. Old
        // links may point to removed points; they are compared here and overwritten below, not
        // followed.
        if (!Same(screen, point->screenPosition) || width * 0.5f != point->halfWidth ||
            previous != point->prevPoint || next != point->nextPoint)
            changed = true;
        point->screenPosition = screen;
        point->halfWidth = width * 0.5f;
        point->prevPoint = previous;
        point->nextPoint = next;
        previous = point;
    }
    if (changed)
        geometryDirty = true;
    // The flag of the line start stands for the whole line; those of the other points are not
    // looked at.
    if (geometryDirty) {
        BuildGeometry();
        geometryDirty = false;
    }

    const uint32_t canvasColor = CanvasColor(canvas);
    // The shadow of the whole line is drawn before any of its real pieces, so it cannot cover a
    // neighbouring piece. The start's setting and offset serve for all points.
    if (hasShadow) {
        // With its colour channels at zero the factor blackens the point colours and leaves their
        // opacity.
        const uint32_t alpha = canvasColor & 0xFF000000;
        for (OHI_UIOverlayLinePoint* point = this; point; point = point->nextPoint) {
            point->drawColor = MultiplyColors(alpha, point->GetCurrentColor());
            point->drawOutlineColor = MultiplyColors(alpha, point->outlineColor);
        }
        for (OHI_UIOverlayLinePoint* point = this; point; point = point->nextPoint)
            point->DrawPiece(canvas, context, shadowOffsetX, shadowOffsetY);
    }
    // Replaces the shadow colours, which used the same fields; the real pieces are drawn later,
    // one by one from DrawSelf.
    for (OHI_UIOverlayLinePoint* point = this; point; point = point->nextPoint) {
        point->drawColor = MultiplyColors(canvasColor, point->GetCurrentColor());
        point->drawOutlineColor = MultiplyColors(canvasColor, point->outlineColor);
    }
}

void OHI_UIOverlayLinePoint::BuildGeometry()
{
    // Directions and normals.
    for (OHI_UIOverlayLinePoint* p = this; p; p = p->nextPoint) {
        p->outDirection = p->nextPoint ? Unit(Sub(p->nextPoint->screenPosition, p->screenPosition))
                                       : OverlayPoint{0.0f, 1.0f};
        // Reads the direction the previous point got in the step before, so this loop must run
        // from the start to the end of the line.
        p->inDirection = p->prevPoint ? p->prevPoint->outDirection : OverlayPoint{0.0f, 1.0f};
        // The two ends have one segment each, so they use its direction for both sides; their
        // normals are then equal and no corner arises.
        if (!p->prevPoint)
            p->inDirection = p->outDirection;
        if (!p->nextPoint)
            p->outDirection = p->inDirection;
        const float hw = p->halfWidth;
        p->inNormal = Normal(p->inDirection, hw);
        p->outNormal = Normal(p->outDirection, hw);
        if (Same(p->inNormal, p->outNormal)) {
            p->joinVector = p->inNormal;
        } else {
            // Halfway between the two normals and as long as they are. Travelling right and then
            // down, the normals (0, hw) and (-hw, 0) give about (-0.71 hw, 0.71 hw). A line that
            // turns straight back has opposite normals with no mean and keeps the incoming one.
            const OverlayPoint mean = Unit(Mul(Add(p->inNormal, p->outNormal), 0.5f));
            p->joinVector = mean.x == 0.0f && mean.y == 0.0f ? p->inNormal : Mul(mean, hw);
        }
    }
    // Corners, joins and ends.
    for (OHI_UIOverlayLinePoint* p = this; p; p = p->nextPoint) {
        const OverlayPoint P = p->screenPosition;
        const OverlayPoint n = p->inNormal, m = p->outNormal, j = p->joinVector;
        const float hw = p->halfWidth;
        // Even corners lie on the side of the normal, odd ones opposite. The incoming band ends at
        // 0 and 1, the outgoing one begins at 4 and 5, and 2 and 3 lie between them in the join.
        OverlayPoint* c = p->corners;
        c[0] = Add(P, n);
        c[1] = Sub(P, n);
        c[2] = Add(P, j);
        c[3] = Sub(P, j);
        c[4] = Add(P, m);
        c[5] = Sub(P, m);
        p->joinType = 0;
        if (p->prevPoint && p->nextPoint) {
            // Positive when the line turns towards the normal's side, so the even corners are on
            // the inside of the bend and the odd ones outside. Zero means straight on, or straight
            // back, which the second test tells apart.
            const float side = Dot(p->outDirection, n);
            if (side > 0.0f)
                p->joinType = 1;
            else if (side < 0.0f)
                p->joinType = 2;
            else
                p->joinType = Dot(p->inDirection, p->outDirection) <= 0.0f ? 1 : 0;
            const OHI_UIOverlayLinePoint& q = *p->prevPoint;
            const OHI_UIOverlayLinePoint& r = *p->nextPoint;
            if (p->joinType == 1) {
                // On the inside the two bands overlap, so their edges are cut where they meet and
                // the three corners become one. From (0, 0) over (10, 0) to (10, 10) with half
                // width 2, the edges y = 2 and x = 8 meet at (8, 2). If the segments are too short
                // to meet, the join corner is used. The neighbour's normals are read here, which
                // is why they were computed in a separate loop.
                OverlayPoint x = c[2];
                Crossing(Add(q.screenPosition, q.outNormal), c[0], c[4], Add(r.screenPosition, r.inNormal),
                         x);
                c[0] = c[2] = c[4] = x;
            } else if (p->joinType == 2) {
                // The same on the other side: the odd corners meet and the even ones form the
                // outside of the bend.
                OverlayPoint x = c[3];
                Crossing(Sub(q.screenPosition, q.outNormal), c[1], c[5], Sub(r.screenPosition, r.inNormal),
                         x);
                c[1] = c[3] = c[5] = x;
            } else {
                // Without a bend both bands share the incoming corners, which leaves no gap and
                // needs no join piece.
                c[2] = c[4] = c[0];
                c[3] = c[5] = c[1];
            }
        }
        if (!p->nextPoint) {
            // The end closes in a point half a width ahead. At (0, 0) going right with half width
            // 2, the corners run from (0, 2) and (0, -2) over (1.41, 1.41) and (1.41, -1.41) to
            // (2, 0) twice, so the second quad of the end is a triangle.
            const OverlayPoint tip = Mul(p->inDirection, hw);
            c[4] = c[5] = Add(P, tip);
            c[2] = Add(P, Mul(Add(tip, n), kHalfRoot2));
            c[3] = Add(P, Mul(Sub(tip, n), kHalfRoot2));
        }
        if (!p->prevPoint) {
            // The mirror image of the end: corners 0 and 1 form the tip behind the point, and 4
            // and 5 stay on the normals for the first band to begin at.
            const OverlayPoint tail = Mul(p->outDirection, -hw);
            c[0] = c[1] = Add(P, tail);
            c[2] = Add(P, Mul(Add(tail, m), kHalfRoot2));
            c[3] = Add(P, Mul(Sub(tail, m), kHalfRoot2));
        }
    }
    // Keeps the band from folding back where points lie close together.
    OverlayPoint l = corners[0], r = corners[1];
    // The last point is not visited, so the corners of its end stay as built above.
    for (OHI_UIOverlayLinePoint* p = this; p && p->nextPoint; p = p->nextPoint)
        for (int pair = 0; pair < 3; ++pair) {
            OverlayPoint& left = p->corners[pair * 2];
            OverlayPoint& right = p->corners[pair * 2 + 1];
            const OverlayPoint edge = Sub(r, l);
            // A negative cross product puts the new corner behind the edge between the last
            // accepted pair. For travel to the right with l = (0, 2) and r = (0, -2), a left
            // corner at (5, 2) gives 20 and is accepted, while one at (-5, 2) gives -20 and is
            // moved back onto l. Both sides are judged against the same edge before either is
            // changed.
            const bool leftBack = Cross(edge, Sub(left, l)) < 0.0f;
            const bool rightBack = Cross(edge, Sub(right, r)) < 0.0f;
            if (leftBack)
                left = l;
            else
                l = left;
            if (rightBack)
                right = r;
            else
                r = right;
        }
}

void OHI_UIOverlayLinePoint::DrawPixelLine(UICanvas& canvas, const OverlayPoint& a, const OverlayPoint& b,
                                           uint32_t color, float dx, float dy)
{
    canvas.PushState();
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The points are screen pixels already, so the canvas's own transform and origin are taken out
    // for this line; the saved state brings them back.
    canvas.SetTransform(kIdentity, {0, 0}, false);
    UICanvasState& state = canvas.GetState();
    state.originX = state.originY = 0;
    // The colour is packed as alpha, red, green and blue from the top byte down, and the opacity
    // wants 0 to 1.
    state.colorR = uint8_t(color >> 16);
    state.colorG = uint8_t(color >> 8);
    state.colorB = uint8_t(color);
    state.SetOpacity(float(color >> 24) / 255.0f);
    const float segment[4] = {a.x + dx, a.y + dy, b.x + dx, b.y + dy};
    canvas.DrawLine(segment);
    canvas.PopState();
}

void OHI_UIOverlayLinePoint::DrawPiece(UICanvas& canvas, const OverlayContext& context, float dx, float dy)
{
    // A point alone in its line has no direction to draw in.
    if (!material || (!prevPoint && !nextPoint))
        return;
    // Along the picture u falls from 1 at the first edge of a quad to 0 at its second, and v runs
    // across the band.
    static const OverlayPoint kUvs[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    auto moved = [dx, dy](const OverlayPoint& p) { return OverlayPoint{p.x + dx, p.y + dy}; };
    bool drawn = false;
    auto quad = [&](const OverlayPoint& a, const OverlayPoint& b, const OverlayPoint& c,
                    const OverlayPoint& d, const uint32_t colors[4]) {
        const OverlayQuad q{{moved(a), moved(b), moved(c), moved(d)}};
        drawn = EmitEngineQuad(material, context, colors, q, kUvs, false) || drawn;
        if (hasOutline) {
            // The outline follows the long sides a-d and b-c and leaves the sides shared with the
            // next piece open. The corners go in unmoved, as DrawPixelLine adds the offset itself.
            DrawPixelLine(canvas, a, d, drawOutlineColor, dx, dy);
            DrawPixelLine(canvas, b, c, drawOutlineColor, dx, dy);
        }
    };
    const OverlayPoint* c = corners;
    if (const OHI_UIOverlayLinePoint* q = prevPoint) {
        // Where both ends are at most one pixel wide, a plain pixel line in this point's colour
        // replaces the textured band. If one end is wider, the band is drawn and tapers.
        if (halfWidth <= 0.5f && q->halfWidth <= 0.5f) {
            DrawPixelLine(canvas, q->screenPosition, screenPosition, drawColor, dx, dy);
        } else {
            // The first two vertices belong to the previous point, so the colour fades from its
            // colour to this one along the band.
            const uint32_t colors[4] = {q->drawColor, q->drawColor, drawColor, drawColor};
            const OverlayQuad band{{moved(q->corners[4]), moved(q->corners[5]), moved(c[1]), moved(c[0])}};
            drawn = EmitEngineQuad(material, context, colors, band, kUvs, false) || drawn;
            if (hasOutline) {
                DrawPixelLine(canvas, q->corners[4], c[0], drawOutlineColor, dx, dy);
                DrawPixelLine(canvas, q->corners[5], c[1], drawOutlineColor, dx, dy);
            }
        }
    }
    const bool end = !prevPoint || !nextPoint;
    // A straight inner point needs no piece of its own, because its bands already share their
    // corners.
    if (halfWidth > 0.5f && (joinType != 0 || end)) {
        const uint32_t colors[4] = {drawColor, drawColor, drawColor, drawColor};
        // A turn of more than 45 degrees uses the middle corners for a rounder outside. A gentler
        // one is closed with a single quad, and the ends need both quads for their shape.
        if (end || Dot(inDirection, outDirection) < kHalfRoot2) {
            quad(c[0], c[1], c[3], c[2], colors);
            quad(c[2], c[3], c[5], c[4], colors);
        } else {
            quad(c[0], c[1], c[5], c[4], colors);
        }
    }
    if (drawn)
        canvas.Flush();
}

bool OHI_UIOverlayLinePoint::HitTest(const OverlayContext& context, const OverlayPoint& point, float&)
{
    // Answers from the position and width of the last draw. A circle around the point itself is
    // hit, not the band between two points.
    if (!inLine)
        return false;
    const OverlayPoint& s = screenPosition;
    const OverlayQuad box{{{s.x - halfWidth, s.y - halfWidth},
                           {s.x + halfWidth, s.y - halfWidth},
                           {s.x + halfWidth, s.y + halfWidth},
                           {s.x - halfWidth, s.y + halfWidth}}};
    return context.QuadOnScreen(box) && PointInQuadCircle(point, box);
}

bool OHI_UIOverlayLinePoint::IntersectsRect(const OverlayContext& context, const OverlayRect& rect)
{
    // Uses the same box as the hit test, but the whole square counts and not just its circle.
    if (!inLine)
        return false;
    const OverlayPoint& s = screenPosition;
    const OverlayQuad box{{{s.x - halfWidth, s.y - halfWidth},
                           {s.x + halfWidth, s.y - halfWidth},
                           {s.x + halfWidth, s.y + halfWidth},
                           {s.x - halfWidth, s.y + halfWidth}}};
    return context.QuadOnScreen(box) && QuadIntersectsRect(box, rect);
}

// Thinning and erasing.

bool OHI_UIOverlayLinePoint::ThinPoints(OHI_UIOverlayObject* layer, int32_t maxPoints,
                                        OHI_UIOverlayObject* pool)
{
    if (!layer || maxPoints < 1)
        return false;
    std::vector<Line> lines = CollectLines(layer);
    // Has to come first, since repeats would give zero directions and count towards the limit.
    bool removed = RemoveRepeats(lines, pool);
    std::vector<OHI_UIOverlayLinePoint*> points;
    for (const Line& line : lines)
        for (size_t i = 0; i < line.size(); ++i) {
            OHI_UIOverlayLinePoint* p = line[i];
            // The value is the cosine of the turn: 1 for straight on, 0 for a right angle. The
            // ends of a line get -1, the lowest value, so they go after the points between them.
            p->straightness = -1.0f;
            if (i > 0 && i + 1 < line.size())
                p->straightness = Dot(Unit(Sub(p->position, line[i - 1]->position)),
                                      Unit(Sub(line[i + 1]->position, p->position)));
            points.push_back(p);
        }
    if (points.size() <= size_t(maxPoints))
        return removed;
    // The straightest points go first, as their loss changes the shape least; equal ones go in
    // line order. With 120 points and a limit of 100, the first 20 are removed. The values are not
    // computed again after a removal.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto* a, const auto* b) { return a->straightness > b->straightness; });
    for (size_t i = 0; i < points.size() - size_t(maxPoints); ++i)
        RemovePoint(points[i], pool);
    return true;
}

bool OHI_UIOverlayLinePoint::EraseAround(OHI_UIOverlayObject* layer, const OverlayPoint& center, float radius,
                                         OHI_UIOverlayObject* pool)
{
    if (!layer)
        return false;
    std::vector<Line> lines = CollectLines(layer);
    bool changed = RemoveRepeats(lines, pool);
    const float r2 = radius * radius;
    // Points exactly on the circle stay. The marks are set on the whole layer before any point is
    // added or removed.
    for (const Line& line : lines)
        for (OHI_UIOverlayLinePoint* p : line)
            p->eraseMark = DistanceSquared(p->position, center) < r2;

    // The parameter along a to b where it meets the circle: the larger root in [0, 1] when towards the
    // end b, the smaller when away from a; false for no crossing.
    auto crossing = [&](const OverlayPoint& a, const OverlayPoint& b, bool last, float& t) {
        const OverlayPoint d = Sub(b, a), f = Sub(a, center);
        // Coefficients of the quadratic for the distance from the centre being the radius. From
        // (0, 0) to (10, 0) with a circle of radius 2 around (5, 0) they are 100, -100 and 21,
        // which gives the roots 0.3 and 0.7.
        const float qa = Dot(d, d), qb = 2.0f * Dot(f, d), qc = Dot(f, f) - r2;
        const float discriminant = qb * qb - 4.0f * qa * qc;
        if (qa == 0.0f || discriminant < 0.0f)
            return false;
        const float root = std::sqrt(discriminant);
        const float t0 = (-qb - root) / (2.0f * qa), t1 = (-qb + root) / (2.0f * qa);
        const bool in0 = t0 >= 0.0f && t0 <= 1.0f, in1 = t1 >= 0.0f && t1 <= 1.0f;
        // The preferred root may lie beyond the segment, in which case the other is taken if it
        // lies within.
        if (last ? in1 : in0)
            t = last ? t1 : t0;
        else if (last ? in0 : in1)
            t = last ? t0 : t1;
        else
            return false;
        return true;
    };
    auto cut = [&](OHI_UIOverlayLinePoint* p, const OverlayPoint& at, bool below) {
        // The new point takes its looks from the surviving point p. Placed below p it starts a
        // line that p continues; placed above, it ends p's line. It is not added to the collected
        // lines, so it is not cut again.
        OHI_UIOverlayLinePoint* point = GetOrCreatePoint(pool);
        point->CopyFrom(*p);
        point->position = at;
        point->eraseMark = false;
        point->lineStart = below;
        p->GetParent()->AddChild(point, below ? kBelow : kAbove, p);
        changed = true;
    };
    for (const Line& line : lines)
        for (size_t i = 0; i < line.size(); ++i) {
            OHI_UIOverlayLinePoint* p = line[i];
            if (p->eraseMark)
                continue;
            float t = 0.0f;
            // Where the circle lies between two surviving points, both cuts happen: in the example
            // above the lower point gets a new end at (3, 0) and the upper one a new start at (7,
            // 0), which leaves the gap.
            if (i > 0 && crossing(line[i - 1]->position, p->position, true, t))
                cut(p, Add(line[i - 1]->position, Mul(Sub(p->position, line[i - 1]->position), t)), true);
            if (i + 1 < line.size() && crossing(p->position, line[i + 1]->position, false, t))
                cut(p, Add(p->position, Mul(Sub(line[i + 1]->position, p->position), t)), false);
        }
    // Marked points go after all cuts are made, because the cuts read the positions of marked
    // neighbours and removal without a pool deletes them.
    for (const Line& line : lines)
        for (OHI_UIOverlayLinePoint* p : line)
            if (p->eraseMark) {
                RemovePoint(p, pool);
                changed = true;
            }
    return changed;
}
