// A point of a line on a map (battle-plan strokes, links between facilities): consecutive sibling points
// form a polyline drawn as a textured band of a pixel width, with joins at its corners and pointed ends.
#pragma once

#include "vlclient/map/OHI_UIOverlayRenderedObject.h"

#include <cstdint>

struct EngineHandle;

// The points of a line are siblings in one layer. New items go on top, so a line's first point is the lowest
// of its points in the child list; the line runs upwards through the shown line points up to the next one
// with lineStart set. Hidden points are skipped; consecutive points at one position count as one.
class OHI_UIOverlayLinePoint : public OHI_UIOverlayRenderedObject {
public:
    explicit OHI_UIOverlayLinePoint(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);
    // Hands lineStart on to the next point above, so the rest of the line stays a line.
    ~OHI_UIOverlayLinePoint() override;

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    // The first point of a line lays out and colours the whole line; every point then draws its own piece.
    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override;
    // Colours are worked out per point when the line is drawn.
    void ApplyColor(UICanvas&) override {}
    // Within the half width of the drawn band, about the point; never for a point not drawn in a line.
    bool HitTest(const OverlayContext& context, const OverlayPoint& point, float& distance) override;
    bool IntersectsRect(const OverlayContext& context, const OverlayRect& rect) override;
    void ApplyTransform(OverlayContext&) override {}
    // The settings, lifetime, colours and states of the other point.
    virtual void CopyFrom(const OHI_UIOverlayLinePoint& other);

    // Navigation; all skip hidden points.
    OHI_UIOverlayLinePoint* PrevPointInLine() const;
    OHI_UIOverlayLinePoint* NextPointInLine() const;
    OHI_UIOverlayLinePoint* NextDistinctPointInLine() const;
    OHI_UIOverlayLinePoint* FindLineStart();
    OHI_UIOverlayLinePoint* FindLineEnd();
    OHI_UIOverlayLinePoint* NextLineStart() const;
    bool IsLineStart() const;
    static OHI_UIOverlayLinePoint* FindFirstPoint(const OHI_UIOverlayObject* layer);

    // A point of the pool taken out of it, or a new one without parent and not enabled.
    static OHI_UIOverlayLinePoint* GetOrCreatePoint(OHI_UIOverlayObject* pool);
    // Into the pool (its line start handed on), or deleted without one.
    static void RemovePoint(OHI_UIOverlayLinePoint* point, OHI_UIOverlayObject* pool);
    // Gives lineStart, when set, to the next shown point above.
    void PromoteNextToLineStart();
    // Removes repeated points and lines of one point, then the straightest points until at most maxPoints
    // are left (line ends last); true when anything was removed.
    static bool ThinPoints(OHI_UIOverlayObject* layer, int32_t maxPoints, OHI_UIOverlayObject* pool);
    // Removes what lies within the radius of the centre, cutting the lines where they cross the circle;
    // true when anything changed.
    static bool EraseAround(OHI_UIOverlayObject* layer, const OverlayPoint& center, float radius,
                            OHI_UIOverlayObject* pool);

    OverlayPoint position;
    EngineHandle* material = nullptr;
    float worldWidth = 0.0f;
    float pixelWidth = 5.0f;
    float minWidth = 1.0f;
    bool hasOutline = false;
    uint32_t outlineColor = 0xFFFFFFFF;
    bool lineStart = false;
    bool geometryDirty = true;
    bool inLine = false;
    bool eraseMark = false;
    OverlayPoint screenPosition;
    float halfWidth = -1.0f;
    uint32_t drawColor = 0;
    uint32_t drawOutlineColor = 0;
    OHI_UIOverlayLinePoint* prevPoint = nullptr;
    OHI_UIOverlayLinePoint* nextPoint = nullptr;
    OverlayPoint inDirection, inNormal, outDirection, outNormal, joinVector;
    int32_t joinType = 0;
    float straightness = 0.0f;
    // A, B (ends of the incoming band), C, D (join points), E, F (starts of the outgoing band).
    OverlayPoint corners[6];

private:
    // Lays out the line this point starts and works out its colours (and draws its shadow).
    void PrepareLine(UICanvas& canvas, const OverlayContext& context);
    void BuildGeometry();
    // The band from the previous point and the join, moved by the offset.
    void DrawPiece(UICanvas& canvas, const OverlayContext& context, float dx, float dy);
    // A 1-pixel canvas line in the colour, in screen pixels.
    static void DrawPixelLine(UICanvas& canvas, const OverlayPoint& a, const OverlayPoint& b, uint32_t color,
                              float dx, float dy);
};
