// Outlines that narrow where a widget is hit: the abstract boundary, the polygon, and a widget's owned list.
#pragma once

#include "ui/core/UITypes.h"

#include <memory>
#include <vector>

class UIBoundary {
public:
    UIBoundary() = default;
    UIBoundary(const UIBoundary&) = default;
    UIBoundary& operator=(const UIBoundary&) = default;
    // Whether the point, in widget coordinates, lies inside.
    virtual bool HitTest(float x, float y) = 0;
    virtual ~UIBoundary() = default;
};

// A polygon whose last corner joins the first, with a bounding box recomputed lazily after any change.
class UIBoundaryPolygon : public UIBoundary {
public:
    UIBoundaryPolygon() = default;
    UIBoundaryPolygon(const UIBoundaryPolygon&) = default;
    UIBoundaryPolygon& operator=(const UIBoundaryPolygon&) = default;
    ~UIBoundaryPolygon() override = default;

    // Fewer than three corners contain every point; otherwise the even-odd rule, where an edge's lower end
    // counts and its upper end does not, and horizontal edges never count.
    bool HitTest(float x, float y) override;

    // Inserts before the index, or appends when the index is at or past the end (negative counts as 0).
    void InsertPoint(int index, float x, float y);
    // Ignored out of range.
    void SetPoint(int index, float x, float y);
    bool GetPoint(int index, float& x, float& y) const;
    // Ignored out of range.
    void RemovePoint(int index);
    void UpdateBounds();

    const std::vector<UIFloatPoint>& GetPoints() const { return m_points; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }

private:
    std::vector<UIFloatPoint> m_points;
    float m_minX = 0.0f;
    float m_minY = 0.0f;
    float m_maxX = 0.0f;
    float m_maxY = 0.0f;
    bool m_boundsStale = true;
};

// The boundaries a widget owns; they are destroyed with the list.
class UIBoundaryList {
public:
    void Add(std::unique_ptr<UIBoundary> boundary);
    // Removes and destroys every entry that is this boundary.
    void Remove(const UIBoundary* boundary);
    bool IsEmpty() const { return m_boundaries.empty(); }
    int GetCount() const { return static_cast<int>(m_boundaries.size()); }
    UIBoundary* GetAt(int index) const { return m_boundaries[static_cast<size_t>(index)].get(); }

    // True when any boundary, asked in list order, contains the point.
    bool HitTest(const UIPoint& point) const;
    // As HitTest, but nothing is hit when the owner's width or height is 0.
    bool HitTestBoundaries(const UIPoint& point, const UIPoint& ownerSize) const;

private:
    std::vector<std::unique_ptr<UIBoundary>> m_boundaries;
};
