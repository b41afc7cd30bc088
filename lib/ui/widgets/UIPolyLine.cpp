// The poly line's properties, point editing, cached geometry and line or band drawing.
#include "ui/widgets/UIPolyLine.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>
#include <cmath>

// Keeps a list of points and draws the segments between them, either as a thin line strip or as
// one quad per segment. Changes to the points or the thickness just mark the cached geometry
// stale, and Render rebuilds it on the next draw. Band corners are cached after the canvas
// transform, so a change of world location forces a rebuild as well.
UIPolyLine::UIPolyLine()
{
    m_points.reserve(2);
}

void UIPolyLine::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Style", "Thickness"});
    UIWidget::GetPropertyNames(names);
}

bool UIPolyLine::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UIWidget::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "Thickness")) {
        float thickness = 0.0f;
        // Parsed into a local, so text that fails to parse leaves the thickness and the cached
        // geometry as they were.
        if (!UIParseFloat(value, thickness))
            return false;
        SetThickness(thickness);
        return true;
    }
    return UIWidget::SetProperty(name, value);
}

bool UIPolyLine::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "Thickness"))
        return UIFormatFloat(value, m_thickness);
    return UIWidget::GetProperty(name, value);
}

void UIPolyLine::SetThickness(float thickness)
{
    m_thickness = thickness;
    m_geometryStale = true;
}

void UIPolyLine::AddPoint(const UIFloatPoint& point)
{
    m_points.push_back(point);
    m_geometryStale = true;
}

void UIPolyLine::AddPoints(const std::vector<UIFloatPoint>& points)
{
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_geometryStale = true;
}

void UIPolyLine::InsertPoint(int index, const UIFloatPoint& point)
{
    InsertPoints(index, {point});
}

void UIPolyLine::InsertPoints(int index, const std::vector<UIFloatPoint>& points)
{
    // The index is raised to 0 before the cast, since a negative one would turn into a huge
    // unsigned value and append instead. With 3 points, index -1 inserts at 0 and index 9 at 3.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_points.size());
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), points.begin(), points.end());
    m_geometryStale = true;
}

void UIPolyLine::ClearPoints()
{
    m_points.clear();
    m_geometryStale = true;
}

void UIPolyLine::Rebuild(const UICanvas& canvas)
{
    m_geometry.clear();
    if (m_thickness <= 0.0f) {
        m_geometry = m_points;
        return;
    }
    const float half = m_thickness / 2.0f;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const UIFloatPoint& a = m_points[i];
        const UIFloatPoint& b = m_points[i + 1];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Two equal points give no direction, and dividing by their zero length would put NaN into
        // the corners.
        if (length == 0.0f)
            continue;
        // (-dy, dx) / length is the unit normal, scaled to half the thickness. From (0,0) to
        // (10,0) with thickness 4 the offset is (0,2), giving corners (0,2), (10,2), (0,-2) and
        // (10,-2).
        const float ox = -dy / length * half;
        const float oy = dx / length * half;
        // The corner order, start and end on one side and then start and end on the other, must
        // match the texture coordinates in DrawBand, or the image twists along the segment.
        for (UIFloatPoint corner : {UIFloatPoint{a.x + ox, a.y + oy}, UIFloatPoint{b.x + ox, b.y + oy},
                                    UIFloatPoint{a.x - ox, a.y - oy}, UIFloatPoint{b.x - ox, b.y - oy}}) {
            canvas.TransformPoint(corner.x, corner.y);
            m_geometry.push_back(corner);
        }
    }
}

void UIPolyLine::Render(UICanvas& canvas)
{
    if (m_points.size() < 2)
        return;
    const UIPoint location = GetWorldLocation();
    if (m_geometryStale || location != m_builtLocation) {
        m_builtLocation = location;
        Rebuild(canvas);
        m_geometryStale = false;
    }
    // This choice has to agree with the one in Rebuild, because the cache holds four corners per
    // segment for a band but plain points for a line.
    if (m_thickness > 0.0f) {
        DrawBand(canvas);
        return;
    }
    // Line strips take canvas coordinates, as the rectangle and the ellipse hand them; the canvas maps them.
    std::vector<float> strip;
    strip.reserve(m_geometry.size() * 2);
    for (const UIFloatPoint& point : m_geometry)
        strip.insert(strip.end(), {point.x, point.y});
    canvas.DrawLineStrip(nullptr, static_cast<int>(m_geometry.size()), strip.data());
}

void UIPolyLine::DrawBand(UICanvas& canvas) const
{
    UIColor color = GetColor();
    // The opacity replaces the colour's own alpha. An opacity of 0.2 gives 51, and the clamp keeps
    // values outside 0 to 1 from wrapping in the 8-bit cast.
    color.a = static_cast<uint8_t>(std::clamp(UIRoundToInt(GetOpacity() * 255.0f), 0, 255));
    const UIQuadColors colors{color, color, color, color};
    const auto drawQuads = [&](UICanvas* texture, const UIQuadPoints& texCoords) {
        for (size_t i = 0; i + 3 < m_geometry.size(); i += 4) {
            const UIQuadPoints corners{m_geometry[i], m_geometry[i + 1], m_geometry[i + 2],
                                       m_geometry[i + 3]};
            canvas.DrawQuadColored(texture, corners, texCoords, colors);
        }
    };

    const UIImageFrame* frame = nullptr;
    // The frame pointer is used further down only when the lookup succeeded; otherwise the band is
    // drawn in plain colour.
    if (m_style.Get() == nullptr || !m_style->GetFrameAtTime(GetClock().GetTicks(), frame)) {
        drawQuads(nullptr, UIQuadPoints{});
        return;
    }
    // Each fragment of the frame (the frame itself when it has none) lays its whole source rectangle along
    // every segment; several fragments draw the band once each, one over the other.
    std::vector<const UIImageFragment*> fragments;
    for (int i = 0; i < frame->GetChildCount(); ++i)
        fragments.push_back(frame->GetFrame(i));
    if (fragments.empty())
        fragments.push_back(frame);
    for (const UIImageFragment* fragment : fragments) {
        UICanvas* source = fragment->GetSource();
        if (source == nullptr)
            continue;
        const float width = static_cast<float>(source->GetWidth());
        const float height = static_cast<float>(source->GetHeight());
        // An empty source (or one that failed to load) has no texels to map.
        if (width == 0.0f || height == 0.0f)
            continue;
        const UIRect& rect = fragment->GetSourceRect();
        // Turns pixel edges into fractions of the source: a rectangle from 16 to 48 in a source 64
        // wide maps to 0.25 and 0.75.
        const float left = static_cast<float>(rect.left) / width;
        const float top = static_cast<float>(rect.top) / height;
        const float right = static_cast<float>(rect.right) / width;
        const float bottom = static_cast<float>(rect.bottom) / height;
        drawQuads(source, UIQuadPoints{{{left, top}, {right, top}, {left, bottom}, {right, bottom}}});
    }
}
